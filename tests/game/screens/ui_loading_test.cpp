// The loading screen on the real layout: its bar, its background picture and how it fills
// screens of other shapes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/core/events.h"
#include "game/presentation/bg_ctrl.h"
#include "game/presentation/presentation_registration.h"
#include "game/screens/ui_loading.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {
namespace {

class LoadingTest : public ScreensTest {
  protected:
    UILoading* Open(int w = 1080, int h = 1920) { return Manager(w, h)->OpenPanel<UILoading>("UILoading"); }
};

TEST_F(LoadingTest, TheLayoutHoldsTheBarAndTheBackgroundAssetGuard) {
    UILoading* loading = Open();
    ASSERT_NE(loading->gProgressBar, nullptr);
    ASSERT_NE(loading->bg, nullptr);
    EXPECT_EQ(loading->gProgressBar->Min(), 0);
    EXPECT_EQ(loading->gProgressBar->Max(), 100);
    EXPECT_EQ(loading->UIObject->GetChild("n5"), loading->gProgressBar);
    EXPECT_EQ(loading->UIObject->GetChild("n7"), loading->bg);
}

TEST_F(LoadingTest, ShowingPicksThePictureOfTheComingBackground) {
    UILoading* loading = Open();
    EXPECT_EQ(loading->bg->URL(), "bg0");
    SendArgs(EventID::BgChange, int32_t(2));
    loading->Show();
    EXPECT_EQ(loading->bg->URL(), "bg2");
    SendArgs(EventID::BgChange, int32_t(3));
    UIManager::Instance()->OpenPanel<UILoading>("UILoading");
    EXPECT_EQ(loading->bg->URL(), "bg3");
    // Every background has a picture, drawn or generated.
    for (int i = 0; i < 4; ++i) {
        SendArgs(EventID::BgChange, int32_t(i));
        loading->Show();
        engine::ui::DrawList list;
        Root()->BuildDrawList(list);
        bool drawn = false;
        for (const auto& c : list.Commands())
            drawn = drawn || c.element == "n7";
        EXPECT_TRUE(drawn) << "bg" << i;
    }
}

// The race background and the loading screen know each other only by the bus: the picture the
// background draws is the one the loading screen shows next.
TEST_F(LoadingTest, TheNextShowingHasThePictureTheRaceBackgroundDrew) {
    RegisterPresentationComponents(world_.Registry());
    world_.Resources().AddTemplate("TestBg", nlohmann::json::parse(R"({"name": "Bg", "components": [
        {"type": "SpriteRenderer", "background": true, "sprite": "bg_sky"},
        {"type": "BgCtrl", "BgSprites": ["bg_sky", "bg_hills", "bg_city", "bg_sunset"]}]})"));
    BgCtrl* ctrl = world_.Instantiate("TestBg")->GetComponent<BgCtrl>();
    UILoading* loading = Open();
    world_.Random().Seed(5);
    std::set<int32_t> seen;
    for (int i = 0; i < 12; ++i) {
        loading->Show();
        const std::string before = loading->bg->URL();
        // As in a level load, the pick comes while the screen is up; it keeps its picture.
        ctrl->RamdomBg();
        EXPECT_EQ(loading->bg->URL(), before);
        loading->Show();
        EXPECT_EQ(loading->bg->URL(), "bg" + std::to_string(ctrl->GetIndex()));
        seen.insert(ctrl->GetIndex());
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(LoadingTest, ProgressTweensTheBarOrSetsItAtOnce) {
    UILoading* loading = Open();
    loading->Progress(0);
    engine::TweenHandle tween = loading->Progress(100, 1.5);
    RunSeconds(0.75);
    EXPECT_GT(loading->gProgressBar->Value(), 50);
    EXPECT_LT(loading->gProgressBar->Value(), 100);
    EXPECT_TRUE(tween.Active());
    // 0.75 s and 0.8 s make 1.55 s, just past the tween's 1.5 s.
    RunSeconds(0.8);
    EXPECT_FALSE(tween.Active());
    EXPECT_EQ(loading->gProgressBar->Value(), 100);

    loading->Progress(50);
    EXPECT_EQ(loading->gProgressBar->Value(), 50);
    auto* bar = loading->gProgressBar->GetChild("bar");
    // The full bar is 804 wide, so 50 of 100 leaves 402.
    EXPECT_NEAR(bar->Width(), 804 / 2.f, 0.5);
    EXPECT_EQ(loading->gProgressBar->GetChild("title")->Text(), "50%");
}

TEST_F(LoadingTest, OnATallScreenTheBarStaysAtTheBottomAndTheBackgroundCoversAll) {
    UILoading* loading = Open(1080, 2340);
    // The bar ends at 1650 + 76 = 1726, which leaves 194 below it. On a screen 2340 high its lower
    // edge must then lie at 2146.
    const float bottomGap = 1920 - (1650 + 76);
    EXPECT_NEAR(loading->gProgressBar->Y() + loading->gProgressBar->Height(), 2340 - bottomGap, 0.5);
    EXPECT_EQ(loading->bg->Size(), engine::Vec2(1080, 2340));
    // Emptied and filled again, the bar's shine keeps its margins.
    loading->Progress(0);
    loading->Progress(100);
    auto* shine = loading->gProgressBar->GetChild("bar")->As<engine::ui::GComponent>()->GetChild("shine");
    EXPECT_NEAR(shine->Width(), 768, 0.5);
}

}  // namespace
}  // namespace game::testing
