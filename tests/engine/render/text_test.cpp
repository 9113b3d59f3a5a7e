// Fonts, text pictures and the 2D batch: all without a graphics API.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/core/world.h"
#include "engine/render/batch2d.h"
#include "engine/render/fonts.h"
#include "engine/render/picture.h"

namespace engine {
namespace {

// Counts the pixels whose alpha is at least minAlpha, so a test can tell that glyphs were really
// drawn and not just that a picture of the right size came back. With the default of 0.5 the faint
// pixels at glyph edges are left out.
int OpaquePixels(const Picture& p, float minAlpha = 0.5f) {
    int n = 0;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            if (p.PixelAt(x, y).a >= minAlpha) ++n;
    return n;
}

TEST(FontsTest, TheDefaultAndDeclaredFamiliesDrawChineseWithOneFace) {
    World world;
    Fonts& fonts = world.Service<Fonts>();
    // Fatal, because the loop below dereferences CjkFont() for its path.
    ASSERT_TRUE(fonts.CjkFont().has_value()) << "install fonts-wqy-microhei";
    // Only these two names are declared here. "default" has to resolve to the Chinese face without
    // it.
    for (const char* family : {"PangMenZhengDao", "黑体"})
        fonts.DrawWithCjkFont(family);
    for (const char* family : {"default", "PangMenZhengDao", "黑体"}) {
        auto face = fonts.Resolve(family);
        ASSERT_TRUE(face.has_value()) << family;
        EXPECT_EQ(face->path, fonts.CjkFont()->path);
        // 金币 (gold coin) and Latin letters from the same face: SDL_ttf has no fallback font.
        for (char32_t c : {U'金', U'币', U'A', U'7'})
            EXPECT_TRUE(fonts.ProvidesGlyph(family, c)) << family << " U+" << std::hex << uint32_t(c);
    }
}

TEST(FontsTest, TextPicturesMatchTheirMeasureAndKeepTheirColours) {
    World world;
    TextStyle style;
    style.size = 40;
    style.color = Color(1, 0, 0);
    const std::string text = "金币 1500";
    auto picture = world.Service<Fonts>().Rasterize(text, style);
    ASSERT_NE(picture, nullptr);
    const Vec2 size = world.Service<Fonts>().Measure(text, style);
    // Measure gives floats and a picture has whole pixels, so the sizes are compared after
    // truncation to int.
    EXPECT_EQ(picture->Width(), int(size.x));
    EXPECT_EQ(picture->Height(), int(size.y));
    EXPECT_GT(OpaquePixels(*picture), 100);
    // Every visible pixel is the fill colour.
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x) {
            if (picture->PixelAt(x, y).a > 0.5f) {
                // The comparison is exact, so colour must not be scaled by coverage: a pixel with
                // alpha 0.6 still has to read 1 in red.
                ASSERT_EQ(picture->PixelAt(x, y).r, 1.f);
            }
        }

