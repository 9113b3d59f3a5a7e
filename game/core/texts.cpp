#include "game/core/texts.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "engine/core/system_locale.h"
#include "engine/core/world.h"

namespace game {

namespace {

// Chinese (the design's wording) -> English, as a native speaker would put it in a casual game.
// Button texts stay short: they shrink to fit their button, but a short text reads larger.
const std::unordered_map<std::string, std::string>& English() {
    static const std::unordered_map<std::string, std::string> table = {
        // Home
        {"开始游戏", "PLAY"},
        {"商店", "Shop"},
        {"设置", "Settings"},
        {"画出你的腿，冲向终点！", "Draw your legs and race to the finish!"},
        {"关卡{0}", "Level {0}"},
        {"音乐", "Music"},
        {"音效", "Sound"},
        {"振动", "Vibration"},
        {"语言", "Language"},
        {"开", "On"},
        {"关", "Off"},
        {"中文", "中文"},
        {"English", "English"},
        {"确定要退出游戏吗？", "Quit the game?"},
        {"退出", "Quit"},
        {"取消", "Cancel"},
        // Race
        {"我", "Me"},
        {"对手", "Rival"},
        {"重来", "Retry"},
        {"在这里画出你的腿", "Draw your legs here"},
        {"匹配中....", "Finding a rival...."},
        {"腿太短啦，画长一点！", "Legs too short: draw them longer!"},
        {"暂停", "Paused"},
        {"继续", "Resume"},
        {"主页", "Home"},
        {"重新开始", "Restart"},
        // Results
        {"胜利！", "You Win!"},
        {"本局获得金币", "Gold earned this race"},
        {"领取", "Claim"},
        {"两倍领取", "Claim ×2"},
        {"三倍领取", "Claim ×3"},
        {"五倍领取", "Claim ×5"},
        {"领取{0}", "Claim {0}"},
        {"不了，谢谢", "No thanks"},
        {"放弃{0}金币", "Skip, lose {0} gold"},
        {"失败了", "You Lost"},
        {"对手先到了终点\n换一双腿再试试吧！", "Your rival finished first.\nTry a different pair of legs!"},
        {"再试一次", "Try Again"},
        // Chest and new skin
        {"宝箱关卡！", "Chest Level!"},
        {"连续点击宝箱，装满能量条就能打开！", "Tap the chest fast to fill the bar and open it!"},
        {"新皮肤！", "New Skin!"},
        {"恭喜获得", "Congrats!"},
        {"获得新皮肤！", "You got a new skin!"},
        {"恭喜获得新角色", "You unlocked a new character!"},
        {"太棒了", "Awesome!"},
        // Shop
        {"皮肤", "Skins"},
        {"随机解锁", "Unlock Random"},
        {"看视频", "Watch Ad"},
        {"金币不足", "Not enough gold"},
        // Loading
        {"加载中…", "Loading…"},
    };
    return table;
}

}  // namespace

std::optional<Language> LanguageFromCode(std::string_view code) {
    std::string lower;
    for (char c : code) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "zh") return Language::Chinese;
    if (lower == "en") return Language::English;
    return std::nullopt;
}

const char* LanguageCode(Language language) {
    return language == Language::English ? "en" : "zh";
}

Language LanguageFor(const std::vector<std::string>& preferred) {
    for (const std::string& code : preferred)
        if (std::optional<Language> l = LanguageFromCode(code)) return *l;
    return preferred.empty() ? Language::Chinese : Language::English;
}

Texts::Texts(engine::World& world) {
    if (std::optional<Language> forced = ForcedLanguage(world)) {
        language_ = *forced;
    } else if (const auto* locale = world.FindService<engine::SystemLocale>()) {
        language_ = LanguageFor(locale->languages);
    }
}

std::optional<Language> ForcedLanguage(engine::World& world) {
    const auto* locale = world.FindService<engine::SystemLocale>();
    return locale && !locale->chosen.empty() ? LanguageFromCode(locale->chosen) : std::nullopt;
}

void Texts::Set(Language language) {
    if (language == language_) return;
    language_ = language;
    ++version_;
}

const std::string& Texts::Get(const std::string& chinese) const {
    return In(language_, chinese);
}

const std::string& Texts::In(Language language, const std::string& chinese) const {
    if (language == Language::Chinese) return chinese;
    const auto& table = English();
    auto it = table.find(chinese);
    return it == table.end() ? chinese : it->second;
}

bool Texts::Knows(const std::string& chinese) const {
    return English().contains(chinese);
}

std::string Texts::Format(const std::string& chinese, const std::string& value) const {
    std::string text = Get(chinese);
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

Texts& CurrentTexts() {
    return engine::World::Current().Service<Texts>();
}

const std::string& Tr(const std::string& chinese) {
    return CurrentTexts().Get(chinese);
}

}  // namespace game
