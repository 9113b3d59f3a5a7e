/*
 * Clamps progress first, so each curve's polynomial only shapes values strictly between exact ends
 * 0 and 1.
 */
#include "engine/flow/easing.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr float kBack = 1.70158f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutCubic: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        // Rises past 1 before settling: t = 0.5 gives u = -0.5 and about 1.088.
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + u * u * ((kBack + 1) * u + kBack);
        }
        // OutBack mirrored, dipping below 0 first: t = 0.5 gives about -0.088.
        case Ease::InBack:
            return t * t * ((kBack + 1) * t - kBack);
    }
    // Only a value outside the enum gets here, and it eases linearly.
    return t;
}

}  // namespace engine