    // An outline widens the picture on each side and adds its colour around the glyphs.
    style.outline = 3;
    style.outlineColor = Color(0, 0, 1);
    auto outlined = world.Service<Fonts>().Rasterize(text, style);
    ASSERT_NE(outlined, nullptr);
    // An outline of 3 adds 3 pixels on the left and 3 on the right, 6 in all.
    EXPECT_EQ(outlined->Width(), picture->Width() + 6);
    EXPECT_GT(OpaquePixels(*outlined), OpaquePixels(*picture));
    bool sawOutline = false;
    // Both loops test the flag, so the scan ends at the first hit. The fill is pure red with no
    // blue, so a nearly opaque, strongly blue pixel can only come from the outline.
    for (int x = 0; x < outlined->Width() && !sawOutline; ++x)
        for (int y = 0; y < outlined->Height() && !sawOutline; ++y)
            sawOutline = outlined->PixelAt(x, y).a > 0.9f && outlined->PixelAt(x, y).b > 0.9f;
    EXPECT_TRUE(sawOutline);
}

TEST(FontsTest, SameTextAndStyleShareOnePicture) {
    World world;
    TextStyle style;
    auto a = world.Service<Fonts>().Rasterize("起步", style);
    auto b = world.Service<Fonts>().Rasterize("起步", style);
    // Compares the pointers, not the pixels: the second call must hand back the same picture
    // object.
    EXPECT_EQ(a, b);
    style.size = 33;
    // Only the size differs here, so size has to be part of what a shared picture is looked up by.
    EXPECT_NE(world.Service<Fonts>().Rasterize("起步", style), a);
    // Empty text gives null and not an empty picture, so callers must check before using the
    // result.
    EXPECT_EQ(world.Service<Fonts>().Rasterize("", style), nullptr);
}

// Sizes and pictures are cached by family name: drawing a family from another file must not
// keep what the old file gave.
TEST(FontsTest, AFamilyMovedToAnotherFileIsMeasuredAndDrawnAfresh) {
    World world;
    Fonts& fonts = world.Service<Fonts>();
    ASSERT_TRUE(fonts.CjkFont().has_value()) << "install fonts-wqy-microhei";
    fonts.RegisterFamily("Title", *fonts.CjkFont());
    TextStyle style;
    style.family = "Title";
    const Vec2 size = fonts.Measure("金币 120", style);
    EXPECT_GT(size.x, 0);
    // Asking twice before the family moves makes sure a repeated measure agrees with the first,
    // and leaves a size behind that could go stale.
    EXPECT_EQ(fonts.Measure("金币 120", style), size);
    ASSERT_NE(fonts.Rasterize("金币 120", style), nullptr);

    // The same name is registered again, now for a file that cannot be opened. A stale entry would
    // show below as a non-zero size or a non-null picture.
    fonts.RegisterFamily("Title", FontFile{"/nonexistent/title.ttf", 0});
    EXPECT_EQ(fonts.Measure("金币 120", style), Vec2(0, 0));
    EXPECT_EQ(fonts.Rasterize("金币 120", style), nullptr);
}

// One open font serves every size and outline of a face: whatever was drawn or measured before,
// a text comes out as it does from fonts that never drew anything else.
TEST(FontsTest, ATextDrawsTheSameWhateverSizesAndOutlinesCameBefore) {
    struct Use {
        float size, outline;
    };
    const Use uses[] = {{40, 3}, {24, 0}, {40, 0}, {24, 2}, {40, 3}, {61, 0}, {24, 0}};
    World drawnInTurn;
    Fonts& inTurn = drawnInTurn.Service<Fonts>();
    for (size_t i = 0; i < std::size(uses); ++i) {
        TextStyle style;
        style.size = uses[i].size;
        style.outline = uses[i].outline;
        style.outlineColor = Color(0, 0, 1);
        // A new text each time, so that nothing comes from the picture cache.
        const std::string text = "金币 " + std::to_string(i);
        World alone;
        Fonts& fresh = alone.Service<Fonts>();
        const auto expected = fresh.Rasterize(text, style);
        const auto got = inTurn.Rasterize(text, style);
        ASSERT_TRUE(expected && got) << i;
        EXPECT_EQ(got->Width(), expected->Width()) << i;
        EXPECT_EQ(got->Height(), expected->Height()) << i;
        EXPECT_TRUE(got->Rgba() == expected->Rgba()) << i;
        EXPECT_EQ(inTurn.LineHeight(style), fresh.LineHeight(style)) << i;
    }
}

TEST(FontsTest, LinesBreakAtNewlines) {
    World world;
    TextStyle style;
    const Vec2 one = world.Service<Fonts>().Measure("第一行", style);
    const Vec2 two = world.Service<Fonts>().Measure("第一行\n第二行更长", style);
    EXPECT_GT(two.y, one.y * 1.5f);
    // The second line adds exactly one LineHeight, so line spacing can be relied on when text is
    // laid out by hand.
    EXPECT_FLOAT_EQ(two.y - one.y, world.Service<Fonts>().LineHeight(style));
    // The second line has five characters against three, and the widest line decides the width.
    EXPECT_GT(two.x, one.x);
    auto picture = world.Service<Fonts>().Rasterize("第一行\n第二行更长", style);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Height(), int(two.y));
}

