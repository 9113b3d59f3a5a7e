#include "engine/ui/ui_config.h"

namespace engine::ui {

void UIConfig::RegisterFont(std::string font, std::string family) {
    families_[std::move(family)] = std::move(font);
}

const std::string& UIConfig::ResolveFont(std::string_view family) const {
    if (auto it = families_.find(family); it != families_.end()) return it->second;
    if (family == defaultFont) return defaultFont;
    for (const auto& [alias, font] : families_)
        if (font == family) return font;
    return defaultFont;
}

}  // namespace engine::ui
