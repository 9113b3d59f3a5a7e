#include "game/runner/player_view.h"

#include <string>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "engine/flow/tweens.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/runner/mesh_helper.h"
#include "game/runner/mesh_offset.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

void PlayerView::Awake() {
    // Room for the parts of long strokes, so that legs made in a race seldom grow these.
    constexpr size_t kParts = 64;
    spareParts.reserve(kParts);
    partsInUse.reserve(kParts);
    madeRight.reserve(kParts);
    madeLeft.reserve(kParts);
    Body = Owner()->FindDescendant("Body");
    LegCenter = Owner()->FindDescendant("LegCenter");
    RightPoint = Owner()->FindDescendant("RightPoint");
    LeftPoint = Owner()->FindDescendant("LeftPoint");
    if (!Body || !LegCenter || !RightPoint || !LeftPoint) {
        std::string missing;
        for (auto [name, part] : {std::pair{"Body", Body}, std::pair{"LegCenter", LegCenter},
                                  std::pair{"RightPoint", RightPoint}, std::pair{"LeftPoint", LeftPoint}})
            if (!part) missing += std::string(missing.empty() ? "" : ", ") + name;
        engine::Log::Error("runner " + Owner()->Name() + " lacks " + missing +
                           ": it gets no legs and no skin");
        // All or nothing: every operation checks the rig once instead of each part it touches.
        Body = LegCenter = RightPoint = LeftPoint = nullptr;
        return;
    }
    engine::Transform& right = RightPoint->GetTransform();
    engine::Transform& left = LeftPoint->GetTransform();
    right.SetLocalPosition({right.LocalPosition().x, right.LocalPosition().y, 0.5f + LegWidth * 0.5f});
    left.SetLocalPosition({left.LocalPosition().x, left.LocalPosition().y, -(LegWidth * 0.5f) - 0.5f});
    legTemplate = GetWorld().Resources().LoadTemplate("Leg");
}

void PlayerView::OnEnable() {
    Subscribe(EventID::MatchEnd, this, &PlayerView::MatchEnd);
    Subscribe(EventID::PlayerWin, this, &PlayerView::PlayerWin);
    Subscribe(EventID::LoadScene, this, &PlayerView::LoadScene);
    Subscribe(EventID::CurSkinChange, this, &PlayerView::CurSkinChange);
}

void PlayerView::OnDisable() {
    Unsubscribe(EventID::MatchEnd, this, &PlayerView::MatchEnd);
    Unsubscribe(EventID::PlayerWin, this, &PlayerView::PlayerWin);
    Unsubscribe(EventID::LoadScene, this, &PlayerView::LoadScene);
    Unsubscribe(EventID::CurSkinChange, this, &PlayerView::CurSkinChange);
}

bool PlayerView::IsHuman() const {
    GameMgr* mgr = engine::ExistingSingleton<GameMgr>(GetWorld());
    return mgr && mgr->GetPlayer(rules::kHuman) == Owner();
}

void PlayerView::Wear(const std::string& skinName) {
    if (SceneObject* skin = GetWorld().Instantiate(skinName)) SetBody(skin);
}

void PlayerView::CurSkinChange(int32_t, const engine::EventArgs&) {
    if (!IsHuman()) return;
    const auto& data = GameMgr::Instance()->GetPlayerData();
    if (data.UseSkinName()) Wear(*data.UseSkinName());
}

void PlayerView::Update() {
    // The developer skin cycle (key A) dresses the human runner only.
    if (!GetWorld().Input().KeyDown(engine::Key::A) || !IsHuman()) return;
    if (auto skin = GameMgr::Instance()->NextDevCycleSkin()) Wear(*skin);
}

void PlayerView::RemoveChildren(SceneObject* object) {
    if (!object) return;
    for (size_t i = 0; i < object->ChildCount();) {
        SceneObject* child = object->Child(i);
        if (Keep(child)) {
            Taken& taken = object == RightPoint ? takenRight : takenLeft;
            const long frame = GetWorld().Time().FrameCount();
            if (taken.frame != frame) taken = {frame, 0};
            ++taken.count;
            continue;  // no longer a child: the next one is at i now
        }
        object->GetWorld().Destroy(child);
        ++i;
    }
}

size_t PlayerView::TakenThisFrame(const SceneObject* point) const {
    const Taken& taken = point == RightPoint ? takenRight : takenLeft;
    return taken.frame == GetWorld().Time().FrameCount() ? taken.count : 0;
}

