#pragma once
// A shape drawn by the toolkit: filled or outlined rectangle, rounded rectangle or ellipse,
// or nothing (an invisible touch area). A graph can also host a 3D object.
#include <memory>

#include "engine/ui/g_object.h"
#include "engine/ui/go_wrapper.h"

namespace engine::ui {

enum class GraphShape { None, Rect, RoundRect, Ellipse };

class GGraph : public GObject {
  public:
    GraphShape shape = GraphShape::Rect;
    Color fill{255, 255, 255, 255};
    std::optional<Color> fillBottom;
    float lineWidth = 0;
    Color lineColor{0, 0, 0, 255};
    float radius[4] = {0, 0, 0, 0};
    float feather = 0;

    void SetRoundRect(float cornerRadius, Color color) {
        shape = GraphShape::RoundRect;
        fill = color;
        for (float& r : radius)
            r = cornerRadius;
    }

    std::optional<Color> GetColor() const override { return fill; }
    void SetColor(Color c) override { fill = c; }

    // Places a 3D holder in this element (nullptr removes it).
    void SetNativeObject(std::shared_ptr<GoWrapper> wrapper) { wrapper_ = std::move(wrapper); }
    GoWrapper* NativeObject() const { return wrapper_.get(); }

    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void DrawContent(DrawList& list, const DrawState& state) const override;

  private:
    std::shared_ptr<GoWrapper> wrapper_;
};

// Reads a shape description ("shape", "fill", "fillBottom", "lineWidth", "lineColor",
// "radius", "feather") as layouts and package pictures write it.
bool ReadShape(const nlohmann::json& node, ShapeCmd& out);

}  // namespace engine::ui
