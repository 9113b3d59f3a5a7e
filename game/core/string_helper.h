#pragma once
// The compact number format of every gold label: 999, 1.00K, 25.00K.
#include <cstdint>
#include <string>

namespace game {

class StringHelper {
  public:
    static std::string ToUnit(int32_t num);
};

}  // namespace game
