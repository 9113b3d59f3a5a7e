// The event table: the numbers travel on the bus, the names appear in the trace and in the
// "@Event" lines of input scripts. A swapped pair or a typo passes every game test, because the
// game only ever uses the enumeration, so the whole table is written out here.
#include "game/core/event_id.h"

#include <gtest/gtest.h>

namespace game {
namespace {

struct Entry {
    EventID id;
    int32_t number;
    const char* name;
};

constexpr Entry kTable[] = {
    {EventID::InitGame, 0, "InitGame"},
    {EventID::EnterMap, 1, "EnterMap"},
    {EventID::ExitMap, 2, "ExitMap"},
    {EventID::DrawLineStart, 3, "DrawLineStart"},
    {EventID::DrawLineUpdate, 4, "DrawLineUpdate"},
    {EventID::DrawLineEnd, 5, "DrawLineEnd"},
    {EventID::StartMove, 6, "StartMove"},
    {EventID::EndMove, 7, "EndMove"},
    {EventID::LoadScene, 8, "LoadScene"},
    {EventID::PlayerGetGold, 9, "PlayerGetGold"},
    {EventID::GoldChange, 10, "GoldChange"},
    {EventID::SetLegs, 11, "SetLegs"},
    {EventID::PlayerPosChange, 12, "PlayerPosChange"},
    {EventID::BackToCheckPoint, 13, "BackToCheckPoint"},
    {EventID::MatchPre, 14, "MatchPre"},
    {EventID::MatchStart, 15, "MatchStart"},
    {EventID::MatchEnd, 16, "MatchEnd"},
    {EventID::BoxOpen, 17, "BoxOpen"},
    {EventID::GetReawrd, 18, "GetReawrd"},
    {EventID::ResetScene, 19, "ResetScene"},
    {EventID::StartSettle, 20, "StartSettle"},
    {EventID::GameSettle, 21, "GameSettle"},
    {EventID::SkinChange, 22, "SkinChange"},
    {EventID::SkinNumChange, 23, "SkinNumChange"},
    {EventID::PlayerWin, 24, "PlayerWin"},
    {EventID::CurSkinChange, 25, "CurSkinChange"},
};

TEST(EventId, EveryNumberHasItsNameBothWays) {
    ASSERT_EQ(kEventCount, int32_t(std::size(kTable)));
    for (const Entry& e : kTable) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(int32_t(e.id), e.number);
        EXPECT_EQ(EventName(e.number), e.name);
        EXPECT_EQ(EventNumber(e.name), e.number);
    }
}

// The notices between the game's folders are named in the trace and in scripts too, apart
// from the table's numbers.
TEST(EventId, TheNoticesAreNamedBothWaysOutsideTheTable) {
    const Entry notices[] = {{EventID::NewSkinPopup, 100, "NewSkinPopup"},
                             {EventID::BgChange, 101, "BgChange"}};
    for (const Entry& e : notices) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(int32_t(e.id), e.number);
        EXPECT_GE(e.number, kEventCount);
        EXPECT_EQ(EventName(e.number), e.name);
        EXPECT_EQ(EventNumber(e.name), e.number);
    }
    EXPECT_EQ(EventName(99), "99");
}

TEST(EventId, ANameOutsideTheTableHasNoNumber) {
    for (const char* name : {"PlayerWins", "playerWin", "", "Event24"})
        EXPECT_EQ(EventNumber(name), std::nullopt) << name;
}

}  // namespace
}  // namespace game
