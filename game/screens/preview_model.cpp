/*
 * Builds a turning display model from a skin template and swaps it into a holder. The size is
 * settled in two steps: first a base scale, from the skin's MeshOffset or from its measured depth,
 * then a fixed enlargement once the model is in the holder.
 */
#include "game/screens/preview_model.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/elements/rotate.h"
#include "game/runner/mesh_helper.h"
#include "game/runner/mesh_offset.h"

namespace game {

using engine::SceneObject;

SceneObject* PreviewModel(engine::ui::GoWrapper& holder, const std::string& skinName,
                          const engine::Vec3& position, bool copyMaterials) {
    engine::World& world = engine::World::Current();
    SceneObject* model = world.Instantiate(skinName);
    // Checked before the holder is touched, so a failed load leaves the current model on show.
    if (!model) {
        engine::Log::Error("PreviewModel: no skin template " + skinName);
        return nullptr;
    }
    // A skin's second child is the foot the runner copies onto its legs; alone it floats.
    if (model->ChildCount() > 1) model->Child(1)->SetActive(false);
    if (!model->GetComponent<Rotate>()) model->AddComponent<Rotate>();

    engine::Transform& t = model->GetTransform();
    if (const auto* offset = model->GetComponent<MeshOffset>()) {
        t.SetLocalScale(engine::Vec3(offset->Size));
    } else {
        const engine::Bounds bounds = MeshHelper::GetBounds(model);
        const float depth = bounds.Size().z;
        // Brings the depth to 1.1: a depth of 2.2 at scale 1 gives scale 0.5, and 90 after the
        // enlargement below. A nearly flat model keeps its scale, which avoids dividing by almost
        // zero.
        if (depth > 1e-6f) t.SetLocalScale(t.LocalScale() * (1.1f / depth));
    }

    if (SceneObject* previous = holder.WrapTarget()) world.Destroy(previous);
    holder.SetWrapTarget(model, copyMaterials);
    t.SetLocalScale(t.LocalScale() * 180.f);
    t.SetLocalPosition(position);
    return model;
}

}  // namespace game
