#include "engine/render/screen_text.h"

#include "engine/core/world.h"
#include "engine/render/batch2d.h"
#include "engine/render/render_system.h"

namespace engine {

void ScreenText::OnEnable() {
    RenderLists::Add(GetWorld().Service<RenderSystem>().Live().texts, this);
}
void ScreenText::OnDisable() {
    if (auto* system = GetWorld().FindService<RenderSystem>())
        RenderLists::Remove(system->Live().texts, this);
}

void ScreenText::Draw(Batch2D& batch) const {
    if (text.empty()) return;
    // Sizes are given for the design height, so the caption keeps its share of any window.
    const float scale = float(batch.Height()) / 1920.f;
    TextStyle style;
    style.family = font;
    style.size = fontSize * scale;
    style.color = color;
    style.outline = outline * scale;
    style.outlineColor = outlineColor;
    batch.DrawText(text, {anchor.x * float(batch.Width()), anchor.y * float(batch.Height())}, style,
                   TextAlign::Center);
}

}  // namespace engine
