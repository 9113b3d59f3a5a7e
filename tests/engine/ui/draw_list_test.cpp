// The draw list: what a renderer gets, in what order, with which transform and alpha.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Records the UI into a draw list and examines the commands a renderer would receive, picked out
// by element name. A command carries a transform, an alpha and a payload whose type tells shape,
// image, text, clip or hosted object apart. Elements come from the Geo package or are built in
// code and added to the root, and a changed property is seen by drawing again. The text and font
// tests check the measuring, line breaking and name lookup directly, without a draw list.
class DrawListTest : public UiTest {};

// Gives null when the payload holds another type, so callers check before they dereference. The
// pointer leads into the command itself, so the commands must be kept in a variable for as long as
// it is used.
template <class T>
const T* As(const DrawCommand& c) {
    return std::get_if<T>(&c.payload);
}

TEST_F(DrawListTest, ChildrenDrawInOrderWithTheirTransformAndAlpha) {
    SetScreen(720, 1280);
    root()->SetContentScaleFactor(1080, 1920);
    auto frame = Show("Geo", "Frame");
    frame->SetAlpha(0.5f);
    frame->GetChild("box")->SetAlpha(0.5f);
    frame->GetChild("ctr")->SetVisible(false);
    const DrawList list = Draw();

    // Neighbouring commands of one element are merged into one name. "win" still appears twice,
    // because its child peek draws between its clip push and its clip pop, while the two shapes of
    // "pic" count once. The hidden ctr is absent.
    std::vector<std::string> order;
    for (const auto& c : list.Commands())
        if (order.empty() || order.back() != c.element) order.push_back(c.element);
    EXPECT_EQ(order, (std::vector<std::string>{"dot", "spun", "rb", "wide", "pic", "win", "peek", "win"}));

    const auto dot = CommandsOf(list, "dot");
    ASSERT_EQ(dot.size(), 1u);
    // Alpha multiplies down the tree: 0.5 for the frame times 0.5 for the box.
    EXPECT_FLOAT_EQ(dot[0].alpha, 0.25f);
    const Vec2 corner = dot[0].transform.Apply({0, 0});
    EXPECT_NEAR(corner.x, 150 * 2.f / 3.f, 1e-3);  // (50 + 100) design pixels, at 2/3
    EXPECT_NEAR(corner.y, 70 * 2.f / 3.f, 1e-3);
    ASSERT_NE(As<ShapeCmd>(dot[0]), nullptr);
    // The rect stays in the element's own pixels. Position and the 2/3 scale are in the transform
    // alone, so a renderer must apply it.
    EXPECT_EQ(As<ShapeCmd>(dot[0])->rect, (Rect{0, 0, 10, 10}));
}

TEST_F(DrawListTest, AClippingComponentWrapsItsChildren) {
    auto frame = Show("Geo", "Frame");
    const auto win = CommandsOf(Draw(), "win");
    ASSERT_EQ(win.size(), 2u);
    ASSERT_NE(As<ClipPushCmd>(win[0]), nullptr);
    EXPECT_EQ(As<ClipPushCmd>(win[0])->rect, (Rect{0, 0, 100, 100}));
    EXPECT_NE(As<ClipPopCmd>(win[1]), nullptr);
    // Hidden outside the clip, and untouchable there too.
    GObject* peek = frame->GetChildByPath("win/peek");
    // A point outside the clip falls through to the root, even though it lies on peek itself.
    EXPECT_EQ(root()->HitTestScreen(peek->LocalToGlobal({60, 60})), root());
    EXPECT_EQ(root()->HitTestScreen(peek->LocalToGlobal({10, 10})), peek);
}

TEST_F(DrawListTest, APictureMadeOfShapesIsDrawnAsShapesFittedToTheElement) {
    Show("Geo", "Frame");
    const auto pic = CommandsOf(Draw(), "pic");
    ASSERT_EQ(pic.size(), 2u);
    const auto* disc = As<ShapeCmd>(pic[0]);
    const auto* spot = As<ShapeCmd>(pic[1]);
    ASSERT_TRUE(disc && spot);
    EXPECT_EQ(disc->shape, ShapeType::Ellipse);
    EXPECT_EQ(disc->rect, (Rect{0, 0, 100, 100}));  // 50 x 50 picture on a 100 x 100 image
    // The picture is drawn at twice its size, so the spot's position, its size and its corner
    // radius must all double together.
    EXPECT_EQ(spot->rect, (Rect{40, 40, 20, 20}));
    EXPECT_FLOAT_EQ(spot->radius[0], 8);
}

