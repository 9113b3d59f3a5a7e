/*
 * Prints numbers below 1000, negatives included, unchanged and divides the rest: 1234 gives 1.23K.
 */
#include "game/core/string_helper.h"

#include <cstdio>

namespace game {

std::string StringHelper::ToUnit(int32_t num) {
    if (num < 1000) return std::to_string(num);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2fK", double(num) / 1000.0);
    return buffer;
}

}  // namespace game
