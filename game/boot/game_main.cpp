#include "game/boot/game_main.h"

#include "engine/core/world.h"
#include "engine/flow/sequences.h"
#include "engine/flow/timers.h"
#include "engine/render/picture.h"
#include "engine/ui/g_root.h"
#include "engine/ui/ui_stage.h"
#include "game/core/cmd_mgr.h"
#include "game/core/events.h"
#include "game/core/game_root.h"
#include "game/screens/ui_manager.h"

namespace game {

GameMain* GameMain::Self() {
    return static_cast<GameMain*>(RunningGameMain());
}

engine::SceneObject* GameMain::Root() {
    return GameRoot();
}

void GameMain::Start() {
    GetWorld().DontDestroyOnLoad(Owner());
    GetWorld().Service<GameMainHandle>().self = this;
    CmdMgr::Init();
    UIManager::Instance()->SetResolution(1080, 1920);
    Send(EventID::InitGame);
}

void Init::Start() {
    engine::World& world = GetWorld();
    // The title at once rather than a bare screen for the wait: the screen manager loads the
    // package and sets the design resolution, as it does again when the game starts.
    UIManager* screens = UIManager::Instance();
    screens->SetResolution(1080, 1920);
    splash_ = screens->CreateUI(UIManager::UIPACKNAME, kSplash);
    if (splash_) {
        engine::ui::GRoot* root = world.Service<engine::ui::UIStage>().Root();
        splash_->SetSize(root->Size());
        root->AddChild(splash_);
    }
    for (const std::string& name : pictures)
        engine::Pictures::Preload(world.Resources(), name);
    // Real time: the wait must not stretch or stall with the time scale.
    world.Service<engine::Timers>().After(
        kWaitSeconds,
        [&world] {
            // Without its main scene the game has nothing to go on to: an error exit, not a
            // start-up screen shown for good.
            auto load = world.LoadSceneAsync("GameMain");
            load->onComplete.push_back([&world] {
                engine::SceneObject* root = GameRoot(world);
                if (!root || !root->GetComponent<GameMain>())
                    world.Fail("the main scene GameMain has no " + std::string(kGameRootPath) +
                               " with its GameMain: the game cannot start");
            });
            world.Service<engine::Sequences>()
                .Start()
                .WaitUntil([load] { return load->done; })
                .Then([load, &world] {
                    if (load->failed)
                        world.Fail("the main scene GameMain cannot be loaded: the game cannot start");
                });
        },
        engine::Clock::Real, engine::Ref<Trackable>(this));
}

void Init::OnDestroy() {
    if (splash_) splash_->RemoveFromParent();
    splash_.reset();
}

}  // namespace game
