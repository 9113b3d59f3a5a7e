#pragma once
// The whole game, headless: "GameMain" loaded as the start-up scene loads it, the commands
// registered by it, the real track, runners and scenes. Screens whose layouts are not in the
// package yet get empty stand-ins, so that the flow can show and hide them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/flow/event_bus.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_package.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/core/level_override.h"
#include "game/runner/player_view.h"
#include "game/screens/ui_manager.h"
#include "game/track/level_create.h"
#include "tests/game/support/game_fixture.h"
#include "tests/game/support/playing_clips.h"

namespace game::testing {

class FlowFixture : public GameFixture {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    FlowFixture() {
        world_.Resources().AddRoot(LEGRACE_GENERATED_DIR);  // the sounds
        world_.Service<engine::EventBus>().SetSendObserver([this](int32_t id, const engine::EventArgs& args) {
            sends_.push_back({id, world_.Time().RealtimeSinceStartup(), args});
        });
    }

    // Starts the game on this level and runs it to the home screen of that level.
    void StartAt(int32_t level) {
        Boot(level);
        RunUntilLoaded();
    }
    // Starts the game on this level and runs it until the first level load is sent.
    void Boot(int32_t level) {
        world_.Service<LevelOverride>().level = level;
        UIManager::Instance();  // adds the package, so its missing screens can be stood in for
        StandIn("UIMain", {{"size", {1080, 1920}}});
        StandIn("UIGame", {{"size", {1080, 1920}}});
        StandIn("UIReward", {{"size", {1080, 1920}}});
        StandIn("HeadBar", {{"size", {300, 90}},
                            {"children", {{{"name", "n1"}, {"kind", "text"}, {"size", {300, 90}}}}}});
        ASSERT_TRUE(world_.LoadScene("GameMain"));
        ASSERT_TRUE(RunUntilSent(EventID::LoadScene, 5));
    }
    // From a LoadScene just sent: runs until the race scene is in and the home screen is up.
    void RunUntilLoaded() { RunSeconds(2.0); }
    // From a LoadScene just sent: runs until the race scene is in and the runners are made anew;
    // the real time then.
    double RunUntilRebuilt() {
        const engine::Ref<engine::SceneObject> before = Mgr().GetPlayer("Player1");
        for (int i = 0; i < 600; ++i) {
            RunFrames(1);
            engine::SceneObject* now = Mgr().GetPlayer("Player1");
            if (now && now != before.Get()) break;
        }
        return world_.Time().RealtimeSinceStartup();
    }

    // Runs frames until the event is sent (or the time is up); whether it was.
    bool RunUntilSent(EventID id, double seconds) {
        const size_t before = Count(id);
        for (double t = 0; t < seconds; t += kFrame) {
            RunFrames(1);
            if (Count(id) > before) return true;
        }
        return false;
    }

    size_t Count(EventID id) const {
        size_t n = 0;
        for (const auto& s : sends_)
            n += s.id == int32_t(id);
        return n;
    }
    // Real time of the last send of this event; negative when it was never sent.
    double LastSent(EventID id) const {
        for (auto it = sends_.rbegin(); it != sends_.rend(); ++it)
            if (it->id == int32_t(id)) return it->realTime;
        return -1;
    }
    const engine::EventArgs* LastArgs(EventID id) const {
        for (auto it = sends_.rbegin(); it != sends_.rend(); ++it)
            if (it->id == int32_t(id)) return &it->args;
        return nullptr;
    }

    // Frames as the app runs them: the queued pointer events first.
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            world_.Input().BeginFrame();
            world_.Tick(kFrame);
        }
    }
    void RunSeconds(double seconds) { RunFrames(int(seconds / kFrame + 0.5)); }

    GameMgr& Mgr() { return *GameMgr::Instance(); }
    engine::SceneObject* P1() { return Mgr().GetPlayer("Player1"); }
    engine::SceneObject* P2() { return Mgr().GetPlayer("Player2"); }
    static PlayerView* View(engine::SceneObject* r) { return r->GetComponent<PlayerView>(); }
    static engine::Rigidbody* Body(engine::SceneObject* r) { return r->GetComponent<engine::Rigidbody>(); }
    LevelCreate& Builder() { return *GameRoot()->GetComponent<LevelCreate>(); }
    engine::SceneObject* Lane(const char* name) {
        engine::SceneObject* level = Builder().LevelRoot();
        return level ? level->FindChild(name) : nullptr;
    }
    // The template names of a lane's pieces, in order.
    std::vector<std::string> Pieces(const char* lane) {
        std::vector<std::string> names;
        if (engine::SceneObject* l = Lane(lane))
            for (size_t i = 0; i < l->ChildCount(); ++i)
                if (!l->Child(i)->IsDestroyPending() && l->Child(i)->SourceTemplate())
                    names.push_back(l->Child(i)->SourceTemplate()->name);
        return names;
    }
    static size_t LegSegments(engine::SceneObject* runner) {
        size_t n = 0;
        for (engine::SceneObject* point : {View(runner)->RightPoint, View(runner)->LeftPoint})
            for (size_t i = 0; i < point->ChildCount(); ++i)
                n += !point->Child(i)->IsDestroyPending();
        return n;
    }

    // A stroke across most of the pad: legs near the speed cap.
    static engine::Points GoodStroke() { return {{0, 0, 5}, {3.5f, -3.5f, 5}, {7, 0, 5}}; }
    void Draw(const engine::Points& stroke) { SendArgs(EventID::SetLegs, stroke); }
    // The pointer goes down and comes up a frame later.
    void Tap() {
        world_.Input().QueuePointerDown({540, 1500});
        RunFrames(1);
        world_.Input().QueuePointerUp({540, 1500});
        RunFrames(1);
    }

    // The payout's coins in flight.
    size_t Coins() const {
        size_t n = 0;
        for (engine::SceneObject* root : world_.RootObjects())
            n += root->Name().starts_with("UIGold") && !root->IsDestroyPending();
        return n;
    }

    std::vector<std::string> PlayingClips() const { return PlayingClipsIn(world_); }

  private:
    void StandIn(const std::string& component, nlohmann::json layout) {
        engine::ui::UIPackage* package = engine::ui::UIPackage::GetByName(UIManager::UIPACKNAME);
        ASSERT_NE(package, nullptr);
        if (!package->ComponentData(component)) package->SetComponentData(component, std::move(layout));
    }

    struct SendRecord {
        int32_t id;
        double realTime;
        engine::EventArgs args;
    };
    std::vector<SendRecord> sends_;
};

}  // namespace game::testing
