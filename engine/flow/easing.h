#pragma once

namespace engine {

// Quadratic ease-out is the default everywhere: fast start, soft landing.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack, InBack };

// Maps progress t in [0, 1] to eased progress (OutBack and InBack overshoot).
float ApplyEase(Ease ease, float t);

}  // namespace engine
