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

struct Notice {
    EventID id;
    std::string_view name;
};
constexpr std::array<Notice, 2> kNotices = {{
    {EventID::NewSkinPopup, "NewSkinPopup"},
    {EventID::BgChange, "BgChange"},
}};

}  // namespace

std::string EventName(int32_t id) {
    if (id >= 0 && id < kEventCount) return std::string(kNames[size_t(id)]);
    for (const Notice& n : kNotices)
        if (int32_t(n.id) == id) return std::string(n.name);
    return std::to_string(id);
}

std::optional<int32_t> EventNumber(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return int32_t(i);
    for (const Notice& n : kNotices)
        if (n.name == name) return int32_t(n.id);
    return std::nullopt;
}

}  // namespace game
