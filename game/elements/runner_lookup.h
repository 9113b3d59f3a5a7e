#pragma once
// How a track element tells a runner from the ground, a block or another element: by the
// runner's components on the collider's object or above it, and by the name of its body part.
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"

namespace game {

// The runner object whose view is on the collider's object or an ancestor, else nullptr.
inline engine::SceneObject* RunnerViewAbove(const engine::Collider& collider) {
    PlayerView* view = collider.Owner()->GetComponentInParent<PlayerView>();
    return view ? view->Owner() : nullptr;
}

inline PlayerMove* RunnerMoveAbove(const engine::Collider& collider) {
    return collider.Owner()->GetComponentInParent<PlayerMove>();
}

// Legs touch everything; only the body counts for the elements that judge a runner by it.
inline bool IsBodyExactly(const engine::Collider& collider) {
    return collider.Owner()->Name() == "Body";
}
inline bool IsBodyLike(const engine::Collider& collider) {
    return collider.Owner()->Name().find("Body") != std::string::npos;
}

}  // namespace game
