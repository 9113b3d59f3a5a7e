// The draw list keeps its commands from frame to frame and fills them again in place: nothing a
// slot held in one frame may show in the next, whatever kind of command it holds now.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/world.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

enum class Kind { Shape, Image, Text, ClipPush, Object };

// Every field away from its default, strings and lines longer than fit in a string itself.
void Dirty(ShapeCmd& s) {
    s.shape = ShapeType::Ellipse;
    s.rect = Rect{1, 2, 3, 4};
    s.fill = Color{1, 2, 3, 4};
    s.fillBottom = Color{5, 6, 7, 8};
    s.lineWidth = 2;
    s.lineColor = Color{9, 9, 9, 9};
    for (float& r : s.radius)
        r = 7;
    s.feather = 3;
}
void Dirty(ImageCmd& i) {
    i.package = "a package with a long name";
    i.picture = "a picture with a long name";
    i.file = "/some/where/far/away/picture.png";
    i.rect = Rect{1, 2, 3, 4};
    i.uv = Rect{0.5f, 0.5f, 0.25f, 0.25f};
    i.tint = Color{1, 2, 3, 4};
}
void Dirty(TextCmd& t) {
    t.text = "three lines of a text long enough";
    for (int i = 0; i < 3; ++i) {
        TextLine& line = t.lines.Next();
        line.text = "a line long enough to own its room";
        line.x = 1;
        line.y = float(i);
        line.width = 9;
    }
    t.rect = Rect{1, 2, 3, 4};
    t.family = "a family with a long name";
    t.font = "a font with a long name too";
    t.size = 99;
    t.lineHeight = 99;
    t.letterSpacing = 4;
    t.color = Color{1, 2, 3, 4};
    t.align = AlignType::Right;
    t.valign = VertAlignType::Bottom;
    t.bold = true;
    t.outline = 2;
    t.outlineColor = Color{5, 6, 7, 8};
}
void Dirty(ClipPushCmd& c) {
    c.rect = Rect{1, 2, 3, 4};
}
void Dirty(ObjectCmd& o) {
    o.rect = Rect{1, 2, 3, 4};
    o.copyMaterials = true;
}

// Adds a command of the kind; whether it came as a new one would, before it is dirtied for the
// frame after.
template <class T>
bool AddsFresh(DrawList& list, const DrawState& state, const std::string& element) {
    T& payload = list.Add<T>(state, element);
    const bool fresh = payload == T{};
    Dirty(payload);
    return fresh;
}
bool AddsFresh(DrawList& list, Kind kind, const DrawState& state, const std::string& element) {
    switch (kind) {
        case Kind::Shape:
            return AddsFresh<ShapeCmd>(list, state, element);
        case Kind::Image:
            return AddsFresh<ImageCmd>(list, state, element);
        case Kind::Text:
            return AddsFresh<TextCmd>(list, state, element);
        case Kind::ClipPush:
            return AddsFresh<ClipPushCmd>(list, state, element);
        case Kind::Object:
            return AddsFresh<ObjectCmd>(list, state, element);
    }
    return false;
}
size_t IndexOf(Kind kind) {
    switch (kind) {
        case Kind::Shape:
            return DrawPayload(ShapeCmd{}).index();
        case Kind::Image:
            return DrawPayload(ImageCmd{}).index();
        case Kind::Text:
            return DrawPayload(TextCmd{}).index();
        case Kind::ClipPush:
            return DrawPayload(ClipPushCmd{}).index();
        case Kind::Object:
            return DrawPayload(ObjectCmd{}).index();
    }
    return 0;
}

TEST(DrawListReuse, ACommandFilledIntoAnEarlierFramesSlotStartsAsANewOne) {
    struct Case {
        const char* what;
        std::vector<Kind> before, after;
    };
    const Case cases[] = {
        {"an image's slot taken by a text", {Kind::Image}, {Kind::Text}},
        {"a text's slot taken by an image", {Kind::Text}, {Kind::Image}},
        {"a text after a text of more lines", {Kind::Text}, {Kind::Text}},
        {"an image after an image", {Kind::Image}, {Kind::Image}},
        {"a shape after a gradient with an outline", {Kind::Shape}, {Kind::Shape}},
        {"a clip and an object after one another",
         {Kind::ClipPush, Kind::Object},
         {Kind::Object, Kind::ClipPush}},
        {"a shorter list after a longer one", {Kind::Text, Kind::Image, Kind::Shape}, {Kind::Shape}},
        {"a longer list after a shorter one", {Kind::Shape}, {Kind::Shape, Kind::Text, Kind::Image}},
    };
    const DrawState dirty{Affine2::Translate({5, 6}), 0.25f, true};
    const DrawState plain{Affine2::Scale({2, 2}), 0.75f, false};
    for (const Case& c : cases) {
        DrawList list;
        for (size_t i = 0; i < c.before.size(); ++i)
            AddsFresh(list, c.before[i], dirty, "an element with a long name " + std::to_string(i));
        list.Clear();
        EXPECT_EQ(list.Size(), 0u) << c.what;
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_TRUE(AddsFresh(list, c.after[i], plain, "e" + std::to_string(i))) << c.what << ", #" << i;

        const auto commands = list.Commands();
        ASSERT_EQ(commands.size(), c.after.size()) << c.what;
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i].payload.index(), IndexOf(c.after[i])) << c.what << ", #" << i;
            EXPECT_EQ(commands[i].element, "e" + std::to_string(i)) << c.what;
            EXPECT_EQ(commands[i].transform, plain.toScreen) << c.what;
            EXPECT_EQ(commands[i].alpha, plain.alpha) << c.what;
            EXPECT_FALSE(commands[i].grayed) << c.what;
        }
    }
}

