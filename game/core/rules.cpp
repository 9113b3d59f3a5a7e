#include "game/core/rules.h"

#include <cmath>

namespace game::rules {

const std::vector<std::string>& ChestSkins(int32_t level) {
    static const std::vector<std::string> kLevel10 = {"WG", "Rabbit", "fish"};
    static const std::vector<std::string> kLevel30 = {"ZSJ", "ZXC", "GJC"};
    static const std::vector<std::string> kGold;
    return level == 10 ? kLevel10 : level == 30 ? kLevel30 : kGold;
}

int32_t SkinPrice(size_t ownedCount) {
    if (ownedCount == 0) return 0;
    // The power goes through a float and is truncated before the multiplication, as the
    // prices players have always seen were computed.
    const auto power = int32_t(std::pow(2.0f, float(ownedCount) - 1.0f));
    return kSkinBasePrice * power;
}

}  // namespace game::rules
