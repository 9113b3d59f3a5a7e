#pragma once
// A camera: perspective or orthographic, looking along its object's +Z, drawing the layers
// of its culling mask into its part of the screen. Screen points are pixels with the origin
// at the bottom left, as the engine's pointer reports them; their z is the depth in world
// units in front of the camera.
#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/color.h"

namespace engine {

enum class ClearFlags { Color, Depth, Nothing };

// The sky of the house look, for cameras and for frames that no camera draws.
inline constexpr Color kDefaultBackground = Color::FromHex(0x8FD3F4);
// "color", "depth", "nothing" (or 0, 1, 2).
bool ReadField(const nlohmann::json& j, ClearFlags& out);

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 At(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;           // cameras draw in increasing depth
    int32_t cullingMask = -1;  // bit n draws layer n
    ClearFlags clearFlags = ClearFlags::Color;
    Color backgroundColor = kDefaultBackground;
    glm::vec4 rect{0, 0, 1, 1};  // x, y, width, height as fractions of the screen, from the bottom left

    // The first live camera tagged "MainCamera" (or "UICamera"), nullptr when there is none.
    static Camera* Main();
    static Camera* UI();
    static Camera* FindTagged(std::string_view tag);

    bool DrawsLayer(int layer) const;
    // The screen this camera maps to: the render target, which is the input's screen.
    Vec2 ScreenSize() const;
    // x, y, width, height in pixels.
    glm::vec4 PixelRect() const;
    float Aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // Viewport points run 0..1 over the camera's rectangle.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec2& screen) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
