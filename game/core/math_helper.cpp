/*
 * Both draws take their randomness from the current world's generator.
 */
#include "game/core/math_helper.h"

#include "engine/core/world.h"

namespace game {

int32_t MathHelper::GetRandom(const std::vector<float>& rate) {
    float total = 0;
    for (float w : rate)
        total += w;
    // Weights {1, 3} total 4; a draw of 2500 becomes point 2.5, which lies in [1, 4) and gives
    // index 1.
    const int32_t a = engine::World::Current().Random().Range(0, int32_t(total * 1000.f));
    const float point = float(a) / 1000.f;
    float lower = 0;
    for (size_t i = 0; i < rate.size(); ++i) {
        const float upper = lower + rate[i];
        if (lower <= point && point < upper) return int32_t(i);
        lower = upper;
    }
    return 0;
}

bool MathHelper::GetRandom(float rate) {
    return rate >= engine::World::Current().Random().Range(0.f, 1.f);
}

}  // namespace game