TEST_F(DrawListTest, ALoaderFitsItsPictureByItsFillMode) {
    UIPackage::AddPackage("Geo");
    struct Case {
        FillType fill;
        std::vector<Rect> rects;  // of the disc; a clip comes first when it overflows
        bool clipped;
    };
    // The 50 x 50 "sun" in a 200 x 100 loader, centred.
    const Case cases[] = {
        {FillType::None, {{75, 25, 50, 50}}, false},
        {FillType::Scale, {{50, 0, 100, 100}}, false},
        {FillType::ScaleFree, {{0, 0, 200, 100}}, false},
        {FillType::ScaleNoBorder, {{0, -50, 200, 200}}, true},
    };
    // None keeps 50 x 50, centred at (200 - 50) / 2 = 75 and 25. Scale takes the smaller ratio, 2,
    // giving 100 x 100 at x 50. ScaleFree stretches each axis by its own ratio, 4 and 2.
    // ScaleNoBorder takes the larger, 4, so a 200 x 200 disc starts at y (100 - 200) / 2 = -50 and
    // needs a clip.
    for (const Case& c : cases) {
        auto loader = std::make_shared<GLoader>();
        loader->SetName("ld");
        loader->SetSize(200, 100);
        loader->SetURL("Geo/sun");
        loader->fill = c.fill;
        root()->AddChild(loader);
        const auto cmds = CommandsOf(Draw(), "ld");
        // Every round names its loader "ld", so the old one must leave the root before the next
        // draw. The recorded commands stay valid for the checks below.
        loader->RemoveFromParent();
        ASSERT_FALSE(cmds.empty());
        // When a clip is pushed it is the first command, which moves the disc to index 1.
        const size_t first = c.clipped ? 1 : 0;
        EXPECT_EQ(As<ClipPushCmd>(cmds[0]) != nullptr, c.clipped);
        ASSERT_NE(As<ShapeCmd>(cmds[first]), nullptr);
        EXPECT_EQ(As<ShapeCmd>(cmds[first])->rect, c.rects[0]) << int(c.fill);
    }
}

TEST_F(DrawListTest, APictureFileIsPreferredToItsShapesAndCroppedToTheBox) {
    UIPackage* geo = UIPackage::AddPackage("Geo");
    const Picture* alias = geo->FindPicture("alias");
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->kind, Picture::Kind::File);  // the resource PNG it names exists
    EXPECT_EQ(alias->size, Vec2(4, 2));
    EXPECT_EQ(geo->FindPicture("lost")->kind, Picture::Kind::Shapes);

    auto loader = std::make_shared<GLoader>();
    loader->SetName("ld");
    loader->SetSize(100, 100);
    loader->SetURL("Geo/alias");
    loader->fill = FillType::ScaleNoBorder;  // 4 x 2 covering 100 x 100: the middle half shows
    root()->AddChild(loader);
    const auto cmds = CommandsOf(Draw(), "ld");
    // A file is cropped through its uv, so there is one command and no clip pair as with
    // overflowing shapes.
    ASSERT_EQ(cmds.size(), 1u);
    const auto* img = As<ImageCmd>(cmds[0]);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->picture, "alias");
    EXPECT_NE(img->file.find("tiny.png"), std::string::npos);
    EXPECT_EQ(img->rect, (Rect{0, 0, 100, 100}));
    // Covering the box takes a scale of max(100 / 4, 100 / 2) = 50, which makes the picture 200 x
    // 100. Half of its width is too much, a quarter on either side, so u starts at 0.25 and spans
    // 0.5.
    EXPECT_EQ(img->uv, (Rect{0.25f, 0, 0.5f, 1}));
}

