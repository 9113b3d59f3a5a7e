#pragma once
// The game's event numbers. Every phase change travels on the bus as one of these.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

enum class EventID : int32_t {
    InitGame = 0,
    EnterMap = 1,
    ExitMap = 2,
    DrawLineStart = 3,
    DrawLineUpdate = 4,
    DrawLineEnd = 5,
    StartMove = 6,
    EndMove = 7,
    LoadScene = 8,
    PlayerGetGold = 9,
    GoldChange = 10,
    SetLegs = 11,
    PlayerPosChange = 12,
    BackToCheckPoint = 13,
    MatchPre = 14,
    MatchStart = 15,
    MatchEnd = 16,
    BoxOpen = 17,
    GetReawrd = 18,
    ResetScene = 19,
    StartSettle = 20,
    GameSettle = 21,
    SkinChange = 22,
    SkinNumChange = 23,
    PlayerWin = 24,
    CurSkinChange = 25,

    // Notices numbered apart from the table above: a lower folder announces what it did and a
    // screen listens, so that the lower one never names the screen.
    NewSkinPopup = 100,  // [0] text: the skin just gained, for the new-skin window (GameMgr::SkinsAdd)
    BgChange = 101,      // [0] 32-bit integer: the race background BgCtrl now shows, by its index
};

// The events of the table, 0 to 25; the notices come after.
inline constexpr int32_t kEventCount = 26;

// "LoadScene" for 8, "BgChange" for 101; the number as text for a number of no event.
std::string EventName(int32_t id);
std::optional<int32_t> EventNumber(std::string_view name);

}  // namespace game
