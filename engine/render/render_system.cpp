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
#include "engine/render/look_only_turn.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_batch.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/picture.h"
#include "engine/render/screen_text.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
// A NullBackend stands in from the start, so backend_ can be used without a null check. The hook
// is the last member declared, so it is built after the state RenderFrame uses and destroyed
// before it.
RenderSystem::RenderSystem(World& world)
    : world_(world),
      backend_(std::make_unique<NullBackend>()),
      hook_(world, FrameStep::Render, 0, "render", [this] { RenderFrame(); }) {}

RenderSystem::~RenderSystem() {
    for (LookOnlyTurn* turn : keptTurns_)
        turn->waitingIn_ = nullptr;
}

void RenderSystem::KeepTurn(LookOnlyTurn& turn) {
    turn.waitingIn_ = this;
    turn.slot_ = keptTurns_.size();
    keptTurns_.push_back(&turn);
}

void RenderSystem::ForgetTurn(LookOnlyTurn& turn) {
    if (turn.waitingIn_ != this) return;
    LookOnlyTurn* last = keptTurns_.back();
    keptTurns_[turn.slot_] = last;
    last->slot_ = turn.slot_;
    keptTurns_.pop_back();
    turn.waitingIn_ = nullptr;
}

void RenderSystem::CatchUpTurns() {
    if (keptTurns_.empty()) return;
    // Off the list first, all of them: a catch-up then has nothing to take off.
    caughtTurns_.swap(keptTurns_);
    for (LookOnlyTurn* turn : caughtTurns_)
        turn->waitingIn_ = nullptr;
    for (LookOnlyTurn* turn : caughtTurns_)
        turn->CatchUp();
    caughtTurns_.clear();
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

namespace {

// Back to front within each sorting order, so that blending composes correctly; ties keep the
// order of gathering. Not std::stable_sort, which takes a buffer from the heap every frame.
void SortBlended(std::vector<DrawItem>& blended) {
    // std::sort may reorder equal items, so the gathering index becomes the last sort key and no
    // two items compare equal.
    for (size_t i = 0; i < blended.size(); ++i)
        blended[i].sequence = int(i);
    // Items with (order, distance) of (0, 5), (1, 50), (0, 9) come out as (0, 9), (0, 5), (1, 50):
    // sorting order outranks distance.
    std::sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.sequence < b.sequence;
    });
}

}  // namespace

std::vector<ViewFrame> RenderSystem::GatherViews(int targetWidth, int targetHeight) {
    std::vector<ViewFrame> views;
    views.resize(GatherViews(targetWidth, targetHeight, views));
    return views;
}

size_t RenderSystem::GatherViews(int targetWidth, int targetHeight, std::vector<ViewFrame>& views) {
    std::vector<const Camera*>& cameras = cameras_;
    cameras.clear();
    for (const Camera* c : live_.cameras)
        if (c->IsActiveAndEnabled()) {
            // Cameras of equal depth draw in the order they came alive: insert after them. There
            // are few cameras, and this keeps the sort off the heap.
            auto at = std::upper_bound(cameras.begin(), cameras.end(), c,
                                       [](const Camera* x, const Camera* y) { return x->depth < y->depth; });
            cameras.insert(at, c);
        }

    const Lighting lighting = CurrentLighting(world_);
    size_t count = 0;
    for (const Camera* camera : cameras) {
        const glm::vec4 r = camera->rect;
        const glm::vec4 viewport{r.x * float(targetWidth), r.y * float(targetHeight),
                                 r.z * float(targetWidth), r.w * float(targetHeight)};
        if (viewport.z < 1 || viewport.w < 1) continue;
        if (views.size() <= count) views.emplace_back();
        ViewFrame& view = views[count++];
        view.Reset();
        view.viewport = viewport;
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
        // Batches first: they mark the renderers they draw, which then leave themselves out.
        context.gather = ++gathers_;
        for (MeshBatch* batch : live_.batches)
            if (batch->IsActiveAndEnabled() && camera->DrawsLayer(batch->Owner()->Layer()))
                batch->Collect(context, view);
        for (const Renderer* renderer : live_.renderers) {
            if (!renderer->IsActiveAndEnabled() || !camera->DrawsLayer(renderer->Owner()->Layer())) continue;
            renderer->Collect(context, view);
        }
        SortBlended(view.blended);
    }
    return count;
}

