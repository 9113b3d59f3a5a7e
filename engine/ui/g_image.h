#pragma once
// A picture of the element's package, stretched over the element's box.
#include <string>

#include "engine/ui/g_object.h"

namespace engine::ui {

class GImage : public GObject {
  public:
    const std::string& Picture() const { return picture_; }
    void SetPicture(std::string picture) { picture_ = std::move(picture); }
    Color tint{255, 255, 255, 255};

    std::optional<Color> GetColor() const override { return tint; }
    void SetColor(Color c) override { tint = c; }
    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void DrawContent(DrawList& list, const DrawState& state) const override;

  private:
    std::string picture_;
};

}  // namespace engine::ui
