// Loading packages: by name from the resource roots or given in code, nested components,
// failures that are logged, and components shown on scene objects.
#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/core/component_registry.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::ui::testing {
namespace {

class PackageTest : public UiTest {};

TEST_F(PackageTest, ElementsGetTheKindTheLayoutNames) {
    auto board = Show("Touch", "Board");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->ResourceName(), "Board");
    EXPECT_EQ(board->Size(), Vec2(400, 600));
    EXPECT_NE(board->GetChild("left")->As<GGraph>(), nullptr);
    GButton* btn = board->GetChild("btn")->As<GButton>();
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->XY(), Vec2(0, 400));
    EXPECT_EQ(btn->Title(), "OK");  // from its own layout's title child
    btn->SetTitle("Go");
    EXPECT_EQ(btn->GetChild("title")->Text(), "Go");
    EXPECT_NE(board->GetChildByPath("ghost/inner"), nullptr);
    EXPECT_EQ(board->GetChildByPath("ghost/nothing"), nullptr);
    EXPECT_EQ(board->GetChildByPath("left/deeper"), nullptr);
}

TEST_F(PackageTest, EveryKindOfTheFormatMakesItsOwnElement) {
    const struct {
        const char* kind;
        const std::type_info& type;
    } kinds[] = {{"component", typeid(GComponent)}, {"button", typeid(GButton)},
                 {"label", typeid(GLabel)},         {"progressBar", typeid(GProgressBar)},
                 {"list", typeid(GList)},           {"graph", typeid(GGraph)},
                 {"image", typeid(GImage)},         {"text", typeid(GTextField)},
                 {"loader", typeid(GLoader)},       {"movieclip", typeid(GMovieClip)}};
    nlohmann::json children = nlohmann::json::array();
    for (const auto& k : kinds)
        children.push_back({{"name", k.kind}, {"kind", k.kind}});
    UIPackage::AddPackage("Kinds", {{"All", {{"children", children}}}});
    auto all = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Kinds", "All"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->NumChildren(), int(std::size(kinds)));
    for (const auto& k : kinds) {
        const GObject* element = all->GetChild(k.kind);
        ASSERT_NE(element, nullptr) << k.kind;
        EXPECT_EQ(typeid(*element), k.type) << k.kind;
    }
}

TEST_F(PackageTest, MissingPackagesAndComponentsAreLoggedNotFatal) {
    EXPECT_EQ(UIPackage::AddPackage("NoSuchPackage"), nullptr);
    EXPECT_TRUE(log.Contains(LogKind::Error, "NoSuchPackage"));
    UIPackage::AddPackage("Touch");
    EXPECT_EQ(UIPackage::CreateObject("Touch", "NoSuchComponent"), nullptr);
    EXPECT_TRUE(log.Contains(LogKind::Error, "Touch/NoSuchComponent"));
    EXPECT_EQ(UIPackage::AddPackage("Touch"), UIPackage::GetByName("Touch"));
}

TEST_F(PackageTest, BadLayoutEntriesAreSkippedWithAWarning) {
    UIPackage::AddPackage(
        "Bad",
        {{"Loop", {{"children", {{{"name", "me"}, {"src", "Loop"}}}}}},
         {"Odd",
          {{"controllers", {{{"name", "c1"}, {"pages", 2}}}},
           {"children",
            {{{"name", "x"}, {"kind", "sparkle"}},
             {{"name", "y"}, {"kind", "graph"}, {"gears", {{{"type", "display"}, {"controller", "c9"}}}}},
             {{"name", "z"}, {"kind", "graph"}, {"gears", {{{"type", "spin"}, {"controller", "c1"}}}}}}}}}});
    auto odd = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Bad", "Odd"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->NumChildren(), 2);  // y and z, without their broken gears
    EXPECT_TRUE(odd->GetChild("y")->Gears().empty());
    EXPECT_TRUE(odd->GetChild("z")->Gears().empty());
    EXPECT_TRUE(log.Contains(LogKind::Warning, "sparkle"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "c9"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "spin"));
    // A component that contains itself stops at a depth limit.
    EXPECT_NE(UIPackage::CreateObject("Bad", "Loop"), nullptr);
    EXPECT_TRUE(log.Contains(LogKind::Error, "too deep"));
}

