#include "engine/ui/g_text_field.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_config.h"
#include "engine/ui/ui_stage.h"

namespace engine::ui {

void GTextField::SetText(std::string text) {
    text_ = std::move(text);
    UpdateAutoSize();
}

void GTextField::SetFont(std::string family) {
    font_ = std::move(family);
    UpdateAutoSize();
}

void GTextField::SetFontSize(float size) {
    fontSize_ = std::max(size, 1.f);
    UpdateAutoSize();
}

void GTextField::SetAutoSize(AutoSizeType a) {
    autoSize_ = a;
    UpdateAutoSize();
}

void GTextField::SetSingleLine(bool s) {
    singleLine_ = s;
    UpdateAutoSize();
}

TextFormat GTextField::Format(float size) const {
    return TextFormat{World::Current().Service<UIStage>().Config().ResolveFont(font_), size, letterSpacing,
                      lineSpacing};
}

std::vector<LaidOutLine> GTextField::Layout(float size) const {
    // Wrapping needs a width to wrap at: not while the width follows the text.
    const bool wrap = !singleLine_ && autoSize_ != AutoSizeType::Both && autoSize_ != AutoSizeType::Shrink;
    std::string text = text_;
    if (singleLine_) std::replace(text.begin(), text.end(), '\n', ' ');
    return BreakLines(text, Format(size), wrap ? Width() : 0);
}

namespace {

Vec2 BlockSize(const std::vector<LaidOutLine>& lines, const TextFormat& f) {
    float w = 0;
    for (const auto& l : lines)
        w = std::max(w, l.width);
    const float lh = CurrentTextMeasurer().LineHeight(f.font, f.size);
    const float n = float(lines.size());
    return Vec2(w, n * lh + std::max(n - 1, 0.f) * f.lineSpacing);
}

}  // namespace

float GTextField::EffectiveFontSize() const {
    if (autoSize_ != AutoSizeType::Shrink) return fontSize_;
    const Vec2 need = BlockSize(Layout(fontSize_), Format(fontSize_));
    float factor = 1;
    if (need.x > Width() && need.x > 0) factor = std::min(factor, Width() / need.x);
    if (need.y > Height() && need.y > 0) factor = std::min(factor, Height() / need.y);
    return std::max(fontSize_ * factor, 1.f);
}

std::vector<LaidOutLine> GTextField::Lines() const {
    return Layout(EffectiveFontSize());
}

Vec2 GTextField::TextSize() const {
    const float size = EffectiveFontSize();
    return BlockSize(Layout(size), Format(size));
}

void GTextField::UpdateAutoSize() {
    if (resizing_) return;
    resizing_ = true;
    if (autoSize_ == AutoSizeType::Both)
        SetSize(TextSize());
    else if (autoSize_ == AutoSizeType::Height)
        SetSize(Width(), TextSize().y);
    resizing_ = false;
}

void GTextField::OnSizeChanged(Vec2 previous) {
    if (autoSize_ == AutoSizeType::Height && previous.x != Width()) UpdateAutoSize();
}

void GTextField::Setup(const nlohmann::json& node, BuildContext&) {
    json::ReadString(node, "font", font_);
    json::ReadFloat(node, "fontSize", fontSize_);
    json::ReadColor(node, "color", color_);
    std::string s;
    if (json::ReadString(node, "align", s)) {
        if (auto a = ParseAlign(s))
            align_ = *a;
        else
            Log::Warning("UI layout: " + Name() + " has the unknown align \"" + s + "\"");
    }
    if (json::ReadString(node, "valign", s)) {
        if (auto v = ParseVertAlign(s))
            valign_ = *v;
        else
            Log::Warning("UI layout: " + Name() + " has the unknown valign \"" + s + "\"");
    }
    if (json::ReadString(node, "autoSize", s)) {
        if (auto a = ParseAutoSize(s))
            autoSize_ = *a;
        else
            Log::Warning("UI layout: " + Name() + " has the unknown autoSize \"" + s + "\"");
    }
    json::ReadBool(node, "singleLine", singleLine_);
    json::ReadBool(node, "bold", bold);
    json::ReadFloat(node, "outline", outline);
    json::ReadColor(node, "outlineColor", outlineColor);
    json::ReadFloat(node, "letterSpacing", letterSpacing);
    json::ReadFloat(node, "lineSpacing", lineSpacing);
    json::ReadString(node, "text", text_);
    UpdateAutoSize();
}

void GTextField::DrawContent(DrawList& list, const DrawState& state) const {
    if (text_.empty()) return;
    const float size = EffectiveFontSize();
    const TextFormat f = Format(size);
    const auto lines = Layout(size);
    const float lh = CurrentTextMeasurer().LineHeight(f.font, size);
    const Vec2 block = BlockSize(lines, f);
    TextCmd& cmd = Emit<TextCmd>(list, state);
    cmd.text.assign(text_);
    cmd.rect = Rect{0, 0, Width(), Height()};
    cmd.family.assign(font_);
    cmd.font.assign(f.font);
    cmd.size = size;
    cmd.lineHeight = lh;
    cmd.letterSpacing = letterSpacing;
    cmd.color = color_;
    cmd.align = align_;
    cmd.valign = valign_;
    cmd.bold = bold;
    cmd.outline = outline;
    cmd.outlineColor = outlineColor;
    float y = valign_ == VertAlignType::Top      ? 0
              : valign_ == VertAlignType::Middle ? (Height() - block.y) / 2
                                                 : Height() - block.y;
    for (const auto& line : lines) {
        TextLine& out = cmd.lines.Next();
        out.text.assign(line.text);
        out.x = align_ == AlignType::Left     ? 0
                : align_ == AlignType::Center ? (Width() - line.width) / 2
                                              : Width() - line.width;
        out.y = y;
        out.width = line.width;
        y += lh + lineSpacing;
    }
}

}  // namespace engine::ui