bool PlayerView::Keep(SceneObject* part) {
    if (!part || part->IsDestroyPending()) return false;
    for (size_t i = 0; i < partsInUse.size(); ++i) {
        if (partsInUse[i].object.Get() != part) continue;
        spareParts.push_back(partsInUse[i]);
        partsInUse[i] = partsInUse.back();
        partsInUse.pop_back();
        part->SetActive(false);
        part->SetParent(nullptr, false);
        return true;
    }
    return false;
}

SceneObject* PlayerView::Reuse(int source, SceneObject* madeFrom) {
    for (size_t i = 0; i < spareParts.size();) {
        SceneObject* o = spareParts[i].object.Get();
        const bool stale =
            !o || o->IsDestroyPending() ||
            (source == kFoot && spareParts[i].source == kFoot && spareParts[i].madeFrom.Get() != madeFrom);
        if (stale) {
            // Gone with its scene, or a foot of another skin.
            if (o) GetWorld().Destroy(o);
            spareParts[i] = spareParts.back();
            spareParts.pop_back();
            continue;
        }
        if (spareParts[i].source != source || spareParts[i].madeFrom.Get() != madeFrom) {
            ++i;
            continue;
        }
        const Part part = spareParts[i];
        spareParts[i] = spareParts.back();
        spareParts.pop_back();
        engine::Transform& t = o->GetTransform();
        t.SetLocalPosition(part.position);
        t.SetLocalRotation(part.rotation);
        t.SetLocalScale(part.scale);
        o->SetLayer(part.layer);
        o->SetActive(part.active);
        partsInUse.push_back(part);
        return o;
    }
    return nullptr;
}

PlayerView::Part PlayerView::AsMade(SceneObject* part, int source, SceneObject* madeFrom) {
    const engine::Transform& t = part->GetTransform();
    return {part,           source,
            madeFrom,       t.LocalPosition(),
            t.LocalScale(), t.LocalRotation(),
            part->Layer(),  part->ActiveSelf()};
}

SceneObject* PlayerView::Made(SceneObject* part, int source, SceneObject* madeFrom) {
    if (!part) return nullptr;
    partsInUse.push_back(AsMade(part, source, madeFrom));
    return part;
}

void PlayerView::PrepareParts(int group) {
    const std::shared_ptr<const engine::Template>& t = legGroups[size_t(group - 1)];
    if (!t) return;
    const auto children = t->data.find("children");
    if (children == t->data.end() || !children->is_array()) return;
    for (size_t i = 0; i < children->size(); ++i) {
        for (int leg = 0; leg < 2; ++leg) {
            SceneObject* part = GetWorld().InstantiateNode(t, (*children)[i]);
            if (!part) continue;
            spareParts.push_back(AsMade(part, GroupSource(group, i), nullptr));
            part->SetActive(false);
        }
    }
}

// Drops the depth and, for the left leg, turns the point half a circle about z: (2, 1, 5) becomes
// (2, 1, 0) or (-2, -1, 0).
Vec3 PlayerView::ToLocalSpace(const Vec3& pos, bool isInverse) {
    return isInverse ? Vec3(-pos.x, -pos.y, 0) : Vec3(pos.x, pos.y, 0);
}

bool PlayerView::SetAllLegs(const engine::Template& leg, const engine::Points& positions,
                            SceneObject* legPoint, bool isInverse) {
    const size_t n = positions.size();
    if (n < 2 || !legPoint) return false;
    RemoveChildren(legPoint);
    engine::World& world = GetWorld();
    const int playerLayer = std::max(0, world.Layers().IndexOf("Player"));
    std::vector<SceneObject*>& segments = legPoint == RightPoint ? madeRight : madeLeft;
    segments.clear();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 a = ToLocalSpace(positions[i] - positions[0], isInverse) * scale;
        const Vec3 b = ToLocalSpace(positions[i + 1] - positions[0], isInverse) * scale;
        const float length = glm::distance(a, b);
        const Vec3 middle = (a + b) * 0.5f;
        // Turned and scaled by the leg point, as the segment will be once attached.
        const Vec3 along = Vec3(legPoint->GetTransform().LocalToWorld() * glm::vec4(b - a, 0.f));

        SceneObject* segment = Reuse(kStrokeSegment, nullptr);
        if (!segment) segment = Made(world.Instantiate(leg), kStrokeSegment, nullptr);
        if (!segment) return true;
        // Sized before it has a parent: its world size is exactly this, whatever the hub's scale.
        segment->GetTransform().SetLocalScale({LegWidth, LegWidth, 1.3f * length});
        segment->SetParent(legPoint, true);
        segment->GetTransform().SetLocalPosition(middle);
        segment->GetTransform().SetRotation(engine::LookRotation(along, Vec3(0, 1, 0)));
        segment->SetLayer(playerLayer);
        segments.push_back(segment);
    }
    MeshHelper::CaculateBounds(legPoint, segments);
    return true;
}

