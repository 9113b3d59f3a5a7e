#include "engine/ui/g_text_field.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_config.h"
#include "engine/ui/ui_stage.h"

namespace engine::ui {

// Setting what a field already shows keeps its layout: a count-down sets its text every frame.
void GTextField::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    ForgetLayout();
    UpdateAutoSize();
}

void GTextField::SetFont(std::string family) {
    if (family == font_) return;
    font_ = std::move(family);
    ForgetLayout();
    UpdateAutoSize();
}

void GTextField::SetFontSize(float size) {
    size = std::max(size, 1.f);
    if (size == fontSize_) return;
    fontSize_ = size;
    ForgetLayout();
    UpdateAutoSize();
}

void GTextField::SetAutoSize(AutoSizeType a) {
    if (a == autoSize_) return;
    autoSize_ = a;
    ForgetLayout();
    UpdateAutoSize();
}

void GTextField::SetSingleLine(bool s) {
    if (s == singleLine_) return;
    singleLine_ = s;
    ForgetLayout();
    UpdateAutoSize();
}

bool GTextField::Wraps() const {
    return !singleLine_ && autoSize_ != AutoSizeType::Both && autoSize_ != AutoSizeType::Shrink;
}

std::vector<LaidOutLine> GTextField::BreakAt(const TextFormat& format) const {
    if (!singleLine_) return BreakLines(text_, format, Wraps() ? Width() : 0);
    std::string text = text_;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return BreakLines(text, format, 0);
}

namespace {

Vec2 BlockSize(const std::vector<LaidOutLine>& lines, float lineHeight, float lineSpacing) {
    float w = 0;
    for (const auto& l : lines)
        w = std::max(w, l.width);
    const float n = float(lines.size());
    return Vec2(w, n * lineHeight + std::max(n - 1, 0.f) * lineSpacing);
}

}  // namespace

const GTextField::Layout& GTextField::CurrentLayout() const {
    const TextMeasurer& measurer = CurrentTextMeasurer();
    const std::string& font = World::Current().Service<UIStage>().Config().ResolveFont(font_);
    const bool shrinks = autoSize_ == AutoSizeType::Shrink;
    Layout& l = layout_;
    if (l.valid && l.measurer == &measurer && l.measurerVersion == measurer.Version() && l.font == font &&
        l.letterSpacing == letterSpacing && l.lineSpacing == lineSpacing &&
        (!(Wraps() || shrinks) || l.width == Width()) && (!shrinks || l.height == Height()))
        return l;

    l.measurer = &measurer;
    l.measurerVersion = measurer.Version();
    l.font = font;
    l.width = Width();
    l.height = Height();
    l.letterSpacing = letterSpacing;
    l.lineSpacing = lineSpacing;
    TextFormat format{font, fontSize_, letterSpacing, lineSpacing};
    l.lines = BreakAt(format);
    l.lineHeight = measurer.LineHeight(font, fontSize_);
    l.block = BlockSize(l.lines, l.lineHeight, lineSpacing);
    l.size = fontSize_;
    if (shrinks) {
        float factor = 1;
        if (l.block.x > Width() && l.block.x > 0) factor = std::min(factor, Width() / l.block.x);
        if (l.block.y > Height() && l.block.y > 0) factor = std::min(factor, Height() / l.block.y);
        l.size = std::max(fontSize_ * factor, 1.f);
        if (l.size != fontSize_) {
            format.size = l.size;
            l.lines = BreakAt(format);
            l.lineHeight = measurer.LineHeight(font, l.size);
            l.block = BlockSize(l.lines, l.lineHeight, lineSpacing);
        }
    }
    l.valid = true;
    return l;
}

float GTextField::EffectiveFontSize() const {
    return CurrentLayout().size;
}

std::vector<LaidOutLine> GTextField::Lines() const {
    return CurrentLayout().lines;
}

Vec2 GTextField::TextSize() const {
    return CurrentLayout().block;
}

void GTextField::UpdateAutoSize() {
    // SetSize can lead back here through OnSizeChanged; the flag makes that nested call do
    // nothing. None and Shrink leave the box as it is.
    if (resizing_) return;
    resizing_ = true;
    if (autoSize_ == AutoSizeType::Both)
        SetSize(TextSize());
    else if (autoSize_ == AutoSizeType::Height)
        SetSize(Width(), TextSize().y);
    resizing_ = false;
}

void GTextField::OnSizeChanged(Vec2 previous) {
    // With automatic height, a new width moves the line breaks and so the height. A change of
    // height alone needs no new layout.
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
    ForgetLayout();
    UpdateAutoSize();
}

void GTextField::DrawContent(DrawList& list, const DrawState& state) const {
    if (text_.empty()) return;
    const Layout& layout = CurrentLayout();
    TextCmd& cmd = Emit<TextCmd>(list, state);
    cmd.text.assign(text_);
    cmd.rect = Rect{0, 0, Width(), Height()};
    cmd.family.assign(font_);
    cmd.font.assign(layout.font);
    cmd.size = layout.size;
    cmd.lineHeight = layout.lineHeight;
    cmd.letterSpacing = letterSpacing;
    cmd.color = color_;
    cmd.align = align_;
    cmd.valign = valign_;
    cmd.bold = bold;
    cmd.outline = outline;
    cmd.outlineColor = outlineColor;
    float y = valign_ == VertAlignType::Top      ? 0
              : valign_ == VertAlignType::Middle ? (Height() - layout.block.y) / 2
                                                 : Height() - layout.block.y;
    for (const auto& line : layout.lines) {
        TextLine& out = cmd.lines.Next();
        out.text.assign(line.text);
        out.x = align_ == AlignType::Left     ? 0
                : align_ == AlignType::Center ? (Width() - line.width) / 2
                                              : Width() - line.width;
        out.y = y;
        out.width = line.width;
        y += layout.lineHeight + lineSpacing;
    }
}

}  // namespace engine::ui
