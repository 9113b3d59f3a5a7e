// The world's pictures: one decode per file whether asked for by name or by file, decoding ahead
// on a loader thread, and pictures larger than the screen kept at the size that covers it.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/fonts.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using testing::TempAssets;

struct CoverCase {
    int width, height;              // the picture
    int screenWidth, screenHeight;  // what it must cover
    int expectWidth, expectHeight;
};

class ReduceToCoverTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(ReduceToCoverTest, KeepsTheSmallestSizeThatCoversTheScreen) {
    const CoverCase& c = GetParam();
    auto picture = std::make_shared<Picture>(c.width, c.height, Color(0.2f, 0.4f, 0.6f, 1));
    auto reduced = ReduceToCover(picture, c.screenWidth, c.screenHeight);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->Width(), c.expectWidth);
    EXPECT_EQ(reduced->Height(), c.expectHeight);
    if (reduced->Width() == c.width && reduced->Height() == c.height) {
        EXPECT_EQ(reduced, picture);
    }
    // A flat picture stays the same colour.
    const Color mid = reduced->PixelAt(reduced->Width() / 2, reduced->Height() / 2);
    EXPECT_NEAR(mid.g, 0.4f, 1.f / 255);
    EXPECT_NEAR(mid.a, 1.f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ReduceToCoverTest,
    ::testing::Values(CoverCase{1080, 1920, 540, 960, 540, 960},
                      // A taller screen: the height decides, and the width still covers it.
                      CoverCase{1080, 1920, 540, 1200, 675, 1200},
                      // Not larger both ways, or no screen: left alone.
                      CoverCase{100, 100, 200, 50, 100, 100}, CoverCase{90, 160, 90, 160, 90, 160},
                      CoverCase{64, 64, 0, 0, 64, 64},
                      // Not a whole ratio: rounded up, never below the screen.
                      CoverCase{1000, 1000, 333, 333, 333, 333}));

TEST(ReduceToCoverTest, AveragesInPremultipliedAlpha) {
    // Opaque red beside transparent blue: the blend is half-transparent red, not purple.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0};
    auto picture = std::make_shared<Picture>(2, 2, std::move(rgba));
    auto reduced = ReduceToCover(picture, 1, 1);
    ASSERT_EQ(reduced->Width(), 1);
    const Color c = reduced->PixelAt(0, 0);
    EXPECT_NEAR(c.r, 1.f, 1.f / 255);
    EXPECT_NEAR(c.b, 0.f, 1.f / 255);
    EXPECT_NEAR(c.a, 0.5f, 1.f / 255);
}

class PictureCacheTest : public testing::RenderFixture {
  protected:
    PictureCacheTest() { world_.Resources().AddRoot(assets_.root); }
    TempAssets assets_;
};

TEST_F(PictureCacheTest, ANameAndItsFileShareOneDecodeReducedToTheScreen) {
    assets_.AddPicture("big_bg", 2 * kWidth, 2 * kHeight, Color(0, 1, 0), Color(1, 0, 0));
    auto byName = Pictures::Get(world_.Resources(), "big_bg");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->Width(), kWidth);
    EXPECT_EQ(byName->Height(), kHeight);
    EXPECT_EQ(byName->PixelAt(0, 0), Color(1, 0, 0));
    EXPECT_EQ(byName->PixelAt(0, kHeight - 1), Color(0, 1, 0));
    EXPECT_EQ(Pictures::GetFile(world_.Resources(), assets_.root / "pictures" / "big_bg.png"), byName);
}

