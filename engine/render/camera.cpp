/*
 * Builds a camera's view and projection matrices and converts points between world, viewport and
 * screen. Screen conversions go through the viewport ones and scale by PixelRect, which follows
 * the input's current screen size. Enabling a camera puts it in the RenderSystem's live list and
 * disabling takes it out; the lookups by tag search that list.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

// Integers follow the order of the enum, so 1 is Depth. Names must match a listed spelling
// exactly, and out keeps its value on failure.
bool ReadField(const nlohmann::json& j, ClearFlags& out) {
    if (j.is_number_integer()) {
        const int v = j.get<int>();
        if (v < 0 || v > 2) return false;
        out = ClearFlags(v);
        return true;
    }
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if (s == "color" || s == "Color" || s == "SolidColor")
        out = ClearFlags::Color;
    else if (s == "depth" || s == "Depth")
        out = ClearFlags::Depth;
    else if (s == "nothing" || s == "Nothing")
        out = ClearFlags::Nothing;
    else
        return false;
    return true;
}

void Camera::OnEnable() {
    RenderLists::Add(GetWorld().Service<RenderSystem>().Live().cameras, this);
}
void Camera::OnDisable() {
    // FindService may give null, in which case there is no list to leave.
    if (auto* system = GetWorld().FindService<RenderSystem>())
        RenderLists::Remove(system->Live().cameras, this);
}

// The first match in list order wins, whatever the cameras' depth. Without a current world or a
// RenderSystem the answer is nullptr.
Camera* Camera::FindTagged(std::string_view tag) {
    World* world = World::CurrentOrNull();
    const RenderSystem* system = world ? world->FindService<RenderSystem>() : nullptr;
    if (!system) return nullptr;
    for (Camera* camera : system->Live().cameras)
        if (camera->IsActiveAndEnabled() && camera->Owner()->CompareTag(tag)) return camera;
    return nullptr;
}
Camera* Camera::Main() {
    return FindTagged("MainCamera");
}
Camera* Camera::UI() {
    return FindTagged("UICamera");
}

// The range is tested before the shift, as shifting 32 bits by a negative amount or by 32 or more
// is undefined. A mask of 5 draws layers 0 and 2; -1 draws all 32.
bool Camera::DrawsLayer(int layer) const {
    return layer >= 0 && layer < 32 && (uint32_t(cullingMask) >> layer & 1u) != 0;
}

Vec2 Camera::ScreenSize() const {
    const Input& input = GetWorld().Input();
    return {float(input.ScreenWidth()), float(input.ScreenHeight())};
}

glm::vec4 Camera::PixelRect() const {
    const Vec2 size = ScreenSize();
    return {rect.x * size.x, rect.y * size.y, rect.z * size.x, rect.w * size.y};
}

float Camera::Aspect() const {
    const glm::vec4 r = PixelRect();
    // A rectangle without height gives 1 instead of a division by zero.
    return r.w > 0 ? r.z / r.w : 1.f;
}

Mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's pose, without its scale.
    const Transform& t = GetTransform();
    // The conjugate of a unit quaternion is its inverse.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t.Rotation()));
    // The product is rotation times translation: a point is first taken relative to the camera,
    // then turned into its axes.
    return glm::translate(rotation, -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    return ProjectionMatrix(Aspect());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    // Left-handed: view space looks along +Z; depth maps to -1..1.
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // Orthographic clip w is 1; perspective w is the depth, which may be 0 in the camera's plane.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // x and y go from -1..1 to 0..1, so the view's centre is 0.5. z is the distance ahead in world
    // units, not the projected depth, which lets ViewportToWorldPoint reverse this.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    const float ndcX = viewport.x * 2 - 1, ndcY = viewport.y * 2 - 1;
    const float depthAhead = viewport.z;
    Vec3 view;
    if (orthographic) {
        view = {ndcX * orthographicSize * Aspect(), ndcY * orthographicSize, depthAhead};
    } else {
        // Half the view's height at that depth: 60 degrees at depth 10 gives tan(30) * 10, about
        // 5.77. An orthographic view has the same height at every depth.
        const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f) * depthAhead;
        view = {ndcX * halfHeight * Aspect(), ndcY * halfHeight, depthAhead};
    }
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * view;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 v = WorldToViewportPoint(world);
    const glm::vec4 r = PixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const glm::vec4 r = PixelRect();
    // An axis on which the rectangle is empty gives 0, avoiding the division.
    const float vx = r.z > 0 ? (screen.x - r.x) / r.z : 0, vy = r.w > 0 ? (screen.y - r.y) / r.w : 0;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

// Rays start on the near plane. Orthographic rays all run along the camera's forward axis;
// perspective ones spread from its position, so the direction needs a nearClipPlane other than 0.
Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    const Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    if (orthographic) return {nearPoint, GetTransform().Forward()};
    const Vec3 origin = GetTransform().Position();
    return {nearPoint, glm::normalize(nearPoint - origin)};
}

}  // namespace engine
