#pragma once
// Draws the UI over each frame through the renderer's 2D batch, and measures text with the
// real font so that layout matches what is drawn.
namespace engine {

class RenderSystem;

namespace ui {

void InstallUiRendering(RenderSystem& renderer);

}  // namespace ui
}  // namespace engine
