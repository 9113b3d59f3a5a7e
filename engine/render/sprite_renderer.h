#pragma once
// Draws a picture: in the world as an upright quad facing -Z (pixelsPerUnit pixels to a
// world unit, centred on the object), or, as a background, covering the whole view of each
// camera that draws its layer, behind everything and without stretching.
#include <memory>
#include <string>

#include "engine/render/color.h"
#include "engine/render/renderer.h"

namespace engine {

class Picture;

class SpriteRenderer : public Renderer {
  public:
    std::string sprite;  // picture name
    Color color{1, 1, 1, 1};
    float pixelsPerUnit = 100;
    bool background = false;
    bool flipX = false;
    bool flipY = false;

    void SetSprite(std::string name) { sprite = std::move(name); }
    const std::string& Sprite() const { return sprite; }
    // The picture shown, loaded on first use; nullptr when the name finds none.
    std::shared_ptr<const Picture> GetPicture() const;
    // Size of the quad in world units, before the object's scale.
    Vec2 LocalSize() const;
    Bounds WorldBounds() const override;
    void Collect(const ViewContext& context, ViewFrame& frame) const override;
};

}  // namespace engine
