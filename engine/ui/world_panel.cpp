/*
 * Builds a packaged UI component for a scene object and keeps the panel in the world's live list
 * while it is enabled. Awake creates the component, Update advances it, and the renderer walks the
 * list, calling Place and BuildDrawList. If the component can't be built, ui_ stays null and the
 * other methods allow for that.
 */
#include "engine/ui/world_panel.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/ui_package.h"

namespace engine::ui {

void WorldPanel::Awake() {
    if (packageName.empty() || componentName.empty()) {
        Log::Warning("WorldPanel on " + Owner()->Name() + " names no package component");
        return;
    }
    // The package is loaded only if it is not there yet.
    if (!UIPackage::GetByName(packageName) && !UIPackage::AddPackage(packageName)) return;
    GObjectPtr object = UIPackage::CreateObject(packageName, componentName);
    ui_ = std::dynamic_pointer_cast<GComponent>(object);
    if (object && !ui_)
        Log::Error("WorldPanel: " + packageName + "/" + componentName + " is not a component");
}

void WorldPanel::OnEnable() {
    auto& live = GetWorld().Service<LiveWorldPanels>().panels;
    // The list holds plain pointers: a panel is entered once, and OnDisable must take it out.
    if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}

void WorldPanel::OnDisable() {
    std::erase(GetWorld().Service<LiveWorldPanels>().panels, this);
}

void WorldPanel::Update() {
    if (ui_) ui_->Advance(GetWorld().Time().UnscaledDeltaTime());
}

PanelPlacement WorldPanel::Place(const Quat& cameraRotation) const {
    const Transform& t = GetTransform();
    const Vec3 scale = t.LossyScale();
    // A zero or negative setting falls back to 0.01, the same as 100 pixels per unit.
    const float unit = pixelsPerUnit > 0 ? 1.f / pixelsPerUnit : 0.01f;
    PanelPlacement p;
    p.right = cameraRotation * Vec3(1, 0, 0) * (unit * scale.x);
    p.down = cameraRotation * Vec3(0, -1, 0) * (unit * scale.y);
    const Vec2 size = ui_ ? ui_->Size() : Vec2(0.f);
    // Steps back from the pivot to the top left. With pivot (0.5, 1), size 200 by 50 and steps of
    // 0.01, the origin lies 1 unit left of and 0.5 above the object.
    p.origin = t.Position() - p.right * (pivot.x * size.x) - p.down * (pivot.y * size.y);
    return p;
}

void WorldPanel::BuildDrawList(DrawList& list) const {
    if (ui_ && IsActiveAndEnabled()) ui_->Draw(list, DrawState{});
}

void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<WorldPanel>("WorldPanel")
        .Field("packageName", &WorldPanel::packageName)
        .Field("componentName", &WorldPanel::componentName)
        .Field("pixelsPerUnit", &WorldPanel::pixelsPerUnit)
        .Field("pivot", &WorldPanel::pivot)
        .Field("sortingOrder", &WorldPanel::sortingOrder);
}

}  // namespace engine::ui
