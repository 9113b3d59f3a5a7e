#include "engine/ui/g_loader.h"

#include "engine/core/log.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_picture_drawing.h"

namespace engine::ui {

void GLoader::Setup(const nlohmann::json& node, BuildContext&) {
    json::ReadString(node, "url", url_);
    std::string s;
    if (json::ReadString(node, "fill", s)) {
        if (auto f = ParseFill(s))
            fill = *f;
        else
            Log::Warning("UI layout: " + Name() + " has the unknown fill \"" + s + "\"");
    }
    // An unknown alignment is passed over without a warning and the current one stays.
    if (json::ReadString(node, "align", s))
        if (auto a = ParseAlign(s)) align = *a;
    if (json::ReadString(node, "valign", s))
        if (auto v = ParseVertAlign(s)) valign = *v;
    json::ReadColor(node, "color", tint);
}

void GLoader::DrawContent(DrawList& list, const DrawState& state) const {
    if (url_.empty()) return;
    std::string_view package = PackageName();
    std::string_view name = url_;
    if (const size_t slash = name.find('/'); slash != std::string_view::npos) {
        package = name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    DrawPicture(list, state, Name(), package, name, Rect{0, 0, Width(), Height()}, fill, align, valign, tint);
}

}  // namespace engine::ui
