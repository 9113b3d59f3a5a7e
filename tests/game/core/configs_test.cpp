// The name lists as read from their text: what counts as a list, and what is left out of one.
#include "game/core/configs.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(NameListTest, ReadsTheMemberOfEachElementAndCountsTheRest) {
    const auto list = ReadNameList(R"({"Names": [{"nameA": "快乐的"}, {"nameB": "x"}, {"nameA": 3}, 7,
                                                {"nameA": "小", "nameB": "y"}]})",
                                   "nameA");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->names, (std::vector<std::string>{"快乐的", "小"}));
    EXPECT_EQ(list->skipped, 3u);

    const auto empty = ReadNameList(R"({"Names": []})", "nameB");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->names.empty());
    EXPECT_EQ(empty->skipped, 0u);
}

TEST(NameListTest, TextThatIsNotANamesArrayIsNoList) {
    for (const char* text : {"", "not json", "[]", "{}", R"({"Names": 5})", R"({"Names": {"nameA": "x"}})",
                             R"({"names": []})", R"("Names")"}) {
        EXPECT_FALSE(ReadNameList(text, "nameA")) << text;
    }
}

}  // namespace
}  // namespace game
