/*
 * Turns a named picture into draws for one view at a time. Collect looks the picture up, then
 * either adds a screen-filling background cropped to the view's shape, or culls, builds and queues
 * a blended quad placed by the object's transform. LocalSize sets the quad's size for both
 * WorldBounds and Collect, so the bounds and the drawn corners agree.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/render/render_frame.h"

namespace engine {

std::shared_ptr<const Picture> SpriteRenderer::GetPicture() const {
    if (sprite.empty()) return nullptr;
    return Pictures::Get(GetWorld().Resources(), sprite);
}

Vec2 SpriteRenderer::LocalSize() const {
    auto picture = GetPicture();
    // A missing picture or a scale of zero or less gives an empty size, which also avoids dividing
    // by zero. A 200 by 50 picture at 100 pixels per unit is 2 by 0.5 units.
    if (!picture || pixelsPerUnit <= 0) return {0, 0};
    return {float(picture->Width()) / pixelsPerUnit, float(picture->Height()) / pixelsPerUnit};
}

Bounds SpriteRenderer::WorldBounds() const {
    const Vec2 half = LocalSize() * 0.5f;
    return Bounds::FromMinMax({-half.x, -half.y, 0}, {half.x, half.y, 0})
        .Transformed(GetTransform().LocalToWorld());
}

void SpriteRenderer::Collect(const ViewContext& context, ViewFrame& frame) const {
    auto picture = GetPicture();
    if (!picture) return;
    if (background) {
        Background bg{picture, color, {0, 0, 1, 1}};
        // Cover: crop the picture's longer side to the view's shape.
        const float pictureAspect = float(picture->Width()) / float(std::max(1, picture->Height()));
        // A 200 by 100 picture (aspect 2) in a square view (aspect 1) keeps half its width, so u
        // runs from 0.25 to 0.75 and v stays 0 to 1.
        const float viewAspect = frame.viewport.z / std::max(1.f, frame.viewport.w);
        if (viewAspect < pictureAspect) {
            const float keep = viewAspect / pictureAspect;
            bg.uvRect.x = 0.5f - keep * 0.5f;
            bg.uvRect.z = 0.5f + keep * 0.5f;
        } else {
            const float keep = pictureAspect / viewAspect;
            bg.uvRect.y = 0.5f - keep * 0.5f;
            bg.uvRect.w = 0.5f + keep * 0.5f;
        }
        // Swapping the ends mirrors the picture while keeping the same cropped part.
        if (flipX) std::swap(bg.uvRect.x, bg.uvRect.z);
        if (flipY) std::swap(bg.uvRect.y, bg.uvRect.w);
        frame.backgrounds.push_back(bg);
        return;
    }
    const Vec2 half = LocalSize() * 0.5f;
    const Mat4 model = GetTransform().LocalToWorld();
    if (!context.Sees(Bounds::FromMinMax({-half.x, -half.y, 0}, {half.x, half.y, 0}).Transformed(model)))
        return;
    DrawItem item;
    item.texture = std::move(picture);
    item.lit = false;
    item.fog = false;
    item.sortingOrder = sortingOrder;
    const uint32_t packed = color.PackRgba8();
    // sx and sy are -1 or 1 and pick a corner; flips change only the texture coordinates, so the
    // quad's shape and winding stay the same.
    auto corner = [&](float sx, float sy) {
        const Vec3 p = Vec3(model * glm::vec4(sx * half.x, sy * half.y, 0, 1));
        // v runs down the picture, as its rows do.
        float u = sx * 0.5f + 0.5f, v = 0.5f - sy * 0.5f;
        if (flipX) u = 1 - u;
        if (flipY) v = 1 - v;
        return ColorVertex{p, {u, v}, packed};
    };
    const ColorVertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
    item.vertices = frame.TakeVertexList();
    item.vertices.assign({a, b, c, a, c, d});
    const Vec3 centre = Vec3(model[3]);
    // An orthographic view measures depth along its forward axis, so sideways offset does not
    // count; otherwise it is the straight distance to the object's origin.
    item.distance = context.orthographic ? glm::dot(centre - context.cameraPosition, context.cameraForward)
                                         : glm::length(centre - context.cameraPosition);
    frame.blended.push_back(std::move(item));
}

}  // namespace engine
