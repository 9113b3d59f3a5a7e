#include "game/runner/player_move.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/flow/tweens.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/rules.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

namespace {

// Units per second at most by which the run-out brings the runner back to its gliding height.
constexpr float kRunOutClimb = 10.f;

}  // namespace

void PlayerMove::Awake() {
    legCenter = Owner()->FindDescendant("LegCenter");
    // These handlers must work while the component is disabled: MatchStart is what enables it.
    Subscribe(EventID::MatchStart, this, &PlayerMove::MatchStart);
    Subscribe(EventID::MatchEnd, this, &PlayerMove::MatchEnd);
    Subscribe(EventID::PlayerWin, this, &PlayerMove::PlayerWin);
    Subscribe(EventID::LoadScene, this, &PlayerMove::LoadScene);
    Subscribe(EventID::StartSettle, this, &PlayerMove::StartSettle);
    // A component that starts disabled has had no OnEnable or OnDisable to set the body, so it is
    // made kinematic here and waits for MatchStart.
    if (!Enabled()) SetKinematic(true);
}

void PlayerMove::OnDestroy() {
    Unsubscribe(EventID::MatchStart, this, &PlayerMove::MatchStart);
    Unsubscribe(EventID::MatchEnd, this, &PlayerMove::MatchEnd);
    Unsubscribe(EventID::PlayerWin, this, &PlayerMove::PlayerWin);
    Unsubscribe(EventID::LoadScene, this, &PlayerMove::LoadScene);
    Unsubscribe(EventID::StartSettle, this, &PlayerMove::StartSettle);
}

void PlayerMove::OnEnable() {
    SetKinematic(false);
}
void PlayerMove::OnDisable() {
    SetKinematic(true);
}

engine::Rigidbody* PlayerMove::Body() const {
    return Owner()->GetComponent<engine::Rigidbody>();
}

void PlayerMove::SetKinematic(bool kinematic) {
    if (engine::Rigidbody* body = Body()) body->SetKinematic(kinematic);
}

bool PlayerMove::HasLegs() const {
    return legCenter && legCenter->ChildCount() > 0 && legCenter->Child(0)->ChildCount() > 0;
}

float PlayerMove::LegLength() const {
    if (!legCenter || legCenter->ChildCount() == 0) return 0;
    auto* capsule = legCenter->Child(0)->GetComponent<engine::CapsuleCollider>();
    return capsule ? capsule->Height() : 0;
}

// With RotSpeed 250 a leg of length 2 gives 2 × 8.727 × 0.42, about 7.33; length 4 would give
// 14.66 and is capped at the default MaxSpeed of 12.
float PlayerMove::LegSpeed() const {
    // In this order, in single precision, as the runners have always been tuned.
    float v = LegLength() * ((RotSpeed + RotSpeed) * 0.017453292f) * 0.42f;
    return std::min(v, MaxSpeed);
}

void PlayerMove::Update() {
    SendArgs(EventID::PlayerPosChange, Owner());
    if (Rushing || !HasLegs()) return;
    // Negative about +Z turns the top of the wheel towards +x, the way the race runs.
    legCenter->GetTransform().Rotate(Vec3(0, 0, 1),
                                     -(RotSpeed * RotMultiple * GetWorld().Time().DeltaTime()));
}

void PlayerMove::FixedUpdate() {
    if (Rushing) {
        if (engine::Rigidbody* body = Body(); body && runOut_ != RunOut::Off) SteerRunOut(*body);
        return;
    }
    if (!HasLegs()) return;
    engine::Rigidbody* body = Body();
    if (!body) return;
    const float vx = SpeedMultiple * (RotMultiple * LegSpeed());
    body->SetVelocity({vx, body->Velocity().y, 0});
}

void PlayerMove::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.contacts.empty() || !collision.contacts[0].thisCollider) return;
    SceneObject* own = collision.contacts[0].thisCollider->Owner();
    if (own->Name().find("Point") == std::string::npos) return;
    if (std::find(legPoints.begin(), legPoints.end(), engine::Ref<SceneObject>(own)) == legPoints.end())
        legPoints.emplace_back(own);
    // Two different leg points in contact count as a jam: a leg speed of 7.33 drops to 0.733.
    // IsAcc exempts the runner.
    if (legPoints.size() >= 2 && !IsAcc) RotMultiple = 0.1f;
}

