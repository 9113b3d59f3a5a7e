// The developer preview scenes' drivers on real and on broken content: a gap in what they need
// is named in the log, and the preview goes on without it.
#include <gtest/gtest.h>

#include "game/core/game_mgr.h"
#include "game/diagnostics/runner_preview.h"
#include "game/diagnostics/screen_preview.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_skin.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

using engine::LogKind;
using json = nlohmann::json;

class PreviewsTest : public testing::GameFixture {
  protected:
    // Returns the stage after two frames, by which time callers expect the preview to have put its
    // runner under it as Player1. The skin and run fields are assigned before the first of these
    // frames.
    engine::SceneObject* Stage(const std::string& skin, bool run) {
        engine::SceneObject* stage = world_.CreateObject("Stage");
        auto* preview = stage->AddComponent<RunnerPreview>();
        preview->skin = skin;
        preview->run = run;
        RunFrames(2);
        return stage;
    }
};

TEST_F(PreviewsTest, TheRunnerPreviewDressesTheRealRunnerAndSetsItGoing) {
    engine::SceneObject* runner = Stage("PIG", true)->FindChild("Player1");
    ASSERT_NE(runner, nullptr);
    for (const auto& m : log_.messages)
        EXPECT_NE(m.kind, LogKind::Error) << m.text;
    EXPECT_TRUE(runner->GetComponent<PlayerView>()->Body->ChildCount() > 0);
    EXPECT_TRUE(runner->GetComponent<PlayerMove>()->Enabled());
}

TEST_F(PreviewsTest, TheRunnerPreviewNamesWhatItsRunnerLacks) {
    // The case without PlayerMove gets these children along with its PlayerView component, so that
    // the missing PlayerMove is the gap it is about.
    const json skeleton = json::parse(R"([{"name": "Body"}, {"name": "LegCenter",
        "children": [{"name": "RightPoint"}, {"name": "LeftPoint"}]}])");
    struct Case {
        const char* what;
        json runner;  // the PlayerView template; null for the game's own
        const char* skin;
        const char* error;
    };
    const Case cases[] = {
        {"no view", {{"name", "PlayerView"}}, "PIG", "template PlayerView has no PlayerView component"},
        {"no motion",
         {{"name", "PlayerView"}, {"components", {{{"type", "PlayerView"}}}}, {"children", skeleton}},
         "PIG",
         "template PlayerView has no PlayerMove component"},
        {"no skin", nullptr, "Nobody", "no skin Nobody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must log its own error, so those of the case before are dropped.
        log_.messages.clear();
        if (!c.runner.is_null()) world_.Resources().AddTemplate("PlayerView", c.runner);
        ASSERT_NE(Stage(c.skin, true)->FindChild("Player1"), nullptr);
        EXPECT_TRUE(log_.Contains(LogKind::Error, "RunnerPreview: " + std::string(c.error)));
        RunFrames(5);  // and it keeps running
    }
}

TEST_F(PreviewsTest, TheScreenPreviewRefusesAModeItDoesNotKnow) {
    engine::SceneObject* holder = world_.CreateObject("Preview");
    holder->AddComponent<ScreenPreview>()->mode = "tosat";
    RunFrames(2);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "ScreenPreview: unknown mode \"tosat\""));
    // The toast mode below does open this panel, so its absence here shows that the unknown mode
    // opened nothing.
    EXPECT_EQ(UIManager::Instance()->GetPanel<UILoading>(), nullptr);

    // A second preview joins the first on the same object; the refusal of the first must not stop
    // it.
    holder->AddComponent<ScreenPreview>()->mode = "toast";
    RunFrames(2);
    EXPECT_NE(UIManager::Instance()->GetPanel<UILoading>(), nullptr);
}

TEST_F(PreviewsTest, TheShopPreviewShowsTheSavedProgressWithoutSpendingIt) {
    // Written in the compact form the game itself saves, because the file is compared with it as
    // text at the end.
    const std::string saved =
        R"({"Name":null,"Level":3,"GoldNumber":2500,"SkinList":["PIG","Fox"],"UseSkinName":"Fox"})";
    // The file has to be in place before the preview's frames run, so that the shop shows this
    // progress.
    WriteSaveFile(saved);
    world_.CreateObject("Preview")->AddComponent<ScreenPreview>()->mode = "shop";
    RunFrames(30);
    UISkin* shop = UIManager::Instance()->GetPanel<UISkin>();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsShown());
    // 2500 / 1000 with two decimals is 2.50K, the full gold of the saved record.
    EXPECT_EQ(shop->goldLabel->Text(), "2.50K");
    ASSERT_NE(shop->goWrapper->WrapTarget(), nullptr);
    // Fox is second in SkinList but named by UseSkinName, so the shop follows the skin in use and
    // not the first one owned.
    EXPECT_EQ(shop->curItem->Icon(), "Fox");
    // Saving writes out the progress the game now holds, so a change the preview made to level,
    // gold or skins would show in the text.
    GameMgr::Instance()->SaveData();
    EXPECT_EQ(SaveFileText(), saved);
}

}  // namespace
}  // namespace game