// Seven draws become five commands: the two plain shapes, the two images of one picture, and one
// for each of the three clip states that follow.
TEST(Batch2DTest, CommandsSplitWhereThePictureOrTheClipChanges) {
    World world;
    Batch2D batch(100, 100);
    auto picture = std::make_shared<Picture>(2, 2, Color(1, 1, 1));
    batch.DrawRect({0, 0, 10, 10}, Color(1, 0, 0));
    batch.DrawRoundedRect({10, 0, 10, 10}, 3, Color(0, 1, 0));
    batch.DrawImage({20, 0, 10, 10}, picture);
    batch.DrawImage({30, 0, 10, 10}, picture);
    batch.PushClip({0, 0, 50, 50});
    // This clip spans 25 to 75 on both axes and the outer one ends at 50, which leaves 25 to 50, a
    // square of 25.
    batch.PushClip({25, 25, 50, 50});
    batch.DrawRect({0, 0, 100, 100}, Color(0, 0, 1));
    batch.PopClip();
    // The same rectangle as before, but the outer clip is back in force, so it needs a command of
    // its own.
    batch.DrawRect({0, 0, 100, 100}, Color(0, 0, 1));
    batch.PopClip();
    batch.PopClip();  // one pop too many is harmless
    batch.DrawRect({0, 0, 1, 1}, Color(0, 0, 1));

    const auto& commands = batch.Commands();
    ASSERT_EQ(commands.size(), 5u);
    // Each shape is two triangles of three vertices, so two shapes make 12. A corner radius alone
    // does not split a command.
    EXPECT_EQ(commands[0].vertexCount, 12u);  // the two shapes share one command
    EXPECT_EQ(commands[1].picture, picture);
    EXPECT_EQ(commands[1].vertexCount, 12u);
    EXPECT_TRUE(commands[2].clipped);
    EXPECT_EQ(commands[2].clip, (Rect2D{25, 25, 25, 25}));  // nested clips intersect
    EXPECT_EQ(commands[3].clip, (Rect2D{0, 0, 50, 50}));
    EXPECT_FALSE(commands[4].clipped);
}

TEST(Batch2DTest, OpacityTransformsAndEmptyShapesShapeTheVertices) {
    World world;
    Batch2D batch(100, 100);
    // Nested opacities multiply: 0.5 * 0.5 = 0.25, the alpha expected of the vertex colour below.
    batch.PushOpacity(0.5f);
    batch.PushOpacity(0.5f);
    // glm takes a matrix column by column, so the translation is the third group of three numbers.
    batch.PushTransform(glm::mat3(1, 0, 0, 0, 1, 0, 40, 20, 1));  // move by (40, 20)
    batch.DrawRect({0, 0, 10, 10}, Color(1, 1, 1, 1));
    batch.PopTransform();
    batch.PopOpacity();
    batch.DrawRect({0, 0, 0, 10}, Color(1, 1, 1));      // no area
    batch.DrawRect({0, 0, 10, 10}, Color(1, 1, 1, 0));  // invisible
    batch.PushClip({200, 200, 10, 10});                 // off the target
    batch.DrawRect({0, 0, 10, 10}, Color(1, 1, 1));
    batch.PopClip();
    // Of the four rectangles only the first leaves vertices; the other three must add none at all.
    ASSERT_EQ(batch.Vertices().size(), 6u);
    const Batch2D::Vertex& v = batch.Vertices()[0];
    EXPECT_EQ(v.position, Vec2(40, 20));
    // The expected colour goes through the same 8-bit packing, so both sides round alike.
    EXPECT_EQ(v.color, Color(1, 1, 1, 0.25f).PackRgba8());
}

TEST(Batch2DTest, SoftEdgesReachBeyondTheShape) {
    World world;
    Batch2D batch(100, 100);
    batch.DrawRoundedRect({10, 10, 20, 20}, 5, Color(0, 0, 0, 0.3f), 8);
    float minX = 1e9f;
    for (const auto& v : batch.Vertices())
        minX = std::min(minX, v.position.x);
    // The left edge is at 10 and the softness is 8, so the vertices start at 10 - 8 / 2 = 6.
    EXPECT_FLOAT_EQ(minX, 6);  // half the softness outside the edge
    // Half of the shape's own width, 20 / 2, without the soft margin, even though the vertices
    // reach further out.
    EXPECT_FLOAT_EQ(batch.Vertices()[0].halfSize.x, 10);
}

TEST(Batch2DTest, TextIsPlacedByItsAlignment) {
    World world;
    Batch2D batch(400, 100);
    TextStyle style;
    const Rect2D left = batch.DrawText("Go", {200, 10}, style, TextAlign::Left);
    const Rect2D centre = batch.DrawText("Go", {200, 10}, style, TextAlign::Center);
    const Rect2D right = batch.DrawText("Go", {200, 10}, style, TextAlign::Right);
    // With a width of zero the alignment checks below would all hold at x = 200 and prove nothing.
    ASSERT_GT(left.width, 0);
    EXPECT_FLOAT_EQ(left.x, 200);
    EXPECT_FLOAT_EQ(centre.x, 200 - left.width / 2);
    EXPECT_FLOAT_EQ(right.Right(), 200);
    // Measuring without a batch must agree with the rectangle DrawText returned, or text placed by
    // its measure would be off.
    EXPECT_EQ(Batch2D::MeasureText("Go", style), Vec2(left.width, left.height));
}

}  // namespace
}  // namespace engine
