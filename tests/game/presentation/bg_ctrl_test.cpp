/*
 * Tests how BgCtrl picks a background at random, shows it on the SpriteRenderer beside it, and
 * reports the index of the picture shown. The fixture builds one object from a template with four
 * pictures, and the tests change its list or its renderer directly. The last test leaves the
 * component's behaviour aside and checks the picture files themselves.
 */
#include "game/presentation/bg_ctrl.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "engine/render/picture.h"
#include "game/presentation/presentation_registration.h"
#include "tests/game/support/game_fixture.h"

namespace game::testing {
namespace {

class BgCtrlTest : public GameFixture {
  protected:
    BgCtrlTest() {
        world_.Resources().AddRoot(LEGRACE_GENERATED_DIR);
        // Must come before Instantiate, because the template names BgCtrl by its type string.
        RegisterPresentationComponents(world_.Registry());
        world_.Resources().AddTemplate("TestBg", nlohmann::json::parse(R"({"name": "Bg", "components": [
            {"type": "SpriteRenderer", "background": true, "sprite": "bg_sky"},
            {"type": "BgCtrl", "BgSprites": ["bg_sky", "bg_hills", "bg_city", "bg_sunset"]}]})"));
        engine::SceneObject* bg = world_.Instantiate("TestBg");
        ctrl_ = bg->GetComponent<BgCtrl>();
        renderer_ = bg->GetComponent<engine::SpriteRenderer>();
    }

    BgCtrl* ctrl_;
    engine::SpriteRenderer* renderer_;
};

// A repeated name gives its last index: showing "a" in a, b, a, c gives 2. An unlisted picture, an
// empty list and no picture give 0, the same answer as the first place.
TEST_F(BgCtrlTest, GetIndexNamesTheShownPicturesLastPlace) {
    struct Case {
        std::vector<std::string> sprites;
        std::string shown;
        int32_t index;
    };
    for (const Case& c : {Case{{"a", "b", "c"}, "b", 1}, Case{{"a", "b", "a", "c"}, "a", 2},
                          Case{{"a", "b"}, "z", 0}, Case{{}, "a", 0}, Case{{"a", "b"}, "", 0}}) {
        ctrl_->BgSprites = c.sprites;
        renderer_->SetSprite(c.shown);
        EXPECT_EQ(ctrl_->GetIndex(), c.index) << "showing \"" << c.shown << "\"";
    }
    ctrl_->spriteRenderer = nullptr;
    world_.Destroy(renderer_);
    // A destroyed component goes at the end of the frame, so one frame must pass before GetIndex()
    // is asked without a renderer.
    RunFrames(1);
    EXPECT_EQ(ctrl_->GetIndex(), 0);
}

TEST_F(BgCtrlTest, RamdomBgDrawsFromTheWorldsRandomNumbers) {
    world_.Random().Seed(77);
    // A twin generator with the same seed predicts each pick. It stays in step as long as
    // RamdomBg() draws exactly one number per call, from 0 up to but not including 4.
    engine::Random same(77);
    std::set<int32_t> seen;
    for (int i = 0; i < 40; ++i) {
        ctrl_->RamdomBg();
        const int32_t expected = same.Range(0, 4);
        EXPECT_EQ(renderer_->Sprite(), ctrl_->BgSprites[size_t(expected)]);
        EXPECT_EQ(ctrl_->GetIndex(), expected);
        seen.insert(ctrl_->GetIndex());
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(BgCtrlTest, RamdomBgWithNoPicturesWarnsAndKeepsThePicture) {
    ctrl_->BgSprites.clear();
    ctrl_->RamdomBg();
    EXPECT_EQ(renderer_->Sprite(), "bg_sky");
    EXPECT_TRUE(log_.Contains(engine::LogKind::Warning, "BgCtrl"));
}

TEST_F(BgCtrlTest, EveryBackgroundIsAGeneratedPortraitPictureAssetGuard) {
    for (const std::string& name : ctrl_->BgSprites) {
        auto picture = engine::Pictures::Get(world_.Resources(), name);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->Width(), 1080) << name;
        EXPECT_EQ(picture->Height(), 1920) << name;
        // Sky at the top: more blue than red, except in the sunset.
        const engine::Color top = picture->PixelAt(540, 10);
        if (name != "bg_sunset") {
            EXPECT_GT(top.b, top.r) << name;
        }
    }
}

}  // namespace
}  // namespace game::testing
