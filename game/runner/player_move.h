#pragma once
// A runner's motion: the legs spin each frame, the body is driven along +x each physics step at
// a speed set by the leg length, jammed legs slow it, the winner rushes on and the loser coasts.
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/flow/event_args.h"
#include "engine/physics/collision_listener.h"

namespace engine {
class Rigidbody;
}

namespace game {

class PlayerMove : public engine::Component, public engine::CollisionListener {
  public:
    float RushForce = 2500;
    float RotSpeed = 250;
    float MaxSpeed = 12;
    float RotMultiple = 1;
    float SpeedMultiple = 1;
    bool Rushing = false;
    bool IsAcc = false;
    // The winner's run-out: the world x at which the rush comes to rest (the level load sets it
    // from the lane's end, short of the rush piece's end wall), the braking towards it, and how
    // long the run-out may steer at most. Without a stop the rush is left to the physics.
    float RushStopX = std::numeric_limits<float>::infinity();
    float RushBrake = 60;
    float RunOutSeconds = 3;

    // The speed the legs give before the multipliers: 0.84 × leg length × spin in radians/s, capped.
    float LegSpeed() const;
    // The capsule height of the first leg point: the leg length.
    float LegLength() const;
    bool HasLegs() const;
    engine::Rigidbody* Body() const;

    void StartRush(bool isRush);
    // The winner is still on its way to the run-out's stop: not at rest, whatever its speed in
    // one step (a bump over a seam stops a body for a step).
    bool InRunOut() const { return runOut_ != RunOut::Off; }

    void MatchStart(int32_t id, const engine::EventArgs& args);
    void MatchEnd(int32_t id, const engine::EventArgs& args);
    void PlayerWin(int32_t id, const engine::EventArgs& args);
    void LoadScene(int32_t id, const engine::EventArgs& args);
    void StartSettle(int32_t id, const engine::EventArgs& args);

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;

  private:
    enum class RunOut { Off, Impulse, Steer };

    void SetKinematic(bool kinematic);
    void SteerRunOut(engine::Rigidbody& body);

    engine::SceneObject* legCenter = nullptr;
    std::vector<engine::Ref<engine::SceneObject>> legPoints;
    RunOut runOut_ = RunOut::Off;
    float rushSpeed_ = 0;    // along x, once the rush's impulse has landed
    float rushHeight_ = 0;   // world y the run-out glides at
    double runOutEnds_ = 0;  // game time
};

}  // namespace game
