#pragma once
// Shows a picture chosen by name at run time, fitted into the element's box. A name is looked
// up in the loader's package first, then among the resources ("bg2" of the backgrounds); it
// may also name the package: "Korvel/bg2".
#include <string>

#include "engine/ui/g_object.h"

namespace engine::ui {

class GLoader : public GObject {
  public:
    const std::string& URL() const { return url_; }
    void SetURL(std::string url) { url_ = std::move(url); }
    FillType fill = FillType::Scale;
    AlignType align = AlignType::Center;
    VertAlignType valign = VertAlignType::Middle;
    Color tint{255, 255, 255, 255};

    std::string Icon() const override { return url_; }
    void SetIcon(std::string icon) override { url_ = std::move(icon); }
    std::optional<Color> GetColor() const override { return tint; }
    void SetColor(Color c) override { tint = c; }
    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void DrawContent(DrawList& list, const DrawState& state) const override;

  private:
    std::string url_;
};

}  // namespace engine::ui
