#pragma once
// Random draws shared by the level builder and the chest: all through the world's generator.
#include <cstdint>
#include <vector>

namespace game {

class MathHelper {
  public:
    // Index picked with probability proportional to its weight, at a resolution of 1/1000.
    static int32_t GetRandom(const std::vector<float>& rate);
    // True when rate >= a float drawn uniformly from [0, 1]: 0.2 is true about one time in five.
    static bool GetRandom(float rate);
};

}  // namespace game
