/*
 * Keeps a title and an icon string and passes each change on to the child elements that show them.
 * The strings live in the label itself, so they are kept even when the layout has no such child,
 * while the colour is read from and written to the title child alone. Setup applies a node's
 * values through the same setters that code uses.
 */
#include "engine/ui/g_label.h"

#include "engine/ui/g_text_field.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

void GLabel::SetTitle(std::string title) {
    title_ = std::move(title);
    if (GObject* t = TitleObject()) t->SetText(title_);
}

void GLabel::SetIcon(std::string icon) {
    icon_ = std::move(icon);
    if (GObject* i = IconObject()) i->SetIcon(icon_);
}

std::optional<Color> GLabel::GetColor() const {
    GObject* t = TitleObject();
    return t ? t->GetColor() : std::nullopt;
}

void GLabel::SetColor(Color c) {
    if (GObject* t = TitleObject()) t->SetColor(c);
}

void GLabel::ConstructExtension(const nlohmann::json& definition, BuildContext&) {
    // The layout's own title and icon children say what the label starts with.
    if (GObject* t = TitleObject()) title_ = t->Text();
    if (GObject* i = IconObject()) icon_ = i->Icon();
    std::string s;
    // Read after the children, so a title in the definition wins over the child's own text.
    if (json::ReadString(definition, "title", s)) SetTitle(s);
    if (json::ReadString(definition, "icon", s)) SetIcon(s);
}

void GLabel::Setup(const nlohmann::json& node, BuildContext& context) {
    GComponent::Setup(node, context);
    std::string s;
    if (json::ReadString(node, "title", s)) SetTitle(s);
    if (json::ReadString(node, "icon", s)) SetIcon(s);
    Color c;
    if (json::ReadColor(node, "titleColor", c)) SetColor(c);
    float size = 0;
    // Only a GTextField takes the size; a title child of another type is left alone.
    if (json::ReadFloat(node, "titleFontSize", size))
        if (auto* t = dynamic_cast<GTextField*>(TitleObject())) t->SetFontSize(size);
}

}  // namespace engine::ui
