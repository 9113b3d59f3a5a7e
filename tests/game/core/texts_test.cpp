// The game's languages: which one a system's preferences give, and that every text a layout
// carries has its English.
#include "game/core/texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/system_locale.h"
#include "engine/core/world.h"

namespace game {
namespace {

TEST(Texts, TheSystemsFirstLanguageThatTheGameSpeaksWins) {
    struct Case {
        std::vector<std::string> preferred;
        Language expected;
    };
    const Case cases[] = {
        {{"en"}, Language::English},
        {{"zh"}, Language::Chinese},
        {{"fr", "zh", "en"}, Language::Chinese},
        {{"de", "en"}, Language::English},
        {{"ja"}, Language::English},  // only others: English
        {{}, Language::Chinese},      // none named: the design's own
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageFor(c.preferred), c.expected) << (c.preferred.empty() ? "none" : c.preferred[0]);
    EXPECT_EQ(LanguageFromCode("zh_CN"), Language::Chinese);
    EXPECT_EQ(LanguageFromCode("EN-gb"), Language::English);
    EXPECT_EQ(LanguageFromCode("zhx"), std::nullopt);
    EXPECT_EQ(LanguageFromCode(""), std::nullopt);

    // A world starts in the forced language, else the system's.
    engine::World world;
    world.Service<engine::SystemLocale>().languages = {"en"};
    EXPECT_EQ(world.Service<Texts>().Current(), Language::English);
    engine::World forced;
    forced.Service<engine::SystemLocale>().languages = {"en"};
    forced.Service<engine::SystemLocale>().chosen = "zh";
    EXPECT_EQ(forced.Service<Texts>().Current(), Language::Chinese);
}

TEST(Texts, EveryTextOfTheLayoutsHasItsEnglish) {
    engine::World world;
    Texts& texts = world.Service<Texts>();
    texts.Set(Language::English);
    std::set<std::string> missing;
    const auto isChinese = [](const std::string& s) {
        for (unsigned char c : s)
            if (c >= 0xE4 && c <= 0xE9) return true;  // the lead byte of a CJK ideograph in UTF-8
        return false;
    };
    const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                if ((key == "text" || key == "title") && value.is_string() &&
                    isChinese(value.get<std::string>()) && !texts.Knows(value.get<std::string>()))
                    missing.insert(value.get<std::string>());
                walk(value);
            }
        } else if (j.is_array()) {
            for (const auto& v : j)
                walk(v);
        }
    };
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(LEGRACE_ASSETS_DIR) + "/ui/Korvel")) {
        std::ifstream in(entry.path());
        walk(nlohmann::json::parse(in, nullptr, false));
    }
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    // Text gears, and the code's own texts.
    for (const char* text : {"恭喜获得", "获得新皮肤！", "关卡{0}", "匹配中....", "金币不足", "两倍领取",
                             "三倍领取", "五倍领取", "放弃{0}金币", "开", "关"})
        EXPECT_TRUE(texts.Knows(text)) << text;
    EXPECT_EQ(texts.Format("关卡{0}", "7"), "Level 7");
    texts.Set(Language::Chinese);
    EXPECT_EQ(texts.Format("关卡{0}", "7"), "关卡7");
}

}  // namespace
}  // namespace game