void PlayerView::SetFoot() {
    if (!Body || Body->ChildCount() == 0) return;
    SceneObject* model = Body->Child(0);
    if (model->ChildCount() < 2) return;
    SceneObject* footModel = model->Child(1);
    for (SceneObject* point : {RightPoint, LeftPoint}) {
        if (point->ChildCount() == 0 || point->ChildCount() + TakenThisFrame(point) < 2) continue;
        SceneObject* last = point->Child(point->ChildCount() - 1);
        const engine::Transform& lt = last->GetTransform();
        SceneObject* foot = Reuse(kFoot, footModel);
        if (foot) {
            // As a copy of the model made now would be: where the model is, as it turns and
            // is scaled there.
            const engine::Transform& model = footModel->GetTransform();
            foot->SetLayer(footModel->Layer());
            foot->SetActive(footModel->ActiveSelf());
            foot->GetTransform().SetPosition(model.Position());
            foot->GetTransform().SetRotation(model.Rotation());
            foot->GetTransform().SetLocalScale(model.LossyScale());
        } else {
            foot = Made(GetWorld().Clone(*footModel), kFoot, footModel);
        }
        if (!foot) continue;
        foot->SetActive(true);
        foot->GetTransform().SetRotation(engine::LookRotation(-lt.Up(), -lt.Forward()));
        foot->GetTransform().SetPosition(lt.Position() + lt.Forward() * lt.LocalScale().z * 0.5f);
        foot->SetParent(point, true);
    }
}

// Rebuilding needs scale 1: a segment attached with its world size to a hub at 0.5 would be twice
// too big once the hub reached 1.
void PlayerView::StopHubTween() {
    hubTween.Kill();
    if (LegCenter) LegCenter->GetTransform().SetLocalScale(Vec3(1.f));
}

void PlayerView::Grow() {
    hubTween.Kill();
    // The tween goes with this view, and the hub with the runner: `this` is all the callbacks
    // need, which keeps them in the functions' own storage (legs grow every few seconds).
    hubTween = GetWorld()
                   .Service<engine::Tweens>()
                   .Vector3(Vec3(0.3f), Vec3(1.f), 0.35)
                   .SetEase(engine::Ease::Linear)
                   .SetOwner(engine::Ref<engine::Trackable>(this))
                   .OnUpdate([this](const Vec3& v) { LegCenter->GetTransform().SetLocalScale(v); })
                   .OnComplete([this] { LegCenter->GetTransform().SetLocalScale(Vec3(1.f)); });
}

void PlayerView::SetLegs(const engine::Points* positions) {
    if (!LegCenter) return;
    StopHubTween();
    bool rebuilt = false;
    if (positions && legTemplate) {
        rebuilt = SetAllLegs(*legTemplate, *positions, RightPoint, false);
        rebuilt = SetAllLegs(*legTemplate, *positions, LeftPoint, true) || rebuilt;
    }
    RightPoint->Parent()->GetTransform().SetRotation(engine::kIdentityRotation);
    // A tap keeps the legs, and the feet they have: a new foot only on new legs.
    if (rebuilt) SetFoot();
    LeftPoint->Parent()->GetTransform().SetLocalScale(Vec3(0.3f));
    Grow();
}

