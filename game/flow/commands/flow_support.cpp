#include "game/flow/commands/flow_support.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/world_service.h"
#include "engine/flow/singleton.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/presentation/camera_follow.h"
#include "game/runner/draw_line.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"
#include "game/track/level_create.h"

namespace game::flow {

using engine::SceneObject;

// Without a game manager the answer is null, the same as for a missing runner.
SceneObject* Runner(std::string_view id) {
    GameMgr* mgr = engine::ExistingSingleton<GameMgr>(engine::World::Current());
    return mgr ? mgr->GetPlayer(std::string(id)) : nullptr;
}

SceneObject* CreateRunner(std::string_view id) {
    GameMgr* mgr = GameMgr::Instance();
    SceneObject* runner = mgr->CreatePlayer(std::string(id));
    if (!runner) {
        engine::Log::Error("the runner template PlayerView made no runner " + std::string(id));
        return nullptr;
    }
    PlayerView* view = runner->GetComponent<PlayerView>();
    if (view && view->Rigged()) return runner;
    engine::Log::Error("the runner template PlayerView cannot make runner " + std::string(id) + ": " +
                       (view ? "its rig is incomplete" : "it has no PlayerView component"));
    mgr->Remove(std::string(id));
    return nullptr;
}

PlayerView* ViewOf(SceneObject* runner) {
    return runner ? runner->GetComponent<PlayerView>() : nullptr;
}

void SetMotion(SceneObject* runner, bool enabled) {
    if (auto* move = runner ? runner->GetComponent<PlayerMove>() : nullptr) move->SetEnabled(enabled);
}

void SetIdle(SceneObject* runner, bool enabled) {
    if (auto* idle = runner ? runner->GetComponent<engine::Animation>() : nullptr) idle->SetEnabled(enabled);
}

// Repeated calls give the same builder while the root lives, so a layout chosen in one step is
// still there when a later step builds from it.
LevelCreate* Builder() {
    SceneObject* root = GameRoot();
    if (!root) {
        engine::Log::Error("no /GameRoot to build the track from");
        return nullptr;
    }
    if (auto* builder = root->GetComponent<LevelCreate>()) return builder;
    return root->AddComponent<LevelCreate>();
}

DrawLine* Pad() {
    SceneObject* root = GameRoot();
    return root ? root->GetComponent<DrawLine>() : nullptr;
}

void SetPadEnabled(bool enabled) {
    if (DrawLine* pad = Pad()) pad->SetEnabled(enabled);
}

// LoadSceneCmd leaves `add` false just before the scene is replaced, then passes true to equip the
// new scene's camera.
CameraFollow* MainFollow(bool add) {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return nullptr;
    if (auto* follow = camera->Owner()->GetComponent<CameraFollow>()) return follow;
    return add ? camera->Owner()->AddComponent<CameraFollow>() : nullptr;
}

engine::Ref<engine::Trackable> RoutineOwner() {
    return engine::Ref<engine::Trackable>(RunningGameMain());
}

namespace {

struct LevelLoadOwner final : engine::WorldService {
    std::unique_ptr<engine::Trackable> current = std::make_unique<engine::Trackable>();
};

}  // namespace

engine::Ref<engine::Trackable> LoadOwner() {
    return engine::Ref<engine::Trackable>(engine::World::Current().Service<LevelLoadOwner>().current.get());
}

void BeginLevelLoad() {
    engine::World::Current().Service<LevelLoadOwner>().current = std::make_unique<engine::Trackable>();
}

}  // namespace game::flow
