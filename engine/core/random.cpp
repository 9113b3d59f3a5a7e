#include "engine/core/random.h"

namespace engine {

int32_t Random::Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t draw;
    do {
        draw = engine_();
    } while (draw >= limit);
    return int32_t(int64_t(min) + int64_t(draw % span));
}

float Random::Value() {
    return float(double(engine_()) / double(std::mt19937::max()));
}

float Random::Range(float min, float max) {
    float v =
        float(double(min) + (double(max) - double(min)) * (double(engine_()) / double(std::mt19937::max())));
    // Rounding may step past an end; keep the promise of the closed range.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    return v;
}

}  // namespace engine
