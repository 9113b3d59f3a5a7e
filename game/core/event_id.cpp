/*
 * Translates between event numbers and names through one array indexed by number, so its order
 * must follow the EventID values.
 */
#include "game/core/event_id.h"

#include <array>

namespace game {
namespace {

// One name too many fails to compile, but a missing one would leave an empty entry at the end.
constexpr std::array<std::string_view, kEventCount> kNames = {
    "InitGame",        "EnterMap",         "ExitMap",     "DrawLineStart", "DrawLineUpdate", "DrawLineEnd",
    "StartMove",       "EndMove",          "LoadScene",   "PlayerGetGold", "GoldChange",     "SetLegs",
    "PlayerPosChange", "BackToCheckPoint", "MatchPre",    "MatchStart",    "MatchEnd",       "BoxOpen",
    "GetReawrd",       "ResetScene",       "StartSettle", "GameSettle",    "SkinChange",     "SkinNumChange",
    "PlayerWin",       "CurSkinChange",
};

}  // namespace

std::string EventName(int32_t id) {
    if (id >= 0 && id < kEventCount) return std::string(kNames[size_t(id)]);
    return std::to_string(id);
}

// Matching is exact and case-sensitive; "26", which EventName gives for 26, yields nullopt here.
std::optional<int32_t> EventNumber(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return int32_t(i);
    return std::nullopt;
}

}  // namespace game
