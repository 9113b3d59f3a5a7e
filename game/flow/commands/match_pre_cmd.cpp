#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/flow/sequences.h"
#include "engine/flow/timers.h"
#include "engine/ui/world_panel.h"
#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"
#include "game/flow/commands/flow_support.h"
#include "game/runner/ai_ctrl.h"
#include "game/runner/player_view.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace game {

namespace {

using engine::SceneObject;

constexpr double kGoldArmAfter = 0.5;      // s of real time
constexpr double kOpponentArmAfter = 1.0;  // s of real time, the count-down's first beat

// The computer runner's name plate, skin and controller, once the count-down has begun.
void DressOpponent(SceneObject* computer) {
    GameMgr* mgr = GameMgr::Instance();
    engine::World& world = mgr->GetWorld();
    if (auto plate = world.Resources().LoadTemplate("HeadBar")) {
        if (SceneObject* bar = world.Instantiate(*plate)) {
            // Where the template puts it, but above this runner.
            const engine::Vec3 local = bar->GetTransform().LocalPosition();
            bar->SetParent(computer, false);
            bar->GetTransform().SetLocalPosition(local);
            auto* panel = bar->GetComponent<engine::ui::WorldPanel>();
            engine::ui::GObject* name = panel && panel->UI() ? panel->UI()->GetChild("n1") : nullptr;
            if (name) name->SetText(mgr->GetRandomName());
            bar->SetActive(true);
        }
    }
    if (auto skin = mgr->GetRandomSkin())
        if (SceneObject* body = world.Instantiate(*skin))
            if (PlayerView* view = flow::ViewOf(computer)) view->SetBody(body);
    AICtrl* ai = computer->GetComponent<AICtrl>();
    if (!ai) ai = computer->AddComponent<AICtrl>();
    ai->SetEnabled(true);
}

}  // namespace

// From the home screen to the race screen; the race itself starts once the human can run.
void MatchPreCmd::Excute(int32_t, const engine::EventArgs&) {
    UIManager* ui = UIManager::Instance();
    ui->HidePanel<UIMain>();
    ui->OpenPanel<UIGame>("UIGame");
    engine::World& world = engine::World::Current();
    auto& sequences = world.Service<engine::Sequences>();

    if (GameMgr::Instance()->IsGoldLevel()) {
        // Alone over the gold line the legs do not matter: the first lift of the finger starts.
        sequences.Start(flow::LoadOwner())
            .Wait(kGoldArmAfter, engine::Clock::Real)
            .WaitUntil([&world] { return world.Input().PointerUp(); })
            .Then([] { Send(EventID::MatchStart); });
        return;
    }

    engine::Ref<SceneObject> human = flow::Runner(flow::kHuman);
    engine::Ref<SceneObject> computer = flow::Runner(flow::kComputer);
    world.Service<engine::Timers>().After(
        kOpponentArmAfter,
        [human, computer, &world] {
            if (SceneObject* c = computer.Get()) DressOpponent(c);
            // The race starts with the human's first legs; a level load meanwhile ends the wait.
            world.Service<engine::Sequences>()
                .Start(flow::LoadOwner())
                .WaitUntil([human] {
                    PlayerView* view = flow::ViewOf(human.Get());
                    return !view || (view->LeftPoint && view->LeftPoint->ChildCount() > 0);
                })
                .Then([human] {
                    if (human) Send(EventID::MatchStart);
                });
        },
        engine::Clock::Real, flow::LoadOwner());
}

}  // namespace game
