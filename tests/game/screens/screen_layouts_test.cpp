// The layouts of the level loop's screens hold every child, controller and transition their
// code reaches: building them all says nothing in the log.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/g_text_field.h"
#include "game/core/texts.h"
#include "game/screens/game_pause.h"
#include "game/screens/result_windows.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_reward.h"
#include "game/screens/ui_skin.h"
#include "tests/game/screens/race_screen_fixture.h"

namespace game::testing {
namespace {

using ScreenLayoutsTest = RaceScreenTest;

TEST_F(ScreenLayoutsTest, EveryScreenAndWindowBuildsWithoutAComplaint) {
    UIManager* screens = UIManager::Instance();
    ASSERT_NE(screens->OpenPanel<UIMain>("UIMain"), nullptr);
    UIReward* reward = screens->OpenPanel<UIReward>("UIReward");
    ASSERT_NE(reward, nullptr);
    for (int32_t which : {1, 3, 4})
        reward->Show(engine::MakeArgs(which));
    Send(EventID::MatchPre);
    RunSeconds(6);
    ASSERT_NE(game->finger->GetTransition("t3"), nullptr);
    auto plate = screens->CreateUI(UIManager::UIPACKNAME, "HeadBar");
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(plate->GetChild("n1"), nullptr);
    EXPECT_NE(plate->GetChild("n1")->As<engine::ui::GTextField>(), nullptr);
    for (const auto& m : log_.messages)
        EXPECT_TRUE(m.kind == engine::LogKind::Log) << m.text;
}

// Every screen at every window shape and in both languages: what the player reads and taps lies
// wholly on the screen, and no two of those things overlap. The window is resized between the
// shapes, so each check also sees the screens laid out again after a resize.
TEST_F(ScreenLayoutsTest, EveryScreenFitsEveryWindowShapeWithoutOverlapsInBothLanguages) {
    struct Shape {
        int w, h;
    };
    struct Screen {
        std::string name;
        std::function<engine::ui::GComponent*()> show;
        std::vector<std::string> parts;  // paths under the screen's component
    };
    UIManager* screens = UIManager::Instance();
    UIMain* home = screens->OpenPanel<UIMain>("UIMain");
    UISkin* shop = screens->AddPanel<UISkin>("UISkin");
    UIReward* reward = screens->AddPanel<UIReward>("UIReward");
    ASSERT_TRUE(home && shop && reward);
    const auto hideAll = [&] {
        home->Hide();
        shop->Hide();
        game->Hide();
        for (engine::ui::Window* w : Root()->Windows())
            w->HideImmediately();
        RunFrames(1);
    };
    const auto window = [&](engine::ui::Window& w) {
        w.Show();
        RunSeconds(2.5);  // popped in, and the win window's leave button is up
        return w.ContentPane();
    };
    const std::vector<Screen> all = {
        {"home",
         [&] {
             home->Show();
             return home->UIObject.get();
         },
         {"n22", "n31", "n20", "n21", "n24", "n30", "n29"}},
        {"settings",
         [&] {
             home->Show();
             home->UIObject->GetController("c1")->SetSelectedIndex(1);
             return home->UIObject.get();
         },
         {"n22", "n31", "n32", "n30", "n29"}},
        {"settings rows",
         [&] { return home->UIObject.get(); },
         {"n33", "soundBtn", "langBtn", "n32/n2", "n32/n3", "n32/n4"}},
        {"race",
         [&] {
             game->Show();
             return game->UIObject.get();
         },
         {"n0", "n5", "n8"}},
        {"race bars", [&] { return game->UIObject.get(); }, {"n0/n4", "n0/n5", "n3", "n4", "n9", "n10"}},
        {"shop",
         [&] {
             shop->Show();
             return shop->UIObject.get();
         },
         {"n14", "n13", "n2", "n4", "n7"}},
        {"win", [&] { return window(*reward->winWindow()); }, {"n2/n3", "n2/n4", "n5", "n1", "n6"}},
        {"fail", [&] { return window(*reward->failedWindow()); }, {"n1/n3", "n1/n4", "n2"}},
        {"chest", [&] { return window(*reward->boxWindow()); }, {"n1", "n3", "n33", "n18"}},
        {"pause", [&] { return window(GamePause::Instance()->Panel()); }, {"n9/n3", "n1", "n2", "n3"}},
        {"quit",
         [&] { return window(GamePause::Instance()->QuitQuestion()); },
         {"n9/n3", "n9/n4", "n1", "n2"}},
    };
    for (const Language language : {Language::Chinese, Language::English}) {
        CurrentTexts().Set(language);
        screens->ApplyLanguage();
        for (const Shape shape : {Shape{540, 960}, Shape{1080, 2400}, Shape{768, 1024}, Shape{1280, 720}}) {
            world_.Input().SetScreenSize(shape.w, shape.h);
            for (const Screen& screen : all) {
                const std::string where = screen.name + " at " + std::to_string(shape.w) + "x" +
                                          std::to_string(shape.h) + " in " + LanguageCode(language);
                if (screen.name != "settings rows" && screen.name != "race bars") hideAll();
                engine::ui::GComponent* top = screen.show();
                RunFrames(1);
                ASSERT_NE(top, nullptr) << where;
                std::vector<std::pair<std::string, engine::ui::Rect>> boxes;
                for (const std::string& path : screen.parts) {
                    engine::ui::GObject* part = top->GetChildByPath(path);
                    ASSERT_NE(part, nullptr) << path << " of " << where;
                    if (!part->VisibleInHierarchy()) continue;
                    const engine::ui::Rect r = part->GlobalBounds();
                    EXPECT_GE(r.x, -0.5f) << path << " off the left of " << where;
                    EXPECT_GE(r.y, -0.5f) << path << " off the top of " << where;
                    EXPECT_LE(r.x + r.width, float(shape.w) + 0.5f) << path << " off the right of " << where;
                    EXPECT_LE(r.y + r.height, float(shape.h) + 0.5f)
                        << path << " off the bottom of " << where;
                    for (const auto& [other, o] : boxes) {
                        const bool apart = r.x + r.width <= o.x + 0.5f || o.x + o.width <= r.x + 0.5f ||
                                           r.y + r.height <= o.y + 0.5f || o.y + o.height <= r.y + 0.5f;
                        EXPECT_TRUE(apart) << path << " overlaps " << other << " on " << where;
                    }
                    boxes.emplace_back(path, r);
                }
            }
        }
    }
}

}  // namespace
}  // namespace game::testing
