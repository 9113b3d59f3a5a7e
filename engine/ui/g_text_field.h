#pragma once
// A text in one font family, size and colour, aligned in the element's box, with an optional
// outline. With auto size the box follows the text as the text measurer lays it out.
//
// The layout is kept until something it depends on changes, so that a steady frame measures and
// breaks nothing: the setters below drop it, and what can change without them (the public
// spacings, the box's size, the font a family resolves to, the measurer and its version) is
// compared each time it is asked for.
#include <string>
#include <vector>

#include "engine/ui/g_object.h"
#include "engine/ui/text_measurer.h"

namespace engine::ui {

class GTextField : public GObject {
  public:
    std::string Text() const override { return text_; }
    void SetText(std::string text) override;
    std::optional<Color> GetColor() const override { return color_; }
    void SetColor(Color c) override { color_ = c; }

    // An empty family means the toolkit's default font.
    const std::string& Font() const { return font_; }
    void SetFont(std::string family);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size);
    Color TextColor() const { return color_; }
    AlignType Align() const { return align_; }
    void SetAlign(AlignType a) { align_ = a; }
    VertAlignType VAlign() const { return valign_; }
    void SetVAlign(VertAlignType v) { valign_ = v; }
    AutoSizeType AutoSize() const { return autoSize_; }
    void SetAutoSize(AutoSizeType a);
    bool SingleLine() const { return singleLine_; }
    void SetSingleLine(bool s);
    bool bold = false;
    float outline = 0;
    Color outlineColor{0, 0, 0, 255};
    float letterSpacing = 0;
    float lineSpacing = 0;

    // The lines as they are drawn, and the size the text takes (font size after shrinking).
    std::vector<LaidOutLine> Lines() const;
    Vec2 TextSize() const;
    float EffectiveFontSize() const;

    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void OnSizeChanged(Vec2 previous) override;
    void DrawContent(DrawList& list, const DrawState& state) const override;

  private:
    struct Layout {
        bool valid = false;
        // What it was laid out with.
        const TextMeasurer* measurer = nullptr;
        uint64_t measurerVersion = 0;
        std::string font;
        float width = 0, height = 0;
        float letterSpacing = 0, lineSpacing = 0;
        // The outcome.
        float size = 0;  // after shrinking
        float lineHeight = 0;
        Vec2 block{0.f};
        std::vector<LaidOutLine> lines;
    };

    void UpdateAutoSize();
    // Whether lines wrap at the width: not while the width follows the text.
    bool Wraps() const;
    const Layout& CurrentLayout() const;
    std::vector<LaidOutLine> BreakAt(const TextFormat& format) const;
    void ForgetLayout() const { layout_.valid = false; }

    std::string text_;
    std::string font_;
    float fontSize_ = 32;
    Color color_{51, 51, 51, 255};
    AlignType align_ = AlignType::Left;
    VertAlignType valign_ = VertAlignType::Top;
    AutoSizeType autoSize_ = AutoSizeType::None;
    bool singleLine_ = false;
    bool resizing_ = false;
    mutable Layout layout_;
};

}  // namespace engine::ui
