#pragma once
// What the commands reach between them: the runners and their parts, the root's level builder
// and drawing pad, the race camera, and the owner of the game's long routines.
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/core/rules.h"

namespace game {

class CameraFollow;
class DrawLine;
class LevelCreate;
class PlayerView;

namespace flow {

using rules::kComputer;
using rules::kHuman;

engine::SceneObject* Runner(std::string_view id);
// GameMgr::CreatePlayer, kept only when the runner template made a whole runner (a PlayerView
// with its rig); otherwise an error naming what is missing, and nullptr.
engine::SceneObject* CreateRunner(std::string_view id);
PlayerView* ViewOf(engine::SceneObject* runner);
// The runner's motion component on or off; nothing for a missing runner.
void SetMotion(engine::SceneObject* runner, bool enabled);
// The idle animation the runner plays while it waits at the start.
void SetIdle(engine::SceneObject* runner, bool enabled);

// The root's level builder. Added when the root carries none, so that a scene that forgot it
// still gets a track.
LevelCreate* Builder();
// The root's drawing pad, if it has one.
DrawLine* Pad();
void SetPadEnabled(bool enabled);
// The follow component of the main camera; with `add`, one is added when it has none. Nullptr
// without a main camera.
CameraFollow* MainFollow(bool add = false);

// GameMain.Self: the owner of the timers and sequences that must outlive a screen.
engine::Ref<engine::Trackable> RoutineOwner();

// The owner of the timers and waits that a level load starts, and the match set-up and the
// finish of the level it loads: the next level load ends them all, so that nothing of a level
// that was left (a reset, a loss, the next level) acts on the one laid after it.
engine::Ref<engine::Trackable> LoadOwner();
// A new level load: ends everything the previous one owned.
void BeginLevelLoad();

}  // namespace flow
}  // namespace game
