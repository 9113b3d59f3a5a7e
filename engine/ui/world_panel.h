#pragma once
// A UI component shown on a scene object in the 3D view, facing the camera: name plates and
// board labels. The component is built when the scene component wakes, so whoever
// instantiates the template can set its texts at once.
//
// Placement: the panel's pivot sits at the object's world position; one design pixel spans
// 1 / pixelsPerUnit world units times the object's world scale; the panel's plane is turned
// like the camera, so it reads upright and square-on.
#include <memory>
#include <string>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/world_service.h"
#include "engine/ui/g_component.h"

namespace engine {
class ComponentRegistry;
}

namespace engine::ui {

struct PanelPlacement {
    Vec3 origin{0.f};  // world position of the panel's top left
    Vec3 right{0.f};   // world step of one design pixel to the right
    Vec3 down{0.f};    // world step of one design pixel down
};

class WorldPanel : public Component {
  public:
    std::string packageName;
    std::string componentName;
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 1.f};
    int sortingOrder = 0;

    // The panel's component, or nullptr when it could not be built.
    GComponent* UI() const { return ui_.get(); }
    PanelPlacement Place(const Quat& cameraRotation) const;
    // The component's drawing in its own space (design pixels from its top left); a renderer
    // maps it into the world through Place.
    void BuildDrawList(DrawList& list) const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    std::shared_ptr<GComponent> ui_;
};

// The enabled panels of a world, in the order they came alive, so that a frame draws them
// without walking the scene.
struct LiveWorldPanels final : WorldService {
    std::vector<WorldPanel*> panels;
};

// The toolkit's scene components, by the names templates use ("WorldPanel").
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace engine::ui
