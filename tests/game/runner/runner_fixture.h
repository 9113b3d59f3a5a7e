#pragma once
// The real runner template on a small test track: flat ground, a 0.5-unit step up, then a
// 1-unit gap, then ground again.
#include <initializer_list>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"
#include "tests/game/support/game_fixture.h"
#include "tests/support/physics_sync_check.h"

namespace game::testing {

struct TrackBox {
    float fromX, toX, topY;
};

class RunnerFixture : public GameFixture {
  protected:
    static constexpr float kStepX = 14.f;
    static constexpr float kGapFrom = 26.f, kGapTo = 27.f;

    RunnerFixture() {
        GameMgr::Instance()->InitData();
        legrace::testing::CheckPhysicsSyncs(world_.Service<engine::Physics>());
    }

    void BuildTrack(float z = 0) {
        BuildBoxes({TrackBox{-6, kStepX, 0}, TrackBox{kStepX, kGapFrom, 0.5f}, TrackBox{kGapTo, 120, 0.5f}},
                   z);
    }
    // Ground boxes reaching 2 units below their top.
    void BuildBoxes(std::initializer_list<TrackBox> boxes, float z = 0) {
        for (const TrackBox& b : boxes) {
            engine::SceneObject* box = world_.CreateObject("Ground");
            box->GetTransform().SetPosition({(b.fromX + b.toX) * 0.5f, b.topY - 1.f, z});
            box->AddComponent<engine::BoxCollider>()->SetSize({b.toX - b.fromX, 2.f, 4.f});
        }
    }

    engine::SceneObject* MakeRunner(const std::string& name, engine::Vec3 at = {0, 1.5f, 0}) {
        engine::SceneObject* runner = world_.Instantiate("PlayerView");
        EXPECT_NE(runner, nullptr);
        runner->SetName(name);
        runner->GetTransform().SetPosition(at);
        // As at a level load: the race gravity, no rush.
        SendArgs(EventID::LoadScene, true);
        return runner;
    }

    static PlayerView* View(engine::SceneObject* r) { return r->GetComponent<PlayerView>(); }
    static PlayerMove* Move(engine::SceneObject* r) { return r->GetComponent<PlayerMove>(); }
    static engine::Rigidbody* Body(engine::SceneObject* r) { return r->GetComponent<engine::Rigidbody>(); }

    // A horizontal stroke of this length in stroke units, drawn left to right.
    static engine::Points Stroke(float length) { return {{2, 3, 5}, {2 + length, 3, 5}}; }
};

}  // namespace game::testing
