#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/animation.h"
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/fonts.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/screen_text.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
RenderSystem::RenderSystem(World& world)
    : world_(world),
      backend_(std::make_unique<NullBackend>()),
      hook_(world, FrameStep::Render, 0, "render", [this] { RenderFrame(); }) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

std::vector<ViewFrame> RenderSystem::GatherViews(int targetWidth, int targetHeight) const {
    std::vector<Camera*> cameras;
    for (Camera* c : live_.cameras)
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    // Stable: cameras of equal depth draw in the order they came alive.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    const Lighting lighting = CurrentLighting(world_);
    std::vector<ViewFrame> views;
    views.reserve(cameras.size());
    for (const Camera* camera : cameras) {
        ViewFrame view;
        const glm::vec4 r = camera->rect;
        view.viewport = {r.x * float(targetWidth), r.y * float(targetHeight), r.z * float(targetWidth),
                         r.w * float(targetHeight)};
        if (view.viewport.z < 1 || view.viewport.w < 1) continue;
        const float aspect = view.viewport.z / view.viewport.w;
        ViewContext context(*camera, aspect, &world_.Resources());
        context.viewportHeight = view.viewport.w;
        view.clear = camera->clearFlags;
        view.clearColor = camera->backgroundColor;
        view.view = context.view;
        view.projection = context.projection;
        view.cameraPosition = context.cameraPosition;
        view.cameraForward = context.cameraForward;
        view.orthographic = camera->orthographic;
        view.lighting = lighting;
        for (const Renderer* renderer : live_.renderers) {
            if (!renderer->IsActiveAndEnabled() || !camera->DrawsLayer(renderer->Owner()->Layer())) continue;
            renderer->Collect(context, view);
        }
        // Back to front within each sorting order, so that blending composes correctly.
        std::stable_sort(view.blended.begin(), view.blended.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
            return a.distance > b.distance;
        });
        views.push_back(std::move(view));
    }
    return views;
}

std::shared_ptr<ViewFrame> RenderSystem::GatherObjectView(const SceneObject& holder, const glm::mat3& m,
                                                          const Rect2D& clip, int targetWidth,
                                                          int targetHeight) const {
    auto view = std::make_shared<ViewFrame>();
    const float w = float(std::max(1, targetWidth)), h = float(std::max(1, targetHeight));
    view->viewport = {0, 0, w, h};
    view->scissor = glm::vec4(clip.x, h - clip.Bottom(), clip.width, clip.height);
    view->clear = ClearFlags::Depth;
    view->orthographic = true;
    const Transform& t = holder.GetTransform();
    view->view = t.WorldToLocal();
    // Holder (x, y) is the element's local (x, -y), which m carries to target pixels; those map
    // to clip space with y flipped back up. glm matrices are indexed [column][row].
    constexpr float kDepth = 5000;
    Mat4 p(0.f);
    p[0][0] = 2 * m[0][0] / w;
    p[1][0] = -2 * m[1][0] / w;
    p[3][0] = 2 * m[2][0] / w - 1;
    p[0][1] = -2 * m[0][1] / h;
    p[1][1] = 2 * m[1][1] / h;
    p[3][1] = 1 - 2 * m[2][1] / h;
    p[2][2] = 1 / kDepth;
    p[3][3] = 1;
    view->projection = p;
    view->cameraPosition = t.Position();
    view->cameraForward = t.Forward();
    view->lighting = CurrentLighting(world_);
    view->lighting.fog = false;
    ViewContext context;
    context.resources = &world_.Resources();
    context.viewportHeight = h;
    context.cameraPosition = view->cameraPosition;
    context.cameraForward = view->cameraForward;
    context.orthographic = true;
    context.view = view->view;
    context.projection = p;
    for (const Renderer* renderer : holder.GetComponentsInChildren<Renderer>())
        if (renderer->IsActiveAndEnabled()) renderer->Collect(context, *view);
    std::stable_sort(view->blended.begin(), view->blended.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.distance > b.distance;
    });
    return view;
}