std::shared_ptr<ViewFrame> RenderSystem::GatherObjectView(const SceneObject& holder, const glm::mat3& m,
                                                          const Rect2D& clip, int targetWidth,
                                                          int targetHeight) {
    std::shared_ptr<ViewFrame> view;
    for (const auto& spare : objectViews_)
        if (spare.use_count() == 1) {
            view = spare;
            break;
        }
    if (!view) view = objectViews_.emplace_back(std::make_shared<ViewFrame>());
    view->Reset();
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
    context.gather = ++gathers_;
    objectBatches_.clear();
    holder.GetComponentsInChildren<MeshBatch>(objectBatches_);
    for (MeshBatch* batch : objectBatches_)
        if (batch->IsActiveAndEnabled()) batch->Collect(context, *view);
    objectBatches_.clear();
    objectRenderers_.clear();
    holder.GetComponentsInChildren<Renderer>(objectRenderers_);
    for (const Renderer* renderer : objectRenderers_)
        if (renderer->IsActiveAndEnabled()) renderer->Collect(context, *view);
    objectRenderers_.clear();
    SortBlended(view->blended);
    return view;
}

void RenderSystem::RenderFrame() {
    if (!backend_->Draws()) return;
    CatchUpTurns();
    backend_->BeginFrame();
    const int width = backend_->TargetWidth(), height = backend_->TargetHeight();
    size_t viewCount = GatherViews(width, height, views_);
    if (viewCount == 0) {
        if (!warnedNoCamera_) Log::Info("no camera draws this frame; the screen shows only its overlays");
        warnedNoCamera_ = true;
        // Something must clear the screen, or it would show whatever the target held before.
        if (views_.empty()) views_.emplace_back();
        ViewFrame& clear = views_[viewCount++];
        clear.Reset();
        clear.viewport = {0, 0, float(width), float(height)};
        clear.clearColor = kDefaultBackground;
    }
    stats_ = {};
    auto countDraws = [this](const ViewFrame& view) {
        stats_.drawCalls += int(view.backgrounds.size() + view.opaque.size() + view.blended.size());
        stats_.triangles += long(view.backgrounds.size()) * 2;
        for (const auto* list : {&view.opaque, &view.blended})
            for (const DrawItem& item : *list)
                stats_.triangles += long(item.mesh ? item.mesh->Indices().size() : item.vertices.size()) / 3;
    };
    for (size_t i = 0; i < viewCount; ++i) {
        const ViewFrame& view = views_[i];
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
    // A drawer may remove itself (or another) while it runs: walk this frame's own list, which
    // holds each drawer alive until it has run.
    walkedOverlays_.clear();
    for (const auto& entry : overlays_)
        walkedOverlays_.push_back(entry.second);
    for (const auto& draw : walkedOverlays_)
        world_.Guard("overlay", [&batch, &draw] { (*draw)(batch); });
    walkedOverlays_.clear();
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
    // Let go of the frame's pictures, meshes and views now, not a frame later.
    batch.Clear();
    for (size_t i = 0; i < viewCount; ++i)
        views_[i].Reset();
    for (const auto& view : objectViews_)
        if (view.use_count() == 1) view->Reset();
    backend_->EndFrame();
    world_.Service<Fonts>().EndFrame();

    screenshot_.TakeIfDue(*backend_, world_.Time().RealtimeSinceStartup());
}

int RenderSystem::AddOverlay(std::function<void(Batch2D&)> draw) {
    // Ids count up from 1 and are not handed out again, so a stale id cannot remove a later
    // overlay.
    const int id = nextOverlay_++;
    overlays_.emplace_back(id, std::make_shared<std::function<void(Batch2D&)>>(std::move(draw)));
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    // An unknown id removes nothing. A drawer may call this on itself, since walkedOverlays_
    // shares ownership of it until the walk ends.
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
    registry.Register<MeshBatch>("MeshBatch");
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
