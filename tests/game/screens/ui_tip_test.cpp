// The toast: shown for its seconds of real time whatever the game's time scale, restarted by
// a second message, popping in and out.
#include <gtest/gtest.h>

#include "game/screens/ui_tip.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

class TipTest : public ScreensTest {
  protected:
    TipTest() {
        Manager();
        tip = UIManager::Instance()->Tip();
        world_.Time().SetTimeScale(0.4f);  // a finger is on the drawing pad
    }
    std::string Text() const { return tip->tipText ? tip->tipText->Text() : "<none>"; }
    UITIp* tip = nullptr;
};

TEST_F(TipTest, ShowsForItsTimeOfRealTimeWhileTheGameRunsSlow) {
    UIManager::ShowTip("x", 1);
    EXPECT_TRUE(OnRoot(tip));
    EXPECT_NEAR(tip->Scale().x, 0.1f, 1e-6);
    RunSeconds(0.2);
    EXPECT_NE(Text(), "x");  // written when the pop-in ends
    RunSeconds(0.15);
    EXPECT_EQ(Text(), "x");
    EXPECT_FLOAT_EQ(tip->Scale().x, 1);
    RunSeconds(0.6);  // 0.95 s
    EXPECT_TRUE(OnRoot(tip));
    EXPECT_FALSE(tip->IsHiding());
    RunSeconds(0.1);  // 1.05 s: popping out
    EXPECT_TRUE(tip->IsHiding());
    EXPECT_LT(tip->Scale().x, 1);
    RunSeconds(0.3);  // 1.35 s
    EXPECT_FALSE(OnRoot(tip));
}

TEST_F(TipTest, ASecondMessageRestartsTheTimer) {
    UIManager::ShowTip("first", 1);
    RunSeconds(0.5);
    UIManager::ShowTip("second", 1);
    EXPECT_EQ(Text(), "second");  // already up: the new text shows at once
    RunSeconds(0.95);             // 1.45 s: the first timer would have hidden it
    EXPECT_TRUE(OnRoot(tip));
    EXPECT_FALSE(tip->IsHiding());
    RunSeconds(0.4);  // 1.85 s
    EXPECT_FALSE(OnRoot(tip));
}

TEST_F(TipTest, AMessageWhileItPopsOutBringsItBack) {
    UIManager::ShowTip("first", 0.5);
    RunSeconds(0.6);
    ASSERT_TRUE(tip->IsHiding());
    UIManager::ShowTip("again", 1);
    RunSeconds(0.5);
    EXPECT_TRUE(OnRoot(tip));
    EXPECT_FALSE(tip->IsHiding());
    EXPECT_EQ(Text(), "again");
    EXPECT_FLOAT_EQ(tip->Scale().x, 1);
}

TEST_F(TipTest, TheToastSitsInTheMiddleOfTheScreenAndDoesNotBlockIt) {
    Manager(1080, 2340);
    UIManager::ShowTip("金币不足", 1);
    RunSeconds(0.4);
    const engine::ui::Rect r = tip->GlobalBounds();
    EXPECT_NEAR(r.x + r.width / 2, 540, 0.5);
    EXPECT_NEAR(r.y + r.height / 2, 1170, 0.5);
    EXPECT_FALSE(tip->Modal());
    EXPECT_EQ(tip->ContentPane()->ResourceName(), "TipBox");
}

}  // namespace
}  // namespace game::testing
