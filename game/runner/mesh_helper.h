#pragma once
// Measuring models: the bounds of a hierarchy in its own frame, and fitting a leg's capsule
// around its segments.
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/render/mesh.h"

namespace game {

class MeshHelper {
  public:
    // Fits the capsule collider of `parent` (adding one if missing) around the renderers on the
    // objects of `trans`: along parent's X, as long as their X extent, half their Y extent thick.
    static void CaculateBounds(engine::SceneObject* parent, const std::vector<engine::SceneObject*>& trans);
    // The box around every active renderer in parent's hierarchy, in parent's own frame.
    static engine::Bounds GetBounds(engine::SceneObject* parent);
};

}  // namespace game