TEST_F(PackageTest, AComponentThatMultipliesItselfIsRefusedAndTheStartGoesOn) {
    constexpr int kMax = UIPackage::kMaxObjectsPerInstance;
    const auto holding = [](int n, const nlohmann::json& child) {
        return nlohmann::json{{"children", nlohmann::json(size_t(n), child)}};
    };
    const nlohmann::json dot = {{"kind", "graph"}};
    UIPackage::AddPackage("Boom", {{"Four", holding(4, {{"src", "Four"}})},
                                   {"Ping", holding(4, {{"src", "Pong"}})},
                                   {"Pong", holding(4, {{"src", "Ping"}})},
                                   {"Over", holding(kMax, dot)},
                                   {"Full", holding(kMax - 1, dot)}});
    // Four copies of itself, or of a component that holds four of it, run to the depth limit
    // as 4^12 components: without a bound on the objects, these never finish.
    const struct {
        const char* component;
        bool built;
    } cases[] = {{"Four", false}, {"Ping", false}, {"Over", false}, {"Full", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        log.messages.clear();
        auto object = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Boom", c.component));
        EXPECT_EQ(object != nullptr, c.built);
        EXPECT_EQ(log.Contains(LogKind::Error, "Boom/" + std::string(c.component)), !c.built);
        EXPECT_LE(log.Count(LogKind::Error, "too deep"), 1);
        if (object) {
            EXPECT_EQ(object->NumChildren(), kMax - 1);  // the bound counts the component too
        }
    }
}

TEST_F(PackageTest, AListWhoseItemHoldsItselfIsBoundedByTheBuildItIsPartOf) {
    constexpr int kMax = UIPackage::kMaxObjectsPerInstance;
    const auto holdingAList = [](const char* item, int numItems) {
        nlohmann::json list = {{"name", "more"}, {"kind", "list"}, {"list", {{"defaultItem", item}}}};
        if (numItems > 0) list["numItems"] = numItems;
        return nlohmann::json{{"children", {list}}};
    };
    UIPackage::AddPackage("Rows",
                          {{"One", holdingAList("One", 1)},
                           {"Four", holdingAList("Four", 4)},
                           {"Later", holdingAList("Full", 0)},
                           {"Full", {{"children", nlohmann::json(size_t(kMax - 1), {{"kind", "graph"}})}}}});
    // Each item is made by a CreateObject of its own; were it a fresh build, these would recurse
    // until the stack ran out.
    const struct {
        const char* component;
        bool built;
    } cases[] = {{"One", true}, {"Four", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        log.messages.clear();
        auto object = UIPackage::CreateObject("Rows", c.component);
        EXPECT_EQ(object != nullptr, c.built);
        // Every error names the component, not the lists inside that it cut short.
        EXPECT_TRUE(log.Contains(LogKind::Error, "Rows/" + std::string(c.component)));
        EXPECT_EQ(log.Count(LogKind::Error, "Rows/" + std::string(c.component)), log.Count(LogKind::Error));
        EXPECT_LE(log.Count(LogKind::Error, "too deep"), 1);
    }
    // Filled at run time, a list's items are instantiations of their own: two of a component
    // that alone fills the bound both get built.
    log.messages.clear();
    auto later = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Rows", "Later"));
    ASSERT_TRUE(later);
    GList* list = later->GetChild("more")->As<GList>();
    ASSERT_NE(list, nullptr);
    list->SetNumItems(2);
    EXPECT_EQ(list->NumItems(), 2);
    EXPECT_EQ(log.Count(LogKind::Error), 0);
}

TEST_F(PackageTest, ATransitionOfTheLayoutPlaysByName) {
    UIPackage::AddPackage("Anim",
                          {{"Hint",
                            {{"size", {100, 100}},
                             {"children", {{{"name", "hand"}, {"kind", "graph"}, {"size", {10, 10}}}}},
                             {"transitions",
                              {{{"name", "t3"},
                                {"tracks",
                                 {{{"target", "hand"},
                                   {"type", "xy"},
                                   {"keys",
                                    {{{"time", 0}, {"value", {0, 0}}, {"ease", "Linear"}},
                                     {{"time", 0.5}, {"value", {0, 50}}}}}}}}}}}}}});
    auto hint = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject("Anim", "Hint"));
    Transition* t3 = hint->GetTransition("t3");
    ASSERT_NE(t3, nullptr);
    EXPECT_DOUBLE_EQ(t3->Length(), 0.5);
    t3->Play();
    Frames(0.25);
    EXPECT_NEAR(hint->GetChild("hand")->Y(), 25, 1.5);
    EXPECT_EQ(hint->GetTransition("t4"), nullptr);
}

TEST_F(PackageTest, AWorldPanelBuildsItsComponentWhenItWakes) {
    RegisterUiComponents(world.Registry());
    world.Resources().AddTemplate("Plate", {{"name", "Plate"},
                                            {"transform", {{"position", {1, 2, 3}}}},
                                            {"components",
                                             {{{"type", "WorldPanel"},
                                               {"packageName", "Touch"},
                                               {"componentName", "Dialog"},
                                               {"pixelsPerUnit", 100}}}}});
    SceneObject* plate = world.Instantiate("Plate");
    ASSERT_NE(plate, nullptr);
    auto* panel = plate->GetComponent<WorldPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->UI(), nullptr);  // at once, so that the texts can be set
    EXPECT_NE(panel->UI()->GetChild("ok"), nullptr);

    // Facing a camera turned half round about y: right and down follow the camera.
    const PanelPlacement p = panel->Place(AngleAxis(180, {0, 1, 0}));
    EXPECT_NEAR(p.right.x, -0.01f, 1e-6);
    EXPECT_NEAR(p.down.y, -0.01f, 1e-6);
    // The pivot (bottom centre by default) sits on the object.
    const Vec3 pivot = p.origin + p.right * 150.f + p.down * 300.f;
    EXPECT_NEAR(glm::length(pivot - Vec3(1, 2, 3)), 0, 1e-5);
    DrawList list;
    panel->BuildDrawList(list);
    EXPECT_FALSE(list.Commands().empty());
}

}  // namespace
}  // namespace engine::ui::testing