TEST_F(DrawListTest, AMissingPictureDrawsNothingAndIsReportedOnce) {
    auto loader = std::make_shared<GLoader>();
    loader->SetName("ld");
    loader->SetSize(10, 10);
    loader->SetURL("Geo/nowhere-to-be-seen");
    UIPackage::AddPackage("Geo");
    root()->AddChild(loader);
    EXPECT_TRUE(CommandsOf(Draw(), "ld").empty());
    // Drawing repeats for as long as the element is shown, so a second pass must not log the same
    // missing picture again.
    Draw();
    EXPECT_EQ(log.Count(LogKind::Warning, "nowhere-to-be-seen"), 1);
}

TEST_F(DrawListTest, TextIsLaidOutByTheMeasurerAndAligned) {
    auto text = std::make_shared<GTextField>();
    text->SetName("t");
    text->SetSize(400, 100);
    text->SetFontSize(40);
    text->SetAlign(AlignType::Center);
    text->SetVAlign(VertAlignType::Middle);
    text->SetText("金币不足");
    text->outline = 3;
    root()->AddChild(text);
    const auto cmds = CommandsOf(Draw(), "t");
    ASSERT_EQ(cmds.size(), 1u);
    const auto* run = As<TextCmd>(cmds[0]);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->lines.size(), 1u);
    EXPECT_FLOAT_EQ(run->lines[0].width, 160);  // four wide glyphs of 40
    // Centred across: (400 - 160) / 2.
    EXPECT_FLOAT_EQ(run->lines[0].x, 120);
    EXPECT_FLOAT_EQ(run->lines[0].y, 25);  // one 50 px line in 100
    EXPECT_EQ(run->font, "default");       // no family given: the toolkit's default
    EXPECT_FLOAT_EQ(run->outline, 3);
}

TEST_F(DrawListTest, FontFamiliesResolveThroughTheirRegistration) {
    // This refers to the live configuration, so the changes made below take effect on the next
    // lookup.
    UIConfig& config = World::Current().Service<UIStage>().Config();
    EXPECT_EQ(config.ResolveFont(""), "default");
    EXPECT_EQ(config.ResolveFont("黑体"), "default");  // unknown: the default
    config.defaultFont = "Other";
    // The first argument is the font to use and the second a family name that layouts may give.
    // Afterwards both names resolve to the first, and an unregistered one falls back to whatever
    // defaultFont holds at the time of the call.
    config.RegisterFont("PangMenZhengDao", "黑体");
    EXPECT_EQ(config.ResolveFont("黑体"), "PangMenZhengDao");
    EXPECT_EQ(config.ResolveFont("PangMenZhengDao"), "PangMenZhengDao");
    EXPECT_EQ(config.ResolveFont("Serif"), "Other");
}

TEST(TextLayout, BreaksLinesAtTheWidthKeepingLatinWordsWhole) {
    const TextFormat f{"", 20, 0, 0};  // Latin 11 px, CJK 20 px a glyph
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one two three", 90, {"one two", "three"}},
        {"一二三四五", 60, {"一二三", "四五"}},
        {"ab\ncd", 0, {"ab", "cd"}},
        {"", 100, {""}},
        {"abcdefghij", 33, {"abc", "def", "ghi", "j"}},  // no space: cut anywhere
    };
    // "one two" takes 7 * 11 = 77 of the 90 pixels and the whole text 143, so it breaks at the
    // second space, which is dropped. Three letters fill 33 exactly and still fit. A width of 0
    // sets no limit, though a newline still breaks, and empty text yields one empty line.
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& l : BreakLines(c.text, f, c.width))
            got.push_back(l.text);
        EXPECT_EQ(got, c.lines) << c.text << " in " << c.width;
    }
}

TEST_F(DrawListTest, AutoSizedTextTakesTheSizeOfItsText) {
    auto text = std::make_shared<GTextField>();
    text->SetFontSize(20);
    text->SetAutoSize(AutoSizeType::Both);
    text->SetText("ab\n一二");
    // The width is that of the widest line, two CJK glyphs of 20, as "ab" needs only 22. The
    // height is two lines of 25.
    EXPECT_EQ(text->Size(), Vec2(40, 50));
    // The height mode keeps this width of 15. It is too narrow for "ab", and even for a single CJK
    // glyph, which still gets a line instead of being dropped or retried for ever.
    text->SetSize(15, 10);
    text->SetAutoSize(AutoSizeType::Height);
    EXPECT_EQ(text->Size(), Vec2(15, 4 * 25));  // "a", "b", "一", "二" on lines of their own
    text->SetAutoSize(AutoSizeType::Shrink);
    text->SetSize(20, 25);
    EXPECT_FLOAT_EQ(text->EffectiveFontSize(), 10);  // halved to fit 40 x 50 into 20 x 25
}

