#pragma once
// Harness aid (`--level N`): the level a run starts at instead of the saved one. Saved only if
// the game saves; held by the world so that the next world starts without it.
#include <cstdint>
#include <optional>

#include "engine/core/world_service.h"

namespace game {

struct LevelOverride final : engine::WorldService {
    std::optional<int32_t> level;
};

}  // namespace game
