#pragma once
// Recorded 2D drawing for screen overlays and the UI toolkit: shapes (rectangles with a radius
// per corner, ellipses, vertical gradients, inner outlines, soft edges for shadows),
// pictures and text, under stacks of clip rectangles, transforms, opacities and greying.
// Coordinates are pixels of the render target with the origin at the top left. Recording
// needs no graphics API; a back end replays the batch in order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/core/math.h"
#include "engine/render/color.h"
#include "engine/render/fonts.h"

namespace engine {

class Picture;
struct ViewFrame;

struct Rect2D {
    float x = 0, y = 0, width = 0, height = 0;
    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < Right() && p.y < Bottom(); }
    Rect2D Intersect(const Rect2D& other) const;
    bool operator==(const Rect2D&) const = default;
};

enum class TextAlign { Left, Center, Right };

struct ShapeStyle {
    Color fill{1, 1, 1, 1};
    std::optional<Color> fillBottom;  // a vertical gradient from fill at the top to this
    float radii[4] = {0, 0, 0, 0};    // corners: top left, top right, bottom right, bottom left
    bool ellipse = false;             // the ellipse inside the rectangle instead
    float softness = 1;               // width of the edge's fade in target pixels (1: antialiased)
    float lineWidth = 0;              // an outline inside the edge, in the shape's own pixels
    Color lineColor{0, 0, 0, 1};
};

class Batch2D {
  public:
    struct Vertex {
        Vec2 position;  // target pixels, top-left origin
        Vec2 uv;
        uint32_t color;   // R, G, B, A bytes
        Vec2 local;       // position in the shape's own frame (before transforms), from its centre
        Vec2 halfSize;    // of the shape; the edge's distance is measured against it
        glm::vec4 radii;  // top left, top right, bottom right, bottom left
        float softness;   // width of the edge's fade, in the shape's own units
        float lineWidth;
        uint32_t lineColor;
        float flags;  // kEllipse | kGrey
    };
    static constexpr int kEllipse = 1;
    static constexpr int kGrey = 2;
    struct Command {
        // A 3D view drawn at this point of the batch instead of vertices, when set.
        std::shared_ptr<const ViewFrame> view;
        std::shared_ptr<const Picture> picture;  // nullptr: plain colour
        bool clipped = false;
        Rect2D clip;  // target pixels, top-left origin
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
    };

    Batch2D(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    void DrawRect(const Rect2D& rect, Color color);
    void DrawRoundedRect(const Rect2D& rect, float radius, Color color, float softness = 1);
    void DrawShape(const Rect2D& rect, const ShapeStyle& style);
    // uv: the part of the picture, 0..1 with v from its top.
    void DrawImage(const Rect2D& rect, std::shared_ptr<const Picture> picture, Color tint = {1, 1, 1, 1},
                   const Rect2D& uv = {0, 0, 1, 1});
    // Draws at its natural size with the box's top at `position.y`; returns the box drawn.
    Rect2D DrawText(std::string_view utf8, Vec2 position, const TextStyle& style,
                    TextAlign align = TextAlign::Left);
    static Vec2 MeasureText(std::string_view utf8, const TextStyle& style);
    // Draws a 3D view (from RenderSystem::GatherObjectView) between the shapes before and after
    // it, inside the current clip.
    void DrawView(std::shared_ptr<const ViewFrame> view);

    // Clips intersect with those already pushed. Clip rectangles are in target pixels and are
    // not affected by the transform stack.
    void PushClip(const Rect2D& rect);
    void PopClip();
    // 2D affine transforms (column vectors, pixels) compose with those already pushed.
    void PushTransform(const glm::mat3& transform);
    void PopTransform();
    void PushOpacity(float opacity);
    void PopOpacity();
    // Draws in shades of grey (a disabled look) until the matching pop.
    void PushGrey();
    void PopGrey();

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<Command>& Commands() const { return commands_; }
    void Clear();

  private:
    void AddQuad(const Rect2D& rect, const Rect2D& uv, const ShapeStyle& style,
                 std::shared_ptr<const Picture> picture);

    int width_;
    int height_;
    std::vector<Vertex> vertices_;
    std::vector<Command> commands_;
    std::vector<Rect2D> clips_;
    std::vector<glm::mat3> transforms_;
    std::vector<float> opacities_;
    int grey_ = 0;
};

}  // namespace engine