void PlayerMove::OnCollisionExit(const engine::Collision&) {
    legPoints.clear();
    if (!IsAcc) RotMultiple = 1;
}

// The rush goes on at the speed its impulse gave, never higher than it came in, and brakes to
// rest at RushStopX, each step setting the speed outright as the drive does in the race. Left to
// the physics, a body at rush speed stops dead on a catch of a leg, or a leg dragged over the
// floor throws it high over the rush boards (no bonus) and over the end wall, off the track.
void PlayerMove::SteerRunOut(engine::Rigidbody& body) {
    const float step = GetWorld().Time().FixedDeltaTime();
    const Vec3 at = Owner()->GetTransform().Position();
    if (runOut_ == RunOut::Impulse) {
        runOut_ = RunOut::Steer;  // the impulse lands in this step
        rushHeight_ = at.y;
        return;
    }
    const Vec3 v = body.Velocity();
    const float left = RushStopX - at.x;
    if (left <= 0.01f || GetWorld().Time().Time() >= runOutEnds_ || step <= 0) {
        body.SetVelocity({0, std::min(v.y, 0.f), 0});
        runOut_ = RunOut::Off;
        return;
    }
    // As fast as the rush goes, slow enough to stop in what is left, and no step past the stop.
    const float vx = std::min({rushSpeed_, std::sqrt(2 * RushBrake * left), left / step});
    // Never higher than it came in: it may fall to the floor, but a leg dragged over it throws
    // it no higher, and the contacts lift it back at most that far.
    const float rise = std::min(std::max(rushHeight_ - at.y, 0.f) * 0.5f / step, kRunOutClimb);
    body.SetVelocity({std::max(vx, 0.f), std::min(v.y, rise), 0});
}

void PlayerMove::StartRush(bool isRush) {
    Rushing = isRush;
    runOut_ = RunOut::Off;
    engine::Physics& physics = GetWorld().Service<engine::Physics>();
    if (isRush) {
        physics.SetGravity({0, -8, 0});
        const int k = GetWorld().Random().Range(0, 200);
        if (engine::Rigidbody* body = Body()) {
            const Vec3 impulse{RushForce + float(k), 0, 0};
            body->AddForce(impulse, engine::ForceMode::Impulse);
            if (std::isfinite(RushStopX) && !body->IsKinematic() && body->Mass() > 0) {
                rushSpeed_ = body->Velocity().x + impulse.x / body->Mass();
                runOutEnds_ = GetWorld().Time().Time() + RunOutSeconds;
                runOut_ = RunOut::Impulse;
            }
        }
    } else {
        physics.SetGravity({0, -30, 0});
    }
}

void PlayerMove::MatchStart(int32_t, const engine::EventArgs&) {
    GameMgr* mgr = GameMgr::Instance();
    if (mgr->HasPlayerData() && mgr->IsGoldLevel() && Owner()->Name() == rules::kComputer) return;
    SetEnabled(true);
}

void PlayerMove::MatchEnd(int32_t, const engine::EventArgs& args) {
    SceneObject* runner = args.Object(0);
    SceneObject* winner = GameMgr::Instance()->WinPlayer();
    // Only the loser coasts, so the winner must be recorded before this event arrives.
    if (runner != Owner() || !winner || winner == runner) return;
    // The tween can outlive the component, so it holds a Ref and tests it.
    engine::Ref<PlayerMove> self = this;
    GetWorld().Service<engine::Tweens>().Float(1.f, 0.f, 0.5).OnUpdate([self](float v) {
        if (self) self->SpeedMultiple = v;
    });
}

void PlayerMove::PlayerWin(int32_t, const engine::EventArgs& args) {
    if (args.Object(0) == Owner()) StartRush(true);
}

// Undoes what the last race left behind: the gravity, Rushing, and a SpeedMultiple that the
// loser's tween took to 0.
void PlayerMove::LoadScene(int32_t, const engine::EventArgs&) {
    engine::Log::Info("Start");
    StartRush(false);
    SpeedMultiple = 1;
}

void PlayerMove::StartSettle(int32_t, const engine::EventArgs&) {
    SetEnabled(false);
}

}  // namespace game
