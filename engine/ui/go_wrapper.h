#pragma once
// A holder that shows a 3D scene object inside a UI graph element (skin previews). The holder
// is a scene object of its own on the "UI" layer; the shown object becomes its child, so the
// object's local position is in the holder's space: one unit per design pixel, x to the
// right, y up from the element's top edge, z away from the viewer.
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine::ui {

class GoWrapper {
  public:
    GoWrapper();
    ~GoWrapper();
    GoWrapper(const GoWrapper&) = delete;
    GoWrapper& operator=(const GoWrapper&) = delete;

    // Shows this object (nullptr shows none). The object previously shown is let go, not
    // destroyed: its owner decides. copyMaterials asks the renderer to give the object
    // materials of its own so that UI lighting does not change the scene's.
    void SetWrapTarget(SceneObject* target, bool copyMaterials);
    SceneObject* WrapTarget() const { return target_.Get(); }
    bool CopiesMaterials() const { return copyMaterials_; }
    // The holder object, made on first use in the current world.
    SceneObject* Holder();

  private:
    Ref<SceneObject> holder_;
    Ref<SceneObject> target_;
    bool copyMaterials_ = false;
};

}  // namespace engine::ui