// What the reuse is for: a steady frame allocates nothing, so the strings keep their room.
TEST(DrawListReuse, ATextRefilledInItsSlotKeepsTheRoomOfItsStrings) {
    DrawList list;
    AddsFresh<TextCmd>(list, DrawState{}, "an element with a long name");
    const TextCmd& before = std::get<TextCmd>(list.Commands()[0].payload);
    const size_t textRoom = before.text.capacity(), lineRoom = before.lines[0].text.capacity();
    const size_t nameRoom = list.Commands()[0].element.capacity();
    list.Clear();
    TextCmd& again = list.Add<TextCmd>(DrawState{}, "e");
    EXPECT_GE(again.text.capacity(), textRoom);
    EXPECT_GE(again.lines.Next().text.capacity(), lineRoom);
    EXPECT_GE(list.Commands()[0].element.capacity(), nameRoom);
}

TEST(DrawListReuse, ACopiedTextHasOnlyItsOwnLines) {
    TextCmd text;
    Dirty(text);
    text.lines.clear();
    text.lines.Next().text = "only";
    const TextCmd copy = text;
    ASSERT_EQ(copy.lines.size(), 1u);
    EXPECT_EQ(copy.lines[0].text, "only");
    EXPECT_EQ(copy, text);
    TextCmd assigned;
    Dirty(assigned);
    assigned = text;
    EXPECT_EQ(assigned.lines.size(), 1u);
    EXPECT_EQ(assigned, text);
}

class DrawListRedrawTest : public UiTest {};

// A list drawn again after the tree changed holds what a new list would: the slots that change
// kind, the shorter or longer texts and the names all follow.
TEST_F(DrawListRedrawTest, ARedrawIntoTheSameListMatchesAFreshOne) {
    struct Case {
        const char* what;
        std::function<void(GComponent& frame, GTextField& text, GLoader& loader)> change;
    };
    const Case cases[] = {
        {"an element hidden",
         [](GComponent& frame, GTextField&, GLoader&) { frame.GetChild("box")->SetVisible(false); }},
        {"an element shown",
         [](GComponent& frame, GTextField&, GLoader&) { frame.GetChild("ctr")->SetVisible(true); }},
        {"a text of fewer lines", [](GComponent&, GTextField& text, GLoader&) { text.SetText("one"); }},
        {"a text of more lines",
         [](GComponent&, GTextField& text, GLoader&) { text.SetText("1\n2\n3\n4\n5"); }},
        {"a text emptied", [](GComponent&, GTextField& text, GLoader&) { text.SetText(""); }},
        {"an element renamed", [](GComponent&, GTextField& text, GLoader&) { text.SetName("t"); }},
        {"a file picture swapped for shapes",
         [](GComponent&, GTextField&, GLoader& loader) { loader.SetURL("Geo/sun"); }},
        {"a picture gone", [](GComponent&, GTextField&, GLoader& loader) { loader.SetURL(""); }},
    };
    for (const Case& c : cases) {
        root()->RemoveChildren();
        auto frame = Show("Geo", "Frame");
        frame->GetChild("ctr")->SetVisible(false);
        auto text = std::make_shared<GTextField>();
        text->SetName("a text field with a long name");
        text->SetSize(300, 300);
        text->SetText("one line\nand two more lines\nof a text");
        root()->AddChild(text);
        auto loader = std::make_shared<GLoader>();
        loader->SetName("ld");
        loader->SetSize(100, 100);
        loader->SetURL("Geo/alias");
        root()->AddChild(loader);

        DrawList kept;
        root()->BuildDrawList(kept);
        c.change(*frame, *text, *loader);
        kept.Clear();
        root()->BuildDrawList(kept);
        const DrawList fresh = Draw();
        EXPECT_TRUE(std::ranges::equal(kept.Commands(), fresh.Commands())) << c.what;
        EXPECT_EQ(kept.Size(), fresh.Size()) << c.what;
    }
}

}  // namespace
}  // namespace engine::ui::testing
