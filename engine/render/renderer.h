#pragma once
// Base of everything a camera draws in the scene: it has world bounds and adds its draws to
// each view whose camera draws its object's layer.
#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

struct ViewContext;
struct ViewFrame;

class Renderer : public Component {
  public:
    int sortingOrder = 0;  // among blended draws, higher draws later

    virtual Bounds WorldBounds() const = 0;
    virtual void Collect(const ViewContext& context, ViewFrame& frame) const = 0;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
