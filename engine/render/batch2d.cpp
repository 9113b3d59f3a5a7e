/*
 * Turns draw calls into one vertex list and an ordered list of commands for a back end to replay.
 * Shapes, images and text all end in AddQuad, which applies the current clip, transform, opacity
 * and grey state and appends six vertices, extending the last command while its picture and clip
 * still match. DrawView adds a command without vertices, which splits the runs before and after
 * it. The clip, transform and opacity stacks hold combined values, so only the top entry is read
 * when drawing.
 */
#include "engine/render/batch2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/fonts.h"
#include "engine/render/picture.h"

namespace engine {

// Rectangles that do not meet give a zero size, not a negative one: x from 0 to 10 against 20 to
// 30 has left 20, right 10 and width 0. Drawing under such a clip is skipped.
Rect2D Rect2D::Intersect(const Rect2D& o) const {
    const float left = std::max(x, o.x), top = std::max(y, o.y);
    const float right = std::min(Right(), o.Right()), bottom = std::min(Bottom(), o.Bottom());
    return {left, top, std::max(0.f, right - left), std::max(0.f, bottom - top)};
}

Batch2D::Batch2D(int width, int height) : width_(width), height_(height) {}

// The state stacks go too, so a push without its pop does not reach the next recording. The target
// size stays.
void Batch2D::Clear() {
    vertices_.clear();
    commands_.clear();
    clips_.clear();
    transforms_.clear();
    opacities_.clear();
    grey_ = 0;
}

void Batch2D::AddQuad(const Rect2D& rect, const Rect2D& uv, const ShapeStyle& style,
                      std::shared_ptr<const Picture> picture) {
    if (rect.width <= 0 || rect.height <= 0) return;
    Color top = style.fill, bottom = style.fillBottom.value_or(style.fill);
    Color line = style.lineColor;
    const float opacity = opacities_.empty() ? 1.f : opacities_.back();
    // Alpha is straight, so opacity scales it alone and leaves the colour channels as they are.
    top.a *= opacity;
    bottom.a *= opacity;
    line.a *= opacity;
    // A transparent fill is still recorded when its outline would show.
    if (top.a <= 0 && bottom.a <= 0 && (style.lineWidth <= 0 || line.a <= 0)) return;
    const bool clipped = !clips_.empty();
    const Rect2D clip = clipped ? clips_.back() : Rect2D{};
    if (clipped && (clip.width <= 0 || clip.height <= 0)) return;
    // Only a change of picture or clip, or a view in between, starts a new command. Transform,
    // opacity and grey are written into the vertices, so they can change within one.
    if (commands_.empty() || commands_.back().view || commands_.back().picture != picture ||
        commands_.back().clipped != clipped || (clipped && !(commands_.back().clip == clip))) {
        commands_.push_back({nullptr, std::move(picture), clipped, clip, uint32_t(vertices_.size()), 0});
    }
    // The determinant taken from this matrix is an area factor; its square root is the scale of a
    // length.
    const glm::mat3 m = transforms_.empty() ? glm::mat3(1.f) : transforms_.back();
    // Softness is asked for in target pixels; the shape's own units differ by the transform's scale.
    const float scale = std::sqrt(std::abs(m[0][0] * m[1][1] - m[0][1] * m[1][0]));
    // At scale 2, a softness of 1 target pixel becomes 0.5 of the shape's units. The 0.001 floor
    // keeps the width above zero, and a scale near zero is taken as 1 to avoid dividing by it.
    const float softness = std::max(style.softness, 0.001f) / (scale > 1e-6f ? scale : 1.f);
    const Vec2 half(rect.width * 0.5f, rect.height * 0.5f);
    const float limit = std::min(half.x, half.y);
    // A radius stops at half the shorter side, so neighbouring corners cannot overlap: 30 on a 100
    // by 20 shape becomes 10.
    const glm::vec4 radii(std::clamp(style.radii[0], 0.f, limit), std::clamp(style.radii[1], 0.f, limit),
                          std::clamp(style.radii[2], 0.f, limit), std::clamp(style.radii[3], 0.f, limit));
    const float flags = float((style.ellipse ? kEllipse : 0) | (grey_ > 0 ? kGrey : 0));
    const uint32_t lineColor = line.PackRgba8();
    // A soft edge fades across the shape's outline, so the quad reaches half the fade beyond it.
    const float pad = style.softness > 1 ? softness * 0.5f : 0.f;
    // sx and sy are -1 or 1 and choose the corner. With padding, fx and fy pass beyond 0..1, so
    // picture and gradient keep their scale inside the shape: width 100 with pad 4 gives fx from
    // -0.04 to 1.04.
    auto vertex = [&](float sx, float sy) {
        const Vec2 local(sx * (half.x + pad), sy * (half.y + pad));
        const Vec2 p = Vec2(rect.x, rect.y) + half + local;
        const glm::vec3 t = m * glm::vec3(p, 1);
        const float fx = local.x / rect.width + 0.5f, fy = local.y / rect.height + 0.5f;
        const Color c(top.r + (bottom.r - top.r) * fy, top.g + (bottom.g - top.g) * fy,
                      top.b + (bottom.b - top.b) * fy, top.a + (bottom.a - top.a) * fy);
        return Vertex{{t.x, t.y},    {uv.x + fx * uv.width, uv.y + fy * uv.height},
                      c.PackRgba8(), local,
                      half,          radii,
                      softness,      std::max(0.f, style.lineWidth),
                      lineColor,     flags};
    };
    const Vertex a = vertex(-1, -1), b = vertex(1, -1), c = vertex(1, 1), d = vertex(-1, 1);
    // Two triangles sharing the diagonal from top left to bottom right; the vertices are not
    // indexed, so a and c are stored twice.
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
    commands_.back().vertexCount += 6;
}

namespace {

// Softness defaults to 0 here, not to ShapeStyle's 1, so plain rectangles, pictures and text get
// no visible fade at their edges.
ShapeStyle Plain(Color color, float radius = 0, float softness = 0) {
    ShapeStyle style;
    style.fill = color;
    for (float& r : style.radii)
        r = radius;
    style.softness = softness;
    return style;
}

}  // namespace

void Batch2D::DrawRect(const Rect2D& rect, Color color) {
    AddQuad(rect, {0, 0, 1, 1}, Plain(color), nullptr);
}

void Batch2D::DrawRoundedRect(const Rect2D& rect, float radius, Color color, float softness) {
    AddQuad(rect, {0, 0, 1, 1}, Plain(color, radius, softness), nullptr);
}

void Batch2D::DrawShape(const Rect2D& rect, const ShapeStyle& style) {
    AddQuad(rect, {0, 0, 1, 1}, style, nullptr);
}

void Batch2D::DrawImage(const Rect2D& rect, std::shared_ptr<const Picture> picture, Color tint,
                        const Rect2D& uv) {
    if (!picture) return;
    AddQuad(rect, uv, Plain(tint), std::move(picture));
}

Vec2 Batch2D::MeasureText(std::string_view utf8, const TextStyle& style) {
    return World::Current().Service<Fonts>().Measure(utf8, style);
}

Rect2D Batch2D::DrawText(std::string_view utf8, Vec2 position, const TextStyle& style, TextAlign align) {
    auto picture = World::Current().Service<Fonts>().Rasterize(utf8, style);
    if (!picture) return {position.x, position.y, 0, 0};
    Rect2D box{position.x, position.y, float(picture->Width()), float(picture->Height())};
    // The position is the box's left edge, centre or right edge by alignment. A box 80 wide at x
    // 200 starts at 200, 160 or 120.
    if (align == TextAlign::Center) box.x -= box.width * 0.5f;
    if (align == TextAlign::Right) box.x -= box.width;
    // Colours are baked into the text's picture.
    AddQuad(box, {0, 0, 1, 1}, Plain({1, 1, 1, 1}), std::move(picture));
    return box;
}

void Batch2D::DrawView(std::shared_ptr<const ViewFrame> view) {
    if (!view) return;
    const bool clipped = !clips_.empty();
    const Rect2D clip = clipped ? clips_.back() : Rect2D{};
    if (clipped && (clip.width <= 0 || clip.height <= 0)) return;
    // The command takes no vertices. AddQuad never extends a command that has a view, so later
    // shapes stay after it in order.
    commands_.push_back({std::move(view), nullptr, clipped, clip, uint32_t(vertices_.size()), 0});
}

void Batch2D::PushClip(const Rect2D& rect) {
    const Rect2D target{0, 0, float(width_), float(height_)};
    // The first clip is cut to the target, so no clip on the stack reaches outside it.
    clips_.push_back((clips_.empty() ? target : clips_.back()).Intersect(rect));
}
void Batch2D::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}
void Batch2D::PushTransform(const glm::mat3& transform) {
    // With column vectors the newest transform acts on a point first, then the enclosing ones.
    transforms_.push_back(transforms_.empty() ? transform : transforms_.back() * transform);
}
void Batch2D::PopTransform() {
    if (!transforms_.empty()) transforms_.pop_back();
}
void Batch2D::PushOpacity(float opacity) {
    // Opacities multiply: 0.5 inside 0.5 stores 0.25. The clamp keeps an inner value from undoing
    // an outer one.
    opacities_.push_back((opacities_.empty() ? 1.f : opacities_.back()) * std::clamp(opacity, 0.f, 1.f));
}
void Batch2D::PopOpacity() {
    if (!opacities_.empty()) opacities_.pop_back();
}
// A count rather than a flag, so an inner pop leaves the outer greying on.
void Batch2D::PushGrey() {
    ++grey_;
}
void Batch2D::PopGrey() {
    if (grey_ > 0) --grey_;
}

}  // namespace engine
