#pragma once
// What one frame draws, gathered from the scene without touching any graphics API: one view
// per camera, each with its lighting and its draws in order. Back ends only replay it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/color.h"
#include "engine/render/mesh.h"

namespace engine {

class Mesh;
class Picture;
class Resources;

struct ColorVertex {
    Vec3 position;
    Vec2 uv;
    uint32_t color;  // R, G, B, A bytes
};

struct DrawItem {
    // A mesh placed by `model`, or (without a mesh) world-space triangles in `vertices`.
    std::shared_ptr<const Mesh> mesh;
    std::vector<ColorVertex> vertices;
    Mat4 model{1.f};
    Color color;
    std::shared_ptr<const Picture> texture;
    bool lit = true;
    bool fog = true;
    int sortingOrder = 0;
    float distance = 0;  // from the camera, for back-to-front order
    int sequence = 0;    // order of gathering, which breaks ties of order and distance
};

struct Lighting {
    Vec3 toLight = glm::normalize(Vec3(-0.32f, 0.77f, -0.55f));
    Color lightColor = Color::FromHex(0xFFF1DC);
    float intensity = 0.75f;
    Color ambientSky = Color::FromHex(0xC9DDF0);
    Color ambientGround = Color::FromHex(0x9C9488);
    float ambientIntensity = 0.6f;
    bool fog = true;
    Color fogColor = Color::FromHex(0xDCEBF5);
    float fogStart = 35;
    float fogEnd = 160;
};

struct Background {
    std::shared_ptr<const Picture> picture;
    Color color;
    // The part of the picture shown, so that it covers the view without stretching.
    glm::vec4 uvRect{0, 0, 1, 1};  // u0, v0, u1, v1 with v from the picture's top
};

struct ViewFrame {
    glm::vec4 viewport{0, 0, 1, 1};  // pixels from the bottom left: x, y, width, height
    // Drawing (and clearing) is limited to this part of the viewport, when given; same units.
    std::optional<glm::vec4> scissor;
    ClearFlags clear = ClearFlags::Color;
    Color clearColor;
    Mat4 view{1.f};
    Mat4 projection{1.f};
    Vec3 cameraPosition{0.f};
    Vec3 cameraForward{0, 0, 1};
    bool orthographic = false;
    Lighting lighting;
    std::vector<Background> backgrounds;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> blended;  // drawn after the opaque ones, back to front

    // Empties the view for another frame, keeping the room of its lists and of its items' vertex
    // lists, so that a frame gathered like the last one allocates nothing.
    void Reset();
    // An empty vertex list for a draw item, with the room of one from an earlier frame if any.
    std::vector<ColorVertex> TakeVertexList();

  private:
    std::vector<std::vector<ColorVertex>> spareVertexLists_;
};

// What a renderer needs to know about the view it is gathered into.
struct ViewContext {
    ViewContext() = default;
    ViewContext(const Camera& camera, float aspect, Resources* resources);
    // Whether any part of the box may be inside the camera's view volume.
    bool Sees(const Bounds& bounds) const;
    // How many pixels tall a sphere of this radius around this point appears; NaN when unknown.
    float PixelDiameter(const Vec3& centre, float radius) const;

    const Camera* camera = nullptr;
    Resources* resources = nullptr;
    // Which gathering of a view this is, unique within its world (0: none counted). A mesh batch
    // marks the renderers it draws for one, which then leave themselves out of it.
    uint64_t gather = 0;
    Vec3 cameraPosition{0.f};
    Vec3 cameraForward{0, 0, 1};
    bool orthographic = false;
    float aspect = 1;
    float viewportHeight = 0;  // pixels; 0 when unknown
    Mat4 view{1.f};
    Mat4 projection{1.f};
    glm::vec4 planes[6];  // inward-facing: a point p is inside when dot(plane, (p, 1)) >= 0
};

}  // namespace engine
