#include <limits>
#include <memory>
#include <optional>

#include "engine/app/first_frames.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/flow/sequences.h"
#include "engine/flow/timers.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/core/rules.h"
#include "game/flow/commands/commands.h"
#include "game/flow/commands/flow_support.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/bg_ctrl.h"
#include "game/presentation/camera_follow.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/track/level_create.h"

namespace game {

namespace {

using engine::SceneObject;

constexpr double kEmptyLanesAfter = 0.5;  // s of real time, while the bar starts to fill
constexpr double kBarFillTime = 1.5;
constexpr double kGoldAfterLoad = 2.0;
constexpr float kGoldSpacing = 2.f;
constexpr size_t kSoundsAtOnce = 6;
// The winner's run-out comes to rest this far short of the track's end: past the last rush
// board, with room before the end wall for legs that point ahead.
constexpr float kRunOutShortOfEnd = 6.f;

void SetRunOut(SceneObject* runner, const LevelCreate& builder, const char* lane) {
    auto* move = runner ? runner->GetComponent<PlayerMove>() : nullptr;
    if (!move) return;
    const std::optional<engine::Vec3> end = builder.GetTrackEnd(lane);
    move->RushStopX = end ? end->x - kRunOutShortOfEnd : std::numeric_limits<float>::infinity();
}

// The builder stays, only the pieces under its two lanes go. Counting upwards relies on Destroy
// leaving the child list unchanged during the loop; if children left it at once, every second one
// would be skipped.
void EmptyLanes(LevelCreate& builder) {
    SceneObject* level = builder.LevelRoot();
    if (!level) return;
    for (const char* lane : {flow::kHuman, flow::kComputer})
        if (SceneObject* pieces = level->FindChild(lane))
            for (size_t i = 0; i < pieces->ChildCount(); ++i)
                pieces->GetWorld().Destroy(pieces->Child(i));
}

// The runners and lanes of the level, once "Map" has replaced the scene.
void BuildLevel(const engine::TweenHandle& bar, const std::shared_ptr<engine::SceneLoad>& load) {
    GameMgr* mgr = GameMgr::Instance();
    engine::World& world = mgr->GetWorld();
    SceneObject* human = flow::CreateRunner(flow::kHuman);
    SceneObject* computer = flow::CreateRunner(flow::kComputer);
    if (!human || !computer) {
        world.Fail("cannot race without both runners: the game stops");
        return;
    }
    for (SceneObject* runner : {human, computer})
        if (PlayerView* view = flow::ViewOf(runner)) view->ClearLeg();
    for (SceneObject* runner : {human, computer})
        if (PlayerView* view = flow::ViewOf(runner)) view->ClearBody();
    flow::SetIdle(human, true);

    LevelCreate* builder = flow::Builder();
    if (!builder) return;
    builder->CreateLevel(flow::kHuman, rules::kHumanLaneZ);
    // Which pieces a race ran on, for bug reports and for tests that replay a level.
    engine::Log::Info("level " + std::to_string(mgr->GetPlayerData().Level()) + ": " +
                      builder->SequenceText());
    const engine::Vec3 start = builder->GetStartPos(flow::kHuman);
    if (human) human->GetTransform().SetPosition(start);
    builder->SetCheckPoint(flow::kHuman, start);
    SetRunOut(human, *builder, flow::kHuman);

    if (const auto& skin = mgr->GetPlayerData().UseSkinName(); skin && human)
        if (SceneObject* body = world.Instantiate(*skin)) flow::ViewOf(human)->SetBody(body);
    flow::SetPadEnabled(true);
    // Coins, accelerators and check points sound a few at once; their objects are made now.
    AudioManager::Instance()->PrepareSounds(kSoundsAtOnce);

    if (CameraFollow* follow = flow::MainFollow(true)) {
        follow->target = human;
        // The home screen comes when the level is there and the bar is full, not before.
        world.Service<engine::Sequences>()
            .Start(engine::Ref<engine::Trackable>(follow))
            .WaitUntil([bar, load] { return load->done && !bar.Active(); })
            .Then([&world] {
                UIManager::Instance()->HidePanel<UILoading>();
                UIManager::Instance()->OpenPanel<UIMain>("UIMain");
                // Start-up time is judged on the trace's line for this frame.
                world.Service<engine::FirstFrameMarks>().Mark("home");
            });
    }

    if (mgr->IsGoldLevel()) {
        // The human races alone: the computer runner gets no lane and never moves.
        flow::SetMotion(computer, false);
        world.Service<engine::Timers>().After(
            kGoldAfterLoad,
            [start] {
                if (LevelCreate* b = flow::Builder())
                    b->CreateGold(start, b->GetEndPos(flow::kHuman), kGoldSpacing);
            },
            engine::Clock::Real, flow::LoadOwner());
        return;
    }
    builder->CreateLevel(flow::kComputer, rules::kComputerLaneZ);
    const engine::Vec3 other = builder->GetStartPos(flow::kComputer);
    builder->SetCheckPoint(flow::kComputer, other);
    if (computer) computer->GetTransform().SetPosition(other);
    SetRunOut(computer, *builder, flow::kComputer);
    flow::SetIdle(computer, true);
}

}  // namespace

// Lays out the level anew (true) or replays its last layout (false) behind the loading screen.
void LoadSceneCmd::Excute(int32_t, const engine::EventArgs& args) {
    const bool isRebuild = args.Bool(0).value_or(false);
    engine::World& world = engine::World::Current();
    flow::BeginLevelLoad();
    engine::TweenHandle bar;
    if (UILoading* loading = UIManager::Instance()->OpenPanel<UILoading>("UILoading")) {
        loading->Progress(0);
        bar = loading->Progress(100, kBarFillTime);
    }
    world.Service<engine::Timers>().After(
        kEmptyLanesAfter,
        [isRebuild, bar, &world] {
            LevelCreate* builder = flow::Builder();
            if (builder && isRebuild) builder->CreaLevelInfo(GameMgr::Instance()->GetPlayerData().Level());
            if (builder) EmptyLanes(*builder);
            if (CameraFollow* follow = flow::MainFollow()) follow->SwitrhMode(false);
            flow::SetPadEnabled(false);
            if (SceneObject* root = GameRoot())
                if (SceneObject* bg = root->FindChild("Bg"))
                    if (auto* ctrl = bg->GetComponent<BgCtrl>()) ctrl->RamdomBg();
            std::shared_ptr<engine::SceneLoad> load = world.LoadSceneAsync("Map");
            world.Service<engine::Sequences>()
                .Start(flow::LoadOwner())
                .WaitUntil([load] { return load->done; })
                .Then([bar, load] { BuildLevel(bar, load); });
        },
        engine::Clock::Real, flow::LoadOwner());
}

}  // namespace game
