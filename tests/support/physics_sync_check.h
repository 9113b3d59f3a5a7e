#pragma once
// Turns on the physics' checking mode for a test's world: every difference it finds between
// what the sync left in the simulation and the scene read afresh fails the running test.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace legrace::testing {

inline void CheckPhysicsSyncs(engine::Physics& physics) {
    // A stale cache shows at every step after: the first few say all there is to say.
    physics.CheckEverySync([count = 0](const std::string& difference) mutable {
        if (++count <= 10) ADD_FAILURE() << difference;
    });
}

}  // namespace legrace::testing
