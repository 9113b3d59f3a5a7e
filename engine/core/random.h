#pragma once
// The one random generator of a world. Draws are computed with our own arithmetic on top of
// mt19937, so a seed gives the same game on every standard library.
#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(uint32_t seed = 5489u) : engine_(seed) {}

    void Seed(uint32_t seed) { engine_.seed(seed); }

    // Integer in [min, max); returns min when the range is empty.
    int32_t Range(int32_t min, int32_t max);
    // Float in [min, max], both ends included.
    float Range(float min, float max);
    // Float in [0, 1], both ends included.
    float Value();

  private:
    std::mt19937 engine_;
};

}  // namespace engine
