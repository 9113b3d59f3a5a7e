#pragma once
// The render step of a world's frame: gathers each camera's view (in increasing depth), then
// the screen overlays and screen texts, and hands them to a back end. A world service: made on
// first use with a back end that draws nothing, until the app gives it a real one.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/core/world.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/render/screenshot.h"

namespace engine {

class Batch2D;
class Camera;
class ComponentRegistry;
class Environment;
class Light;
class LookOnlyTurn;
class MeshBatch;
class Renderer;
class SceneObject;
class ScreenText;
struct Rect2D;

// The live render components of a world, in the order they came alive, so that a frame visits
// only what draws instead of every component of the scene.
struct RenderLists {
    std::vector<Camera*> cameras;
    std::vector<Renderer*> renderers;
    std::vector<Light*> lights;
    std::vector<Environment*> environments;
    std::vector<ScreenText*> texts;
    std::vector<MeshBatch*> batches;

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        for (T* existing : list)
            if (existing == item) return;
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        std::erase(list, item);
    }
};

struct RenderStats {
    int views = 0;
    int opaqueDraws = 0;
    int blendedDraws = 0;
    int overlayVertices = 0;
    // Every draw call of the frame, models inside the UI included, and the triangles they send.
    int drawCalls = 0;
    long triangles = 0;
};

class RenderSystem final : public WorldService {
  public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    RenderBackend& Backend() { return *backend_; }
    // nullptr: a back end that draws nothing.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderLists& Live() { return live_; }
    const RenderLists& Live() const { return live_; }
    void RenderFrame();
    // The views of this frame without drawing them (tests, and the frame itself). Gathering
    // changes the system and the scene's batches: it reuses the system's lists, and a batch
    // whose parts changed puts them together again.
    std::vector<ViewFrame> GatherViews(int targetWidth, int targetHeight);
    // The same into `views`, whose first views and their lists are reused for the frame's views;
    // returns how many views the frame has (the rest of `views` is left for later frames).
    size_t GatherViews(int targetWidth, int targetHeight, std::vector<ViewFrame>& views);
    // A 3D object shown flat inside a 2D element (a model preview): the active renderers under
    // `holder`, seen along the holder's +Z with one holder unit to one pixel of the element's
    // local space (x right, y up; the element's y runs down), carried to target pixels (top-left
    // origin) by `localToTarget`, and clipped to `clip` (target pixels). Depth runs from -5000
    // to 5000 holder units. Draw it with Batch2D::DrawView.
    std::shared_ptr<ViewFrame> GatherObjectView(const SceneObject& holder, const glm::mat3& localToTarget,
                                                const Rect2D& clip, int targetWidth, int targetHeight);

    // Drawers run after every camera, in the order added, each frame that draws.
    int AddOverlay(std::function<void(Batch2D&)> draw);
    void RemoveOverlay(int id);

    // Writes the first frame whose real time reaches `atSeconds` as a PNG.
    void RequestScreenshot(std::filesystem::path file, double atSeconds) {
        screenshot_.Request(std::move(file), atSeconds);
    }
    bool ScreenshotTaken() const { return screenshot_.Taken(); }
    // The last drawn frame now; nullptr when nothing was drawn.
    std::shared_ptr<Picture> Capture();

    const RenderStats& LastStats() const { return stats_; }

  private:
    // The turns kept while nothing draws (LookOnlyTurn), made before a frame draws.
    friend class LookOnlyTurn;
    void KeepTurn(LookOnlyTurn& turn);
    void ForgetTurn(LookOnlyTurn& turn);
    void CatchUpTurns();
    std::vector<LookOnlyTurn*> keptTurns_;
    std::vector<LookOnlyTurn*> caughtTurns_;  // those being caught up, its room kept

    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    RenderLists live_;
    // Shared, so that a frame walks its own list of them while a drawer adds or removes one.
    std::vector<std::pair<int, std::shared_ptr<std::function<void(Batch2D&)>>>> overlays_;
    std::vector<std::shared_ptr<std::function<void(Batch2D&)>>> walkedOverlays_;
    // Kept from frame to frame, with the room of their lists, so that a frame allocates nothing.
    std::vector<ViewFrame> views_;
    std::vector<const Camera*> cameras_;
    std::vector<Renderer*> objectRenderers_;
    std::vector<MeshBatch*> objectBatches_;
    uint64_t gathers_ = 0;
    // Views of objects inside the UI; one no longer held elsewhere is reused.
    std::vector<std::shared_ptr<ViewFrame>> objectViews_;
    int nextOverlay_ = 1;
    ScreenshotRequest screenshot_;
    bool warnedNoCamera_ = false;
    // Kept from frame to frame so that its vertex and command lists keep their room.
    std::unique_ptr<Batch2D> batch_;
    RenderStats stats_;
    ScopedFrameHook hook_;
};

// The engine's render components by template name: Camera, Light, Environment, MeshRenderer,
// MeshBatch, SpriteRenderer, LineRenderer, ScreenText, Animation.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
