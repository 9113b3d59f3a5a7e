#include "game/runner/mesh_helper.h"

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"

namespace game {
namespace {

// Measures with parent moved to the origin, unturned and unscaled, so world bounds read as
// bounds in parent's own frame; puts it back afterwards.
class AtOrigin {
  public:
    explicit AtOrigin(engine::SceneObject* object) : t_(object->GetTransform()) {
        position_ = t_.Position();
        rotation_ = t_.Rotation();
        scale_ = t_.LocalScale();
        t_.SetPosition(engine::Vec3(0.f));
        t_.SetRotation(engine::kIdentityRotation);
        t_.SetLocalScale(engine::Vec3(1.f));
    }
    // Runs on each return path of the callers, so an early exit restores the pose too.
    ~AtOrigin() {
        t_.SetPosition(position_);
        t_.SetRotation(rotation_);
        t_.SetLocalScale(scale_);
    }

  private:
    engine::Transform& t_;
    engine::Vec3 position_, scale_;
    engine::Quat rotation_;
};

// A box centred on the mean of the boxes' centres, grown to hold each of them.
engine::Bounds Enclose(const std::vector<engine::Bounds>& boxes) {
    if (boxes.empty()) return {};
    engine::Vec3 centre(0.f);
    for (const auto& b : boxes)
        centre += b.Center();
    centre /= float(boxes.size());
    // The mean lies within the span of the boxes, so it is only a seed: x ranges 0 to 1 and 2 to 6
    // start at 2.25 and end as 0 to 6.
    engine::Bounds box = engine::Bounds::FromMinMax(centre, centre);
    for (const auto& b : boxes)
        box.Encapsulate(b);
    return box;
}

}  // namespace

void MeshHelper::CaculateBounds(engine::SceneObject* parent, const std::vector<engine::SceneObject*>& trans) {
    if (!parent) return;
    AtOrigin measuring(parent);
    // Kept from one call to the next: new legs are measured in the frames of a race.
    static thread_local std::vector<engine::Bounds> boxes;
    boxes.clear();
    for (engine::SceneObject* o : trans)
        if (auto* r = o ? o->GetComponent<engine::Renderer>() : nullptr) boxes.push_back(r->WorldBounds());
    if (boxes.empty()) return;
    const engine::Bounds box = Enclose(boxes);

    auto* capsule = parent->GetComponent<engine::CapsuleCollider>();
    if (!capsule) capsule = parent->AddComponent<engine::CapsuleCollider>();
    capsule->SetCenter(box.Center() - parent->GetTransform().Position());
    capsule->SetRadius(box.Size().y * 0.5f);
    capsule->SetHeight(box.Size().x);
    capsule->SetDirection(0);
}

engine::Bounds MeshHelper::GetBounds(engine::SceneObject* parent) {
    if (!parent) return {};
    AtOrigin measuring(parent);
    std::vector<engine::Bounds> boxes;
    for (auto* r : parent->GetComponentsInChildren<engine::Renderer>())
        if (r->Enabled()) boxes.push_back(r->WorldBounds());
    return Enclose(boxes);
}

}  // namespace game