void RenderSystem::RenderFrame() {
    if (!backend_->Draws()) return;
    backend_->BeginFrame();
    const int width = backend_->TargetWidth(), height = backend_->TargetHeight();
    std::vector<ViewFrame> views = GatherViews(width, height);
    if (views.empty()) {
        if (!warnedNoCamera_) Log::Info("no camera draws this frame; the screen shows only its overlays");
        warnedNoCamera_ = true;
        // Something must clear the screen, or it would show whatever the target held before.
        ViewFrame clear;
        clear.viewport = {0, 0, float(width), float(height)};
        clear.clearColor = kDefaultBackground;
        views.push_back(std::move(clear));
    }
    stats_ = {};
    auto countDraws = [this](const ViewFrame& view) {
        stats_.drawCalls += int(view.backgrounds.size() + view.opaque.size() + view.blended.size());
        stats_.triangles += long(view.backgrounds.size()) * 2;
        for (const auto* list : {&view.opaque, &view.blended})
            for (const DrawItem& item : *list)
                stats_.triangles += long(item.mesh ? item.mesh->Indices().size() : item.vertices.size()) / 3;
    };
    for (const ViewFrame& view : views) {
        backend_->DrawView(view);
        ++stats_.views;
        stats_.opaqueDraws += int(view.opaque.size());
        stats_.blendedDraws += int(view.blended.size());
        countDraws(view);
    }

    if (!batch_ || batch_->Width() != width || batch_->Height() != height)
        batch_ = std::make_unique<Batch2D>(width, height);
    Batch2D& batch = *batch_;
    batch.Clear();
    for (const ScreenText* text : live_.texts)
        if (text->IsActiveAndEnabled()) text->Draw(batch);
    // A drawer may remove itself (or another) while it runs: walk a copy.
    const auto overlays = overlays_;
    for (const auto& [id, draw] : overlays)
        world_.Guard("overlay", [&batch, &draw = draw] { draw(batch); });
    stats_.overlayVertices = int(batch.Vertices().size());
    for (const Batch2D::Command& command : batch.Commands()) {
        if (command.view) {
            countDraws(*command.view);
        } else {
            ++stats_.drawCalls;
            stats_.triangles += long(command.vertexCount) / 3;
        }
    }
    if (!batch.Commands().empty()) backend_->DrawOverlay(batch);
    // Let go of the frame's pictures and views now, not a frame later.
    batch.Clear();
    backend_->EndFrame();
    world_.Service<Fonts>().EndFrame();

    screenshot_.TakeIfDue(*backend_, world_.Time().RealtimeSinceStartup());
}

int RenderSystem::AddOverlay(std::function<void(Batch2D&)> draw) {
    const int id = nextOverlay_++;
    overlays_.emplace_back(id, std::move(draw));
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const auto& entry) { return entry.first == id; });
}

std::shared_ptr<Picture> RenderSystem::Capture() {
    return backend_->ReadPixels();
}

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect);
    registry.Register<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);
    registry.Register<Environment>("Environment")
        .Field("ambientSky", &Environment::ambientSky)
        .Field("ambientGround", &Environment::ambientGround)
        .Field("ambientIntensity", &Environment::ambientIntensity)
        .Field("fog", &Environment::fog)
        .Field("fogColor", &Environment::fogColor)
        .Field("fogStart", &Environment::fogStart)
        .Field("fogEnd", &Environment::fogEnd);
    registry.Register<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .Field("lit", &MeshRenderer::lit)
        .Field("transparent", &MeshRenderer::transparent)
        .Field("vertices", &MeshRenderer::vertices)
        .Field("triangles", &MeshRenderer::triangles)
        .Field<int>("sortingOrder", &MeshRenderer::sortingOrder);
    registry.Register<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
        .Field("background", &SpriteRenderer::background)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field<int>("sortingOrder", &SpriteRenderer::sortingOrder);
    registry.Register<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions)
        .Field("width", &LineRenderer::width)
        .Field("color", &LineRenderer::color)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field<int>("sortingOrder", &LineRenderer::sortingOrder);
    registry.Register<ScreenText>("ScreenText")
        .Field("text", &ScreenText::text)
        .Field("font", &ScreenText::font)
        .Field("fontSize", &ScreenText::fontSize)
        .Field("color", &ScreenText::color)
        .Field("outline", &ScreenText::outline)
        .Field("outlineColor", &ScreenText::outlineColor)
        .Field("anchor", &ScreenText::anchor);
    registry.Register<Animation>("Animation")
        .Field("clips", &Animation::clips)
        .Field("clip", &Animation::clip)
        .Field("target", &Animation::target)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("speed", &Animation::speed)
        .Field("unscaledTime", &Animation::unscaledTime);
}

}  // namespace engine