TEST_F(PictureCacheTest, APreloadedPictureIsTheOneDrawnAndAMissingOneIsReportedOnce) {
    assets_.AddPicture("early", 8, 8, Color(0, 0, 1));
    Pictures::Preload(world_.Resources(), "early");
    Pictures::Preload(world_.Resources(), "early");  // asked for twice: one decode
    auto first = Pictures::Get(world_.Resources(), "early");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PixelAt(3, 3), Color(0, 0, 1));
    EXPECT_EQ(Pictures::Get(world_.Resources(), "early"), first);

    Pictures::Preload(world_.Resources(), "absent");
    EXPECT_EQ(Pictures::Get(world_.Resources(), "absent"), nullptr);
    int reports = 0;
    for (const auto& m : log_.messages)
        reports += m.kind == LogKind::Error && m.text.find("absent") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(PictureCacheTest, AFileThatIsNotAPictureIsReportedWhenAskedForAfterPreloading) {
    std::ofstream(assets_.root / "pictures" / "broken.png") << "not a png";
    Pictures::Preload(world_.Resources(), "broken");
    EXPECT_EQ(Pictures::Get(world_.Resources(), "broken"), nullptr);
    EXPECT_TRUE(log_.Contains(LogKind::Error, "broken.png"));
}

// A low-memory warning lets go of what nothing holds and what can be made again: a picture or
// a text still in use stays the very one, and one let go comes back the same when asked for.
TEST_F(PictureCacheTest, ReleasingKeepsWhatIsHeldAndFreesWhatCanBeMadeAgain) {
    assets_.AddPicture("held", 16, 8, Color(0, 0, 1));
    assets_.AddPicture("dropped", 32, 4, Color(1, 0, 0), Color(0, 1, 0));
    auto held = Pictures::Get(world_.Resources(), "held");
    ASSERT_NE(Pictures::Get(world_.Resources(), "dropped"), nullptr);
    const std::vector<uint8_t> droppedPixels = Pictures::Get(world_.Resources(), "dropped")->Rgba();
    TextStyle style;
    style.size = 24;
    Fonts& fonts = world_.Service<Fonts>();
    auto heldText = fonts.Rasterize("held", style);
    ASSERT_NE(heldText, nullptr);
    const size_t textBytes = fonts.Rasterize("dropped text", style)->Rgba().capacity();

    // What the low-memory notice lets go of (App::DropCaches).
    const auto release = [&] { return Pictures::DropUnused(world_) + fonts.DropUnusedTexts(); };
    EXPECT_EQ(release(), 32u * 4 * 4 + textBytes);
    // Nothing more to let go.
    EXPECT_EQ(release(), 0u);
    EXPECT_EQ(Pictures::Get(world_.Resources(), "held"), held);
    EXPECT_EQ(fonts.Rasterize("held", style), heldText);
    EXPECT_EQ(fonts.CachedTextCount(), 1u);
    auto again = Pictures::Get(world_.Resources(), "dropped");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Rgba(), droppedPixels);
    EXPECT_EQ(fonts.Rasterize("dropped text", style)->Rgba().capacity(), textBytes);
}

// Pixels let go are decoded again from the file; a file that no longer has the picture's size
// cannot give them, and the picture reads as transparent rather than out of its bounds.
TEST_F(PictureCacheTest, PixelsLetGoComeBackFromTheFileOrAsTransparencyWhenItChanged) {
    assets_.AddPicture("kept", 12, 6, Color(0, 1, 0), Color(1, 0, 1));
    auto picture = Pictures::Get(world_.Resources(), "kept");
    ASSERT_NE(picture, nullptr);
    const std::vector<uint8_t> pixels = picture->Rgba();
    EXPECT_EQ(picture->ReleasePixels(), pixels.size());
    EXPECT_EQ(picture->ReleasePixels(), 0u);
    EXPECT_EQ(picture->Rgba(), pixels);

    picture->ReleasePixels();
    assets_.AddPicture("kept", 6, 6, Color(0, 1, 0));
    EXPECT_EQ(picture->Rgba(), std::vector<uint8_t>(pixels.size(), 0));
    EXPECT_TRUE(log_.Contains(LogKind::Error, "kept.png"));
}

}  // namespace
}  // namespace engine