void PlayerView::SetRamdomLeg() {
    if (!LegCenter) return;
    StopHubTween();
    RemoveChildren(RightPoint);
    RemoveChildren(LeftPoint);
    engine::World& world = GetWorld();
    if (!legGroupsRead) {
        legGroupsRead = true;
        for (int k = 1; k <= kLegGroups; ++k) {
            legGroups[size_t(k - 1)] = world.Resources().LoadTemplate("Leg" + std::to_string(k));
            PrepareParts(k);
        }
    }
    const int k = world.Random().Range(1, kLegGroups + 1);
    const std::shared_ptr<const engine::Template>& group = legGroups[size_t(k - 1)];
    if (!group) return;
    std::vector<SceneObject*>& rights = madeRight;
    std::vector<SceneObject*>& lefts = madeLeft;
    rights.clear();
    lefts.clear();
    if (auto children = group->data.find("children"); children != group->data.end() && children->is_array()) {
        for (size_t i = 0; i < children->size(); ++i) {
            const nlohmann::json& node = (*children)[i];
            const int source = GroupSource(k, i);
            SceneObject* r = Reuse(source, nullptr);
            if (!r) r = Made(world.InstantiateNode(group, node), source, nullptr);
            SceneObject* l = Reuse(source, nullptr);
            if (!l) l = Made(world.InstantiateNode(group, node), source, nullptr);
            if (!r || !l) continue;
            // Both start as copies of the group's child: its local pose is still theirs.
            const Vec3 position = r->GetTransform().LocalPosition();
            const engine::Quat rotation = r->GetTransform().LocalRotation();
            const Vec3 euler = engine::QuatToEuler(rotation);
            r->SetParent(RightPoint, true);
            r->GetTransform().SetLocalPosition(position);
            r->GetTransform().SetLocalRotation(rotation);
            l->SetParent(LeftPoint, true);
            l->GetTransform().SetLocalPosition({-position.x, -position.y, 0});
            l->GetTransform().SetLocalEulerAngles({-euler.x, -euler.y, 0});
            rights.push_back(r);
            lefts.push_back(l);
            for (SceneObject* s : {r, l}) {
                s->GetTransform().SetLocalScale({LegWidth, LegWidth, s->GetTransform().LocalScale().z});
            }
        }
    }
    MeshHelper::CaculateBounds(RightPoint, rights);
    MeshHelper::CaculateBounds(LeftPoint, lefts);
    Grow();
    LegCenter->GetTransform().SetRotation(engine::kIdentityRotation);
    SetFoot();
}

void PlayerView::SetBody(SceneObject* body) {
    if (!body) return;
    if (!Body) {
        GetWorld().Destroy(body);  // ours to own, and nowhere to wear it
        return;
    }
    RemoveChildren(Body);
    body->SetParent(Body, true);
    body->GetTransform().SetLocalPosition(Vec3(0.f));
    if (body->ChildCount() >= 2) body->Child(1)->SetActive(false);
    const engine::Bounds box = MeshHelper::GetBounds(body);
    if (auto* offset = body->GetComponent<MeshOffset>()) {
        body->GetTransform().SetLocalScale(Vec3(offset->Size));
    } else if (box.Size().z > 0) {
        body->GetTransform().SetLocalScale(body->GetTransform().LocalScale() * (1.1f / box.Size().z));
    }
}

void PlayerView::ClearBody() {
    RemoveChildren(Body);
}

void PlayerView::ClearLeg() {
    RemoveChildren(RightPoint);
    RemoveChildren(LeftPoint);
}

void PlayerView::SetWindEffect(bool show) {
    if (SceneObject* wind = Owner()->FindChild("Wind")) wind->SetActive(show);
}

void PlayerView::MatchEnd(int32_t, const engine::EventArgs& args) {
    if (args.Object(0) != Owner() || !LegCenter) return;
    engine::Ref<SceneObject> hub = LegCenter;
    hubTween.Kill();
    hubTween = GetWorld()
                   .Service<engine::Tweens>()
                   .Vector3(Vec3(1.f), Vec3(0.3f), 0.5)
                   .OnUpdate([hub](const Vec3& v) {
                       if (hub) hub->GetTransform().SetLocalScale(v);
                   })
                   .OnComplete([hub] {
                       if (!hub) return;
                       // Back to full scale while hidden, so the hub does not reappear at 0.3 when
                       // LoadScene activates it.
                       hub->GetTransform().SetLocalScale(Vec3(1.f));
                       hub->SetActive(false);
                   });
}

void PlayerView::PlayerWin(int32_t, const engine::EventArgs& args) {
    if (args.Object(0) == Owner()) SetWindEffect(true);
}

void PlayerView::LoadScene(int32_t, const engine::EventArgs&) {
    if (LegCenter) LegCenter->SetActive(true);
    SetWindEffect(false);
}

}  // namespace game
