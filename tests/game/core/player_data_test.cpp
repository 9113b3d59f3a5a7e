#include "game/core/player_data.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(PlayerData, WritesTheCompactFormInMemberOrder) {
    PlayerData d;
    d.SetLevel(7);
    d.SetGoldNumber(1500);
    d.SkinList() = {"PIG", "fish"};
    d.SetUseSkinName("fish");
    EXPECT_EQ(d.ToJson(),
              R"({"Name":null,"Level":7,"GoldNumber":1500,"SkinList":["PIG","fish"],"UseSkinName":"fish"})");
}

TEST(PlayerData, MissingMembersKeepTheConstructorValues) {
    struct Case {
        const char* text;
        int level, gold;
        size_t skins;
        bool hasCurrent;
    };
    // The {} case shows the defaults: level 1, gold 0, no skins, no current skin. The first case
    // leaves out GoldNumber and so expects 0 beside its own level 4; the last shows an unknown
    // member being ignored.
    const Case cases[] = {
        {R"({"Name":null,"Level":4,"SkinList":["PIG"],"UseSkinName":"PIG"})", 4, 0, 1, true},
        {R"({"Level":3,"GoldNumber":20,"UseSkinName":"PIG"})", 3, 20, 0, true},
        {R"({})", 1, 0, 0, false},
        {R"({"GoldNumber":5,"Extra":[1,2]})", 1, 5, 0, false},
    };
    for (const auto& c : cases) {
        auto d = PlayerData::FromJson(c.text);
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->Level(), c.level) << c.text;
        EXPECT_EQ(d->GoldNumber(), c.gold) << c.text;
        EXPECT_EQ(d->SkinList().size(), c.skins) << c.text;
        EXPECT_EQ(d->UseSkinName().has_value(), c.hasCurrent) << c.text;
    }
}

TEST(PlayerData, TextThatIsNotARecordIsRejected) {
    // One bad member rejects the whole record; it does not fall back to that member's default.
    for (const char* text : {"", "not json", "[1,2]", "42", R"({"Level":"seven"})", R"({"GoldNumber":1.5})",
                             R"({"SkinList":"PIG"})", R"({"SkinList":[1]})", R"({"Level":99999999999})",
                             R"({"Level":1,"GoldNumber":10)",
                             // Past int32, and past int64 (a signed read wraps those round).
                             R"({"GoldNumber":2147483648})", R"({"GoldNumber":-2147483649})",
                             R"({"GoldNumber":18446744073709550616})", R"({"Level":9223372036854775808})",
                             R"({"Level":18446744073709551615})"}) {
        EXPECT_FALSE(PlayerData::FromJson(text).has_value()) << text;
    }
}

TEST(PlayerData, NumbersLoadAcrossTheWholeRangeOfTheirField) {
    auto d = PlayerData::FromJson(R"({"Level":2147483647,"GoldNumber":-2147483648})");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Level(), 2147483647);
    // The literal 2147483648 does not fit an int, so the minimum is reached by subtraction to keep
    // the expression an int.
    EXPECT_EQ(d->GoldNumber(), -2147483647 - 1);
}

// The settings are extra members after the record's own: written only when they differ from
// their defaults, read back, missing in older files (every setting at its default), and never
// a reason to lose the progress when one holds nonsense.
TEST(PlayerData, KeepsTheSettingsAsExtraMembers) {
    PlayerData d;
    d.SetLevel(3);
    d.SetLanguage(std::string("en"));
    d.SetMusicOn(false);
    d.SetVibrationOn(false);
    const std::string text = d.ToJson();
    EXPECT_EQ(text, R"({"Name":null,"Level":3,"GoldNumber":0,"SkinList":[],"UseSkinName":null,)"
                    R"("Language":"en","Music":false,"Vibration":false})");
    auto back = PlayerData::FromJson(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Language(), std::optional<std::string>("en"));
    EXPECT_FALSE(back->MusicOn());
    EXPECT_TRUE(back->SoundOn());
    EXPECT_FALSE(back->VibrationOn());

    struct Case {
        const char* text;
        bool music, sound;
        bool hasLanguage;
    };
    const Case cases[] = {
        {R"({"Level":9,"GoldNumber":50,"SkinList":["PIG"],"UseSkinName":"PIG"})", true, true,
         false},                                                                     // older file
        {R"({"Level":9,"Music":"off","Sound":0,"Language":7})", true, true, false},  // nonsense
        {R"({"Level":9,"Music":true,"Sound":false,"Language":"zh"})", true, false, true},
    };
    for (const Case& c : cases) {
        auto loaded = PlayerData::FromJson(c.text);
        ASSERT_TRUE(loaded) << c.text;
        EXPECT_EQ(loaded->Level(), 9) << c.text;
        EXPECT_EQ(loaded->MusicOn(), c.music) << c.text;
        EXPECT_EQ(loaded->SoundOn(), c.sound) << c.text;
        EXPECT_EQ(loaded->Language().has_value(), c.hasLanguage) << c.text;
    }
}

TEST(PlayerData, RoundTripsThroughItsJson) {
    PlayerData d;
    d.SetLevel(12);
    d.SetGoldNumber(-5);
    d.SkinList() = {"PIG", "兔子"};
    d.SetUseSkinName("兔子");
    auto back = PlayerData::FromJson(d.ToJson());
    ASSERT_TRUE(back);
    // Comparing the texts covers the written members together, the negative gold and the non-ASCII
    // skin name among them.
    EXPECT_EQ(back->ToJson(), d.ToJson());
}

}  // namespace
}  // namespace game