// Headless widths scaled by the font and a factor of its own; its version moves when told, as the
// real one's does when a family is drawn from another file.
class ScaledMeasurer : public TextMeasurer {
  public:
    float LineWidth(std::string_view utf8, const std::string& font, float size,
                    float letterSpacing) const override {
        return headless_.LineWidth(utf8, font, size, letterSpacing) * scale * (font == "Wide" ? 2.f : 1.f);
    }
    float LineHeight(const std::string& font, float size) const override {
        return headless_.LineHeight(font, size) * scale;
    }
    uint64_t Version() const override { return version; }
    float scale = 1;
    uint64_t version = 0;

  private:
    HeadlessTextMeasurer headless_;
};

// A field keeps its layout from frame to frame: after any change it draws what a new field set up
// the same way draws.
TEST_F(DrawListTest, ATextFieldsDrawnLinesFollowEachChange) {
    UIStage& stage = World::Current().Service<UIStage>();
    auto measurer = std::make_shared<ScaledMeasurer>();
    stage.SetMeasurer(measurer);
    using Step = std::function<void(GTextField&)>;
    struct Case {
        const char* what;
        Step setUp, change;
    };
    const Step nothing = [](GTextField&) {};
    const Case cases[] = {
        {"text", nothing, [](GTextField& f) { f.SetText("金币不足 and a few more words"); }},
        {"font size", nothing, [](GTextField& f) { f.SetFontSize(30); }},
        {"width", nothing, [](GTextField& f) { f.SetSize(120, 200); }},
        {"height", nothing, [](GTextField& f) { f.SetSize(200, 90); }},
        {"single line", nothing, [](GTextField& f) { f.SetSingleLine(true); }},
        {"auto size", nothing, [](GTextField& f) { f.SetAutoSize(AutoSizeType::Both); }},
        {"a shrinking text's box", [](GTextField& f) { f.SetAutoSize(AutoSizeType::Shrink); },
         [](GTextField& f) { f.SetSize(60, 30); }},
        {"a shrinking text's height", [](GTextField& f) { f.SetAutoSize(AutoSizeType::Shrink); },
         [](GTextField& f) { f.SetSize(200, 20); }},
        {"letter spacing", nothing, [](GTextField& f) { f.letterSpacing = 6; }},
        {"line spacing", nothing, [](GTextField& f) { f.lineSpacing = 7; }},
        {"alignment", nothing,
         [](GTextField& f) {
             f.SetAlign(AlignType::Right);
             f.SetVAlign(VertAlignType::Bottom);
         }},
        {"looks", nothing,
         [](GTextField& f) {
             f.bold = true;
             f.outline = 2;
             f.SetColor(Color{1, 2, 3, 255});
         }},
        {"font family", nothing, [](GTextField& f) { f.SetFont("Wide"); }},
        {"the font the family resolves to", [](GTextField& f) { f.SetFont("Title"); },
         [&](GTextField&) { stage.Config().RegisterFont("Wide", "Title"); }},
        {"the family drawn from another file", nothing,
         [&](GTextField&) {
             measurer->scale = 1.5f;
             ++measurer->version;
         }},
        {"another measurer", nothing,
         [&](GTextField&) {
             auto other = std::make_shared<ScaledMeasurer>();
             other->scale = measurer->scale * 0.5f;
             other->version = measurer->version;
             stage.SetMeasurer(other);
         }},
    };
    for (const Case& c : cases) {
        const auto field = [&] {
            root()->RemoveChildren();
            auto f = std::make_shared<GTextField>();
            f->SetName("f");
            f->SetSize(200, 200);
            f->SetFontSize(20);
            f->SetAlign(AlignType::Center);
            f->SetVAlign(VertAlignType::Middle);
            f->SetText("one two three four five\n一二三四五六七八九十");
            c.setUp(*f);
            root()->AddChild(f);
            return f;
        };
        auto kept = field();
        const auto first = CommandsOf(Draw(), "f");
        c.change(*kept);
        const auto after = CommandsOf(Draw(), "f");
        auto again = field();
        c.change(*again);
        const auto fresh = CommandsOf(Draw(), "f");
        ASSERT_EQ(after.size(), 1u) << c.what;
        ASSERT_EQ(fresh.size(), 1u) << c.what;
        EXPECT_NE(after[0], first[0]) << c.what << " changed nothing drawn";
        EXPECT_EQ(std::get<TextCmd>(after[0].payload), std::get<TextCmd>(fresh[0].payload)) << c.what;
        stage.SetMeasurer(measurer);
    }
}

