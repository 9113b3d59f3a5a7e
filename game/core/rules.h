#pragma once
// The game's rules in one place: which levels are special, what a race and a claim pay, what a
// chest holds and what a skin costs. Screens, commands, the track builder and the diagnostics
// ask here rather than repeat a number, so that a rule changes in one line.
// What a claim pays in gold is GameMgr::Payout, applied to the multipliers named here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game::rules {

// The runner ids: each runner's scene object and its lane bear them as names.
inline constexpr const char* kHuman = "Player1";
inline constexpr const char* kComputer = "Player2";
inline constexpr std::array<const char*, 2> kRunners{kHuman, kComputer};
// Where each runner's lane lies across the race, which runs towards +x.
inline constexpr float kHumanLaneZ = 0.f;
inline constexpr float kComputerLaneZ = 10.f;

// Every tenth level the human runs alone over a line of gold.
inline constexpr int32_t kGoldLevelEvery = 10;
constexpr bool IsGoldLevel(int32_t level) {
    return level % kGoldLevelEvery == 0;
}

// Every fifth level a won race opens a chest instead of the plain payout; the home screen's
// progress shows the levels up to the next chest.
inline constexpr int32_t kChestLevelEvery = 5;
constexpr bool IsChestLevel(int32_t level) {
    return level % kChestLevelEvery == 0;
}

// Gold a pick-up adds to the race's gold, whichever runner touched it.
inline constexpr int32_t kGoldPerPickUp = 10;

// The win window offers one of these multipliers, by its controller's state.
inline constexpr std::array<int32_t, 3> kWinMultipliers{2, 3, 5};
// The multiplier of a state; a state out of range offers the first.
constexpr int32_t WinMultiplier(int state) {
    return state >= 0 && size_t(state) < kWinMultipliers.size() ? kWinMultipliers[size_t(state)]
                                                                : kWinMultipliers[0];
}
// A chest's claim doubles.
inline constexpr int32_t kChestMultiplier = 2;

// A chest of gold holds a number drawn uniformly from [base, base + kChestGoldSpan): the low
// base with kChestLowGoldChance, the high one otherwise.
inline constexpr float kChestLowGoldChance = 0.2f;
inline constexpr int32_t kChestLowGold = 200;
inline constexpr int32_t kChestHighGold = 700;
inline constexpr int32_t kChestGoldSpan = 300;
// The skins a chest of this level holds, one drawn uniformly; empty for a chest of gold.
const std::vector<std::string>& ChestSkins(int32_t level);
// Levels whose chest is claimed without an advert.
constexpr bool ChestClaimsWithoutAdvert(int32_t level) {
    return level == 6 || level == 10;
}

// The skin shop: the price of the first unlock, doubling with every skin owned.
inline constexpr int32_t kSkinBasePrice = 500;
// kSkinBasePrice × 2^(owned − 1), the power taken as a float and truncated first; 0 with none.
int32_t SkinPrice(size_t ownedCount);
// Gold for a watched advert in the shop.
inline constexpr int32_t kAdvertGold = 500;

}  // namespace game::rules
