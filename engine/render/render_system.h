#pragma once
// The render step of a world's frame: gathers each camera's view (in increasing depth), then
// the screen overlays and screen texts, and hands them to a back end. Also takes the frame
// screenshots of `--screenshot FILE --screenshot-at S`.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>

#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"

namespace engine {

class App;
class Batch2D;
class ComponentRegistry;
class SceneObject;
class World;
struct Rect2D;

struct RenderStats {
    int views = 0;
    int opaqueDraws = 0;
    int blendedDraws = 0;
    int overlayVertices = 0;
};

class RenderSystem {
  public:
    // Installs itself as the world's render hook until destroyed.
    RenderSystem(World& world, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The render system of a world, nullptr when it has none.
    static RenderSystem* Of(const World& world);

    RenderBackend& Backend() { return *backend_; }
    void RenderFrame();
    // The views of this frame without drawing them (tests, and the frame itself).
    std::vector<ViewFrame> GatherViews(int targetWidth, int targetHeight) const;
    // A 3D object shown flat inside a 2D element (a model preview): the active renderers under
    // `holder`, seen along the holder's +Z with one holder unit to one pixel of the element's
    // local space (x right, y up; the element's y runs down), carried to target pixels (top-left
    // origin) by `localToTarget`, and clipped to `clip` (target pixels). Depth runs from -5000
    // to 5000 holder units. Draw it with Batch2D::DrawView.
    std::shared_ptr<ViewFrame> GatherObjectView(const SceneObject& holder, const glm::mat3& localToTarget,
                                                const Rect2D& clip, int targetWidth, int targetHeight) const;

    // Drawers run after every camera, in the order added, each frame that draws.
    int AddOverlay(std::function<void(Batch2D&)> draw);
    void RemoveOverlay(int id);

    // Writes the first frame whose real time reaches `atSeconds` as a PNG.
    void RequestScreenshot(std::filesystem::path file, double atSeconds);
    bool ScreenshotTaken() const { return screenshotTaken_; }
    // The last drawn frame now; nullptr when nothing was drawn.
    std::shared_ptr<Picture> Capture();

    const RenderStats& LastStats() const { return stats_; }

  private:
    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    std::vector<std::pair<int, std::function<void(Batch2D&)>>> overlays_;
    int nextOverlay_ = 1;
    std::optional<std::filesystem::path> screenshotFile_;
    double screenshotAt_ = 0;
    bool screenshotTaken_ = false;
    bool warnedNoCamera_ = false;
    RenderStats stats_;
};

// The engine's render components by template name: Camera, Light, Environment, MeshRenderer,
// SpriteRenderer, LineRenderer, ScreenText, Animation.
void RegisterRenderComponents(ComponentRegistry& registry);

// Gives an app its renderer: OpenGL when the app has a window (or SDL's offscreen driver),
// drawing nothing when headless. Registers the render components and honours the app's
// screenshot options. Keep the result alive for as long as the app runs.
std::unique_ptr<RenderSystem> InstallRenderSystem(App& app);

}  // namespace engine