TEST_F(DrawListTest, AModalWindowDimsWhatLiesBelowIt) {
    Show("Geo", "Frame");
    auto window = std::make_shared<Window>();
    auto content = std::make_shared<GComponent>();
    content->SetSize(100, 100);
    window->SetContentPane(content);
    window->SetModal(true);
    window->Show();
    const DrawList list = Draw();
    const auto dim = CommandsOf(list, "ModalLayer");
    ASSERT_EQ(dim.size(), 1u);
    EXPECT_EQ(As<ShapeCmd>(dim[0])->rect, (Rect{0, 0, 1080, 1920}));
    EXPECT_EQ(list.Commands().back().element, "ModalLayer");  // above the frame, below the empty window
    // Under a notch too: the dimming covers the whole screen, not only the safe part.
    root()->SetSafeInsets({0, 120, 0, 0});
    const auto& notched = CommandsOf(Draw(), "ModalLayer");
    ASSERT_EQ(notched.size(), 1u);
    const Rect r = As<ShapeCmd>(notched[0])->rect;
    const Affine2& m = notched[0].transform;
    EXPECT_NEAR(m.Apply({r.x, r.y}).y, 0, 1e-3);
    EXPECT_NEAR(m.Apply({r.x + r.width, r.y + r.height}).x, 1080, 1e-3);
    EXPECT_NEAR(m.Apply({r.x + r.width, r.y + r.height}).y, 1920, 1e-3);
    root()->SetSafeInsets({});
    window->SetModal(false);
    EXPECT_TRUE(CommandsOf(Draw(), "ModalLayer").empty());
}

TEST_F(DrawListTest, AGraphHostingA3DObjectRecordsItsSlot) {
    auto graph = std::make_shared<GGraph>();
    graph->SetName("holder");
    // Without a shape the graph draws nothing of its own, so any command named "holder" comes from
    // the wrapper.
    graph->shape = GraphShape::None;
    graph->SetSize(300, 400);
    auto wrapper = std::make_shared<GoWrapper>();
    graph->SetNativeObject(wrapper);
    root()->AddChild(graph);
    EXPECT_TRUE(CommandsOf(Draw(), "holder").empty());  // nothing shown yet

    SceneObject* model = world.CreateObject("Skin");
    // Wrapping puts the model under the wrapper's holder and on the UI layer. The second argument
    // reaches the renderer as copyMaterials.
    wrapper->SetWrapTarget(model, true);
    // The position is set after wrapping, relative to the holder. Recording the slot must leave it
    // untouched, as the last check on this model confirms.
    model->GetTransform().SetLocalPosition({340, -200, 1000});
    EXPECT_EQ(model->Parent(), wrapper->Holder());
    EXPECT_EQ(model->Layer(), world.Layers().IndexOf("UI"));
    const auto cmds = CommandsOf(Draw(), "holder");
    ASSERT_EQ(cmds.size(), 1u);
    const auto* slot = As<ObjectCmd>(cmds[0]);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->target.Get(), model);
    EXPECT_EQ(slot->holder.Get(), wrapper->Holder());
    EXPECT_TRUE(slot->copyMaterials);
    EXPECT_EQ(slot->rect, (Rect{0, 0, 300, 400}));
    EXPECT_EQ(model->GetTransform().LocalPosition(), Vec3(340, -200, 1000));

    // The next model takes its place; the old one is let go for its owner to destroy.
    SceneObject* next = world.CreateObject("Skin2");
    wrapper->SetWrapTarget(next, false);
    EXPECT_EQ(model->Parent(), nullptr);
    EXPECT_EQ(std::get<ObjectCmd>(CommandsOf(Draw(), "holder")[0].payload).target.Get(), next);
}

}  // namespace
}  // namespace engine::ui::testing
