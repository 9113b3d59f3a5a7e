#pragma once
// "/GameRoot": the object of the "GameMain" scene that holds the runners, the lanes and the
// background, and survives every level load.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {

inline constexpr const char* kGameRootPath = "/GameRoot";

// Looked up on each call: the root is rebuilt when a test or a restart loads "GameMain" again.
inline engine::SceneObject* GameRoot(const engine::World& world = engine::World::Current()) {
    return world.Find(kGameRootPath);
}

// The running bootstrap component (`GameMain.Self`), the owner of the game's long routines.
// Code below the start-up sees it as a plain component: an owner is all it needs.
struct GameMainHandle final : engine::WorldService {
    engine::Ref<engine::Component> self;
};

inline engine::Component* RunningGameMain(const engine::World& world = engine::World::Current()) {
    const auto* handle = world.FindService<GameMainHandle>();
    return handle ? handle->self.Get() : nullptr;
}

}  // namespace game
