#pragma once
// Gives a world the renderer its platform can offer: OpenGL when the app has a window (or SDL's
// offscreen driver), drawing nothing when headless; the UI drawn over every frame; and the
// screenshot of `--screenshot FILE --screenshot-at S`.
namespace engine {

class Platform;
class World;
struct AppOptions;

void SetUpRendering(World& world, const Platform& platform, const AppOptions& options);

}  // namespace engine
