#pragma once
// Draws the UI over each frame through the renderer's 2D batch, and measures text with the
// real font so that layout matches what is drawn.
namespace engine {

class World;

namespace ui {

// Needs the world's renderer to draw (its back end set by the app).
void InstallUiRendering(World& world);

}  // namespace ui
}  // namespace engine
