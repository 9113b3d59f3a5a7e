// Templates instantiated through the component registry, and scenes loaded by name.
#include <gtest/gtest.h>

#include "engine/core/instantiator.h"
#include "engine/core/layers.h"
#include "engine/core/resources.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Marker;
using testing::Probe;
using testing::TakeJournal;
using json = nlohmann::json;

// Registers Leg and Racer in code, so no files are needed. Racer embeds Leg twice and covers the
// main node features: fields, layers, transforms, inactive objects and disabled components. The
// probes write their hooks to a journal that the tests read back.
class TemplatesTest : public testing::WorldTest {
  protected:
    TemplatesTest() {
        // Racer gives its layer as text, which is turned into an index on instantiation, so the
        // name has to be defined before that.
        world.Layers().Define(8, "Player");
        world.Resources().AddTemplate("Leg", json::parse(R"({
            "name": "Leg", "tag": "Limb",
            "components": [{"type": "Probe", "label": "leg", "speed": 1}],
            "children": [{"name": "Foot"}]})"));
        // What an embedding node says is laid over the template: LegL and LegR replace the name
        // Leg and set their own positions. Component lists add up instead, so LegL ends up with
        // the Probe from Leg and a Marker of its own. A scale given as one number applies to all
        // three axes.
        world.Resources().AddTemplate("Racer", json::parse(R"({
            "name": "Racer", "tag": "Player", "layer": "Player",
            "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
            "components": [
                {"type": "Probe", "label": "body", "speed": 7, "power": 1.5, "flag": true,
                 "offset": [1, 2, 3], "steps": [4, 5]},
                {"type": "Marker", "note": "hi"}],
            "children": [
                {"template": "Leg", "name": "LegL", "transform": {"position": [-1, 0, 0]},
                 "components": [{"type": "Marker"}]},
                {"template": "Leg", "name": "LegR", "transform": {"position": [1, 0, 0], "scale": [1, 2, 1]}},
                {"name": "Hidden", "active": false, "layer": 9,
                 "components": [{"type": "Probe", "label": "hidden"}]},
                {"name": "Off", "components": [{"type": "Probe", "label": "off", "enabled": false}]}]})"));
    }
};

TEST_F(TemplatesTest, InstantiatesObjectsComponentsFieldsAndChildren) {
    SceneObject* racer = world.Instantiate("Racer");
    ASSERT_NE(racer, nullptr);
    // Only the top object gets the suffix. The embedded legs further down keep the plain names
    // given by their nodes.
    EXPECT_EQ(racer->Name(), "Racer(Clone)");
    EXPECT_EQ(racer->Tag(), "Player");
    EXPECT_EQ(racer->Layer(), world.Layers().IndexOf("Player"));
    const Transform& t = racer->GetTransform();
    EXPECT_EQ(t.LocalPosition(), Vec3(1, 2, 3));
    // A turn of 90 degrees about +Y brings forward from +Z to +X. Trigonometry leaves small
    // errors, so this is a distance check and not an exact one.
    EXPECT_LT(glm::distance(t.Forward(), Vec3(1, 0, 0)), 1e-5f);
    EXPECT_EQ(t.LocalScale(), Vec3(2));

    auto* body = racer->GetComponent<Probe>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->label, "body");
    EXPECT_EQ(body->speed, 7);
    EXPECT_EQ(body->power, 1.5f);
    EXPECT_TRUE(body->flag);
    EXPECT_EQ(body->offset, Vec3(1, 2, 3));
    EXPECT_EQ(body->steps, (std::vector<int>{4, 5}));
    EXPECT_EQ(racer->GetComponent<Marker>()->note, "hi");
    // Fields and siblings are in place before anyone wakes.
    EXPECT_EQ(body->labelAtAwake, "body");
    EXPECT_EQ(body->speedAtAwake, 7);
    // Marker comes after Probe in the list, yet the Awake of Probe already counts two components:
    // all of them are attached before the first one wakes.
    EXPECT_EQ(body->componentsAtAwake, 2u);

    ASSERT_EQ(racer->ChildCount(), 4u);
    SceneObject* legL = racer->Child(0);
    EXPECT_EQ(legL->Name(), "LegL");
    EXPECT_EQ(legL->Tag(), "Limb");
    EXPECT_EQ(legL->GetTransform().LocalPosition(), Vec3(-1, 0, 0));
    EXPECT_EQ(legL->GetComponent<Probe>()->speed, 1);
    EXPECT_EQ(legL->GetComponent<Probe>()->power, 0.5f);  // not in the template: the constructor's default
    EXPECT_NE(legL->GetComponent<Marker>(), nullptr);     // added by the embedding node
    EXPECT_EQ(legL->GetComponent<Marker>()->note, "none");
    EXPECT_NE(legL->FindChild("Foot"), nullptr);
    SceneObject* legR = racer->FindChild("LegR");
    ASSERT_NE(legR, nullptr);
    EXPECT_EQ(legR->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(legR->GetTransform().LocalScale(), Vec3(1, 2, 1));
    EXPECT_NE(legR->Find("Foot"), nullptr);

    SceneObject* hidden = racer->FindChild("Hidden");
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_EQ(hidden->Layer(), 9);
    auto* off = racer->FindChild("Off")->GetComponent<Probe>();
    EXPECT_FALSE(off->Enabled());

    // Parents wake before their children, and siblings in list order, with Awake and OnEnable of
    // one probe before the next probe's. A disabled component still gets Awake but no OnEnable, as
    // with off. The probe on the inactive Hidden gets neither and is missing here.
    EXPECT_THAT(TakeJournal(), ElementsAre("body.Awake", "body.OnEnable", "leg.Awake", "leg.OnEnable",
                                           "leg.Awake", "leg.OnEnable", "off.Awake"));
    Step();
    // Start waits for a component to be enabled, so after one frame body has started and off has
    // not.
    EXPECT_EQ(off->starts, 0);
    EXPECT_EQ(body->starts, 1);
    // The Awake held back at instantiation runs on the first activation.
    hidden->SetActive(true);
    EXPECT_THAT(TakeJournal(), ::testing::Contains("hidden.Awake"));
}

TEST_F(TemplatesTest, EachInstanceIsNewAndCanGoUnderAParent) {
    SceneObject* holder = world.CreateObject("Holder");
    holder->GetTransform().SetPosition({100, 0, 0});
    SceneObject* a = world.Instantiate("Racer", holder);
    SceneObject* b = world.Instantiate("Racer");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Parent(), holder);
    // The position in the template is local to the parent: 100 from the holder plus 1 gives 101 on
    // x, while y and z stay 2 and 3.
    EXPECT_EQ(a->GetTransform().Position(), Vec3(101, 2, 3));
    EXPECT_EQ(b->Name(), "Racer(Clone)");  // the suffix does not pile up
    // A change to one instance must not reach its siblings or the template, so the existing one
    // and the one made next both still read 7.
    a->GetComponent<Probe>()->speed = 99;
    EXPECT_EQ(b->GetComponent<Probe>()->speed, 7);
    EXPECT_EQ(world.Instantiate("Racer")->GetComponent<Probe>()->speed, 7);
}

TEST_F(TemplatesTest, UnderAnInactiveParentNothingWakesUntilItIsActivated) {
    SceneObject* holder = world.CreateObject("Holder");
    holder->SetActive(false);
    SceneObject* racer = world.Instantiate("Racer", holder);
    // The tree is already built at this point, but the inactive parent holds back the hooks of
    // everything below it.
    EXPECT_THAT(TakeJournal(), IsEmpty());
    holder->SetActive(true);
    // The probe notes its label during Awake, so this shows that the fields were filled in before
    // the late waking.
    EXPECT_EQ(racer->GetComponent<Probe>()->labelAtAwake, "body");
    EXPECT_THAT(TakeJournal(), ::testing::Contains("leg.Awake"));
}

TEST_F(TemplatesTest, UnknownComponentsAndFieldsAreLoggedAndTheRestIsBuilt) {
    // Bad entries sit next to good ones at each level, so the checks can tell that an error costs
    // one entry and not its neighbours: power is set beside a bad speed, and Kept is built beside
    // the missing Ghost.
    world.Resources().AddTemplate("Broken", json::parse(R"({
        "name": "Broken", "layer": "NoSuchLayer",
        "components": [
            {"type": "Nope"},
            {"type": "Probe", "label": "ok", "speed": "fast", "colour": "red", "power": 2,
             "steps": [1, "x"], "offset": [1, 2]},
            "not a component"],
        "children": [{"template": "Ghost"}, {"name": "Kept"}]})"));
    SceneObject* broken = world.Instantiate("Broken");
    ASSERT_NE(broken, nullptr);
    auto* probe = broken->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->label, "ok");
    EXPECT_EQ(probe->power, 2.f);       // an integer is a fine float
    // A rejected value leaves the field as it was before, here at 3.
    EXPECT_EQ(probe->speed, 3);         // text is not
    // A list is taken whole or not at all: the valid 1 in front of the text is not kept either.
    EXPECT_TRUE(probe->steps.empty());  // nor a list with text in it
    EXPECT_EQ(probe->offset, Vec3(0));  // nor a pair for a triple
    EXPECT_EQ(broken->Components().size(), 1u);
    // An unknown layer name leaves the object on layer 0 and costs no more than a warning.
    EXPECT_EQ(broken->Layer(), 0);
    // The child that could not be loaded leaves no gap or empty object, so Kept is at index 0.
    ASSERT_EQ(broken->ChildCount(), 1u);
    EXPECT_EQ(broken->Child(0)->Name(), "Kept");

    EXPECT_TRUE(log.Contains(LogKind::Error, "unknown component type \"Nope\" on Broken"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "Probe has no field colour"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "Probe.speed cannot take \"fast\""));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "Probe.steps"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "Probe.offset"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "unknown layer NoSuchLayer"));
    EXPECT_TRUE(log.Contains(LogKind::Error, "template not found: Ghost"));
    // One error is for the type Nope and the other for the list entry that is plain text and
    // therefore has no type.
    EXPECT_EQ(log.Count(LogKind::Error, "unknown component type"), 2);
}

TEST_F(TemplatesTest, ValuesOfTheWrongKindAreSkippedAndTheWorldGoesOn) {
    world.Resources().AddTemplate("Odd", json::parse(R"({
        "name": 5, "tag": 3, "active": "yes", "layer": 1.5,
        "transform": {"position": "here", "rotation": [0, 90], "scale": "big"},
        "components": [{"type": 7}, {"type": "Probe", "label": "after"}],
        "children": 4})"));
    SceneObject* odd = world.Instantiate("Odd");
    ASSERT_NE(odd, nullptr);
    // The number 5 is no name, so the object falls back to GameObject, and the clone suffix is
    // still added to that.
    EXPECT_EQ(odd->Name(), "GameObject(Clone)");
    EXPECT_TRUE(odd->ActiveSelf());
    EXPECT_EQ(odd->GetTransform().LocalScale(), Vec3(1));
    ASSERT_NE(odd->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(odd->GetComponent<Probe>()->labelAtAwake, "after");
    EXPECT_TRUE(log.Contains(LogKind::Error, "unknown component type \"\""));
    // Hooks still run for what comes next.
    world.CreateObject("Later")->AddComponent<Probe>("later");
    EXPECT_THAT(TakeJournal(), ::testing::Contains("later.Awake"));
}

TEST_F(TemplatesTest, EveryMistypedFieldIsAWarningNamingTheFileAndTheField) {
    struct Case {
        const char* node;   // the template's text
        const char* field;  // what the warning names, after "Odd: "
    };
    const Case cases[] = {
        {R"({"name": "N", "children": -1})", "N.children"},
        {R"({"name": "N", "transform": {"scale": ""}})", "N.transform.scale"},
        {R"({"name": "N", "transform": {"position": [1e308, 0, 0]}})", "N.transform.position"},
        {R"({"name": "N", "transform": {"rotation": [0, 1e39, 0]}})", "N.transform.rotation"},
        {R"({"name": "N", "transform": {"position": [0, 9223372036854775807, 0]}})", "N.transform.position"},
        {R"({"name": "N", "transform": 3})", "N.transform"},
        {R"({"name": "N", "layer": -1})", "N.layer"},
        {R"({"name": "N", "layer": 32})", "N.layer"},
        {R"({"name": "N", "active": 1})", "N.active"},
        {R"({"name": "N", "tag": []})", "N.tag"},
        {R"({"name": 5})", "GameObject.name"},
        {R"({"name": "N", "components": {}})", "N.components"},
        {R"({"name": "N", "components": [{"type": "Probe", "enabled": "no"}]})", "N.Probe.enabled"},
        {R"({"name": "N", "children": [{"template": {}}]})", "(a node).template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        log.messages.clear();
        world.Resources().AddTemplate("Odd", json::parse(c.node));
        SceneObject* odd = world.Instantiate("Odd");
        ASSERT_NE(odd, nullptr);  // the rest of the object is built as usual
        EXPECT_TRUE(log.Contains(LogKind::Warning, std::string("Odd: ") + c.field + " cannot take")) << [&] {
            std::string all;
            for (const auto& m : log.messages)
                all += m.text + "\n";
            return all;
        }();
        EXPECT_EQ(odd->GetTransform().LocalPosition(), Vec3(0));
        EXPECT_EQ(odd->GetTransform().LocalScale(), Vec3(1));
        world.Destroy(odd);
        Step();
    }
    // Component fields name their file too, and a huge value is shown cut.
    world.Resources().AddTemplate(
        "OddFields",
        json{
            {"name", "F"},
            {"components",
             {{{"type", "Probe"}, {"power", 1e308}, {"label", json::array({std::string(1u << 20, 'z')})}}}}});
    log.messages.clear();
    SceneObject* f = world.Instantiate("OddFields");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetComponent<Probe>()->power, 0.5f);  // the default stays
    EXPECT_TRUE(log.Contains(LogKind::Warning, "Probe.power cannot take 1e+308 (in OddFields)"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "(in OddFields)"));
    for (const auto& m : log.messages)
        EXPECT_LT(m.text.size(), 400u) << m.text.substr(0, 80);
}

TEST_F(TemplatesTest, MissingAndSelfEmbeddingTemplatesFailWithoutHarm) {
    EXPECT_EQ(world.Instantiate("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains(LogKind::Error, "template not found: Nowhere"));

    world.Resources().AddTemplate("Loop", json{{"template", "Loop"}});
    EXPECT_EQ(world.Instantiate("Loop"), nullptr);
    world.Resources().AddTemplate("Tree", json{{"name", "Tree"}, {"children", {{{"template", "Tree"}}}}});
    // Refused whole: a half-built copy of itself would hold objects later code takes for real.
    EXPECT_EQ(world.Instantiate("Tree"), nullptr);
    EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
    EXPECT_GE(log.Count(LogKind::Error, "nest too deeply"), 2);
    EXPECT_TRUE(
        log.Contains(LogKind::Error, "nest too deeply in Tree (a template that embeds itself?); nothing"));
    EXPECT_EQ(world.Instantiate(Template{"NotAnObject", json(3)}), nullptr);
    world.Resources().AddTemplate("Scene", json::array({{{"name", "Floor"}}}));
    world.Resources().AddTemplate("EmbedsAScene",
                                  json{{"name", "E"}, {"children", {{{"template", "Scene"}}}}});
    EXPECT_EQ(world.Instantiate("EmbedsAScene")->ChildCount(), 0u);
    EXPECT_TRUE(log.Contains(LogKind::Error, "template Scene is a scene"));
    Step();
}

// Counts the object itself and, by recursion, everything below it, active or not. A root with 3
// plain children gives 4.
size_t CountTree(const SceneObject& object) {
    size_t n = 1;
    for (size_t i = 0; i < object.ChildCount(); ++i)
        n += CountTree(*object.Child(i));
    return n;
}

// A root with this many plain children.
json Flat(const std::string& name, int children) {
    // The probe on the root writes to the journal if it ever wakes, which is how the bound test
    // can tell that a refused tree stayed asleep.
    json node{{"name", name}, {"components", {{{"type", "Probe"}, {"label", name}}}}};
    // Set up front so that a count of zero still gives an empty list and not a missing key.
    node["children"] = json::array();
    for (int i = 0; i < children; ++i)
        node["children"].push_back({{"name", "c"}});
    return node;
}

TEST_F(TemplatesTest, AnInstantiationPastTheObjectBoundIsRefusedWhole) {
    constexpr int kMax = Instantiator::kMaxObjects;
    world.Resources().AddTemplate("AtTheBound", Flat("AtTheBound", kMax - 1));
    world.Resources().AddTemplate("PastTheBound", Flat("PastTheBound", kMax));
    // Twice per level: 2^16 copies before the depth limit stops it.
    world.Resources().AddTemplate("Twice", json::parse(R"({"name": "Twice",
        "components": [{"type": "Probe", "label": "twice"}],
        "children": [{"template": "Twice"}, {"template": "Twice"}]})"));
    // Runs away inside another template.
    world.Resources().AddTemplate("Pair", json::parse(R"({"name": "Pair",
        "children": [{"template": "Pair"}, {"template": "Pair"}]})"));
    world.Resources().AddTemplate("HoldsPairs", json::parse(R"({"name": "HoldsPairs",
        "components": [{"type": "Probe", "label": "holds"}], "children": [{"template": "Pair"}]})"));
    struct Case {
        const char* tmpl;
        bool built;
        const char* error;  // names the template that ran away, and the one instantiated
    };
    for (const Case& c :
         {Case{"AtTheBound", true, ""}, Case{"PastTheBound", false, "template PastTheBound builds"},
          // A tree that embeds itself meets the depth bound on its first branch, long before
          // the object bound.
          Case{"Twice", false, "nest too deeply in Twice (a template"},
          Case{"HoldsPairs", false, "nest too deeply in Pair (in HoldsPairs)"}}) {
        SCOPED_TRACE(c.tmpl);
        log.messages.clear();
        SceneObject* holder = world.CreateObject("Holder");
        SceneObject* made = world.Instantiate(c.tmpl, holder);
        if (c.built) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(CountTree(*made), size_t(kMax));
            EXPECT_EQ(log.Count(LogKind::Error), 0);
        } else {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(holder->ChildCount(), 0u);             // nothing half-built under the parent
            EXPECT_EQ(world.ActiveScene().RootCount(), 1u);  // nor as a root
            EXPECT_EQ(log.Count(LogKind::Error), 1);         // one line for the whole refusal
            EXPECT_TRUE(log.Contains(LogKind::Error, c.error));
            EXPECT_THAT(TakeJournal(), IsEmpty());  // no component of it ever woke
        }
        world.Destroy(holder);
        Step();
        TakeJournal();
    }
}

TEST_F(TemplatesTest, AScenePastTheObjectBoundKeepsItsOtherRoots) {
    world.Resources().AddTemplate("Twice", json::parse(R"({"name": "Twice",
        "children": [{"template": "Twice"}, {"template": "Twice"}]})"));
    world.Resources().AddTemplate("Arena", json::parse(R"([{"name": "Floor"}, {"template": "Twice"}])"));
    ASSERT_TRUE(world.LoadScene("Arena"));
    ASSERT_EQ(world.ActiveScene().RootCount(), 1u);
    EXPECT_EQ(world.ActiveScene().Root(0)->Name(), "Floor");
    EXPECT_EQ(world.ActiveScene().Root(0)->ChildCount(), 0u);
    EXPECT_TRUE(log.Contains(LogKind::Error, "nest too deeply in Twice (in Arena)"));
    Step();
}

// Registers a scene in each of the two accepted forms: Menu is a bare list of nodes, and Map is an
// object with the list under objects. The probe labels in the journal tell which scene woke or
// went away.
class ScenesTest : public testing::WorldTest {
  protected:
    ScenesTest() {
        world.Resources().AddTemplate(
            "Menu",
            json::parse(R"([{"name": "MenuRoot", "components": [{"type": "Probe", "label": "menu"}]}])"));
        world.Resources().AddTemplate("Map", json::parse(R"({"objects": [
            {"name": "Track", "components": [{"type": "Probe", "label": "track"}],
             "children": [{"name": "Start"}]},
            {"name": "Light", "active": false, "components": [{"type": "Probe", "label": "light"}]}]})"));
    }
};

TEST_F(ScenesTest, ObjectsOfASceneKeepTheScenesOwnNodesSoClonesReadLiveData) {
    // A scene written as {"objects": [...]}: once a copy of its list, freed after the load,
    // so any clone of its objects read freed memory.
    ASSERT_TRUE(world.LoadScene("Map"));
    auto map = world.Resources().LoadTemplate("Map");
    SceneObject* track = world.Find("/Track");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->SourceNode(), &map->data["objects"][0]);
    SceneObject* copy = world.Clone(*track);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->FindChild("Start"), nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->label, "track");
    world.Resources().AddTemplate("NotAList", json{{"objects", 4}});
    ASSERT_TRUE(world.LoadScene("NotAList"));
    EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
    EXPECT_TRUE(log.Contains(LogKind::Warning, "NotAList: \"objects\" is not an array"));
}

TEST_F(ScenesTest, ALoadedSceneReplacesTheActiveOneAndWakesItsObjects) {
    ASSERT_TRUE(world.LoadScene("Menu"));
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    ASSERT_EQ(world.ActiveScene().RootCount(), 1u);
    EXPECT_EQ(world.ActiveScene().Root(0)->Name(), "MenuRoot");  // a scene's objects are not clones
    EXPECT_THAT(TakeJournal(), ElementsAre("menu.Awake", "menu.OnEnable"));

    ASSERT_TRUE(world.LoadScene("Map"));
    // The components of the old scene are disabled and destroyed before any of the new one wake.
    // The probe on Light leaves no entry because its object is inactive.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("menu.OnDisable", "menu.OnDestroy", "track.Awake", "track.OnEnable"));
    EXPECT_NE(world.Find("/Track/Start"), nullptr);
    EXPECT_NE(world.Find("/Light"), nullptr);
    EXPECT_EQ(world.Find("/MenuRoot"), nullptr);

    // A failed load returns false and leaves the active scene in place, so callers need not load
    // the old one again.
    EXPECT_FALSE(world.LoadScene("Nowhere"));
    EXPECT_EQ(world.ActiveScene().Name(), "Map");
}

TEST_F(ScenesTest, AnAsynchronousLoadCompletesInALaterFrameWithProgress) {
    ASSERT_TRUE(world.LoadScene("Menu"));
    SceneObject* keeper = world.CreateObject("Keeper");
    auto* kept = keeper->AddComponent<Probe>("keeper");
    // Takes Keeper out of the active scene, so it outlives the change of scene below.
    world.DontDestroyOnLoad(keeper);
    // Lets Keeper run its Start now. After that, a Start in the journal can only come from the new
    // scene.
    Step();
    TakeJournal();

    auto load = world.LoadSceneAsync("Map");
    int completions = 0;
    // The callback runs once the new scene is active, so it can already look up objects in Map.
    load->onComplete.push_back([&] {
        ++completions;
        EXPECT_EQ(world.ActiveScene().Name(), "Map");
    });
    EXPECT_FALSE(load->done);
    EXPECT_EQ(load->progress, 0.f);
    // The first frame only moves the progress on: it lies strictly between 0 and 1, and Menu is
    // still active and complete.
    Step();
    EXPECT_FALSE(load->done);
    EXPECT_GT(load->progress, 0.f);
    EXPECT_LT(load->progress, 1.f);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    EXPECT_NE(world.Find("/MenuRoot"), nullptr);

    // The second frame makes the switch, reports completion and sets the progress to exactly 1.
    Step();
    EXPECT_TRUE(load->done);
    EXPECT_FALSE(load->failed);
    EXPECT_EQ(load->progress, 1.f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.ActiveScene().Name(), "Map");
    EXPECT_EQ(world.Find("/MenuRoot"), nullptr);
    EXPECT_EQ(world.Find("/Keeper"), keeper);
    EXPECT_TRUE(kept->IsActiveAndEnabled());
    // Reading the journal also empties it, so the entries are kept in a variable for the two
    // checks.
    const auto journal = TakeJournal();
    EXPECT_THAT(journal, ::testing::IsSupersetOf({"menu.OnDestroy", "track.Awake"}));
    EXPECT_THAT(journal, ::testing::Not(::testing::Contains("keeper.OnDisable")));

    Step();
    // The track woke in the frame of the switch but starts only in this one, ahead of its first
    // Update. Both objects finish Update before either gets LateUpdate, and Keeper does not start
    // a second time.
    EXPECT_THAT(TakeJournal(), ElementsAre("track.Start", "keeper.Update", "track.Update",
                                           "keeper.LateUpdate", "track.LateUpdate"));
    EXPECT_EQ(kept->starts, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(ScenesTest, AFailedAsynchronousLoadKeepsTheSceneAndSaysSo) {
    ASSERT_TRUE(world.LoadScene("Menu"));
    auto load = world.LoadSceneAsync("Nowhere");
    bool called = false;
    load->onComplete.push_back([&] { called = true; });
    // A successful load is done after two frames in the test above, so three are enough for this
    // one to settle.
    Step(3);
    EXPECT_TRUE(load->done);
    EXPECT_TRUE(load->failed);
    // The callbacks are for success only. Code that has to notice a failure must look at done and
    // failed, since waiting for onComplete would last forever.
    EXPECT_FALSE(called);
    EXPECT_EQ(world.ActiveScene().Name(), "Menu");
    EXPECT_TRUE(log.Contains(LogKind::Error, "Nowhere"));
}

TEST_F(ScenesTest, LoadsRequestedTogetherCompleteInOrder) {
    auto first = world.LoadSceneAsync("Menu");
    auto second = world.LoadSceneAsync("Map");
    std::vector<std::string> order;
    // Each callback notes the scene that is active when it runs. Menu followed by Map shows that
    // the second load waits for the first, so neither is skipped or merged.
    first->onComplete.push_back([&] { order.push_back(world.ActiveScene().Name()); });
    second->onComplete.push_back([&] { order.push_back(world.ActiveScene().Name()); });
    Step(6);
    EXPECT_EQ(order, (std::vector<std::string>{"Menu", "Map"}));
    EXPECT_TRUE(first->done && second->done);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Registers Skin with nested parts, so that cloning can be tried on a child in the middle of a
// tree as well as on a leaf.
class CloneTest : public testing::WorldTest {
  protected:
    CloneTest() {
        world.Resources().AddTemplate("Skin", nlohmann::json::parse(R"({
            "name": "Skin",
            "children": [
                {"name": "Model", "components": [{"type": "Probe", "label": "model"}]},
                {"name": "Foot", "transform": {"position": [0, -1, 0]},
                 "components": [{"type": "Probe", "label": "foot"}], "children": [{"name": "Sole"}]}]})"));
    }
};

TEST_F(CloneTest, ACloneIsRebuiltFromItsNodeAtTheOriginalsPose) {
    SceneObject* skin = world.Instantiate("Skin");
    skin->GetTransform().SetPosition({4, 0, 0});
    skin->GetTransform().SetLocalScale(Vec3(2.f));
    SceneObject* foot = skin->FindChild("Foot");
    foot->SetActive(false);
    foot->FindChild("Sole")->SetName("changed later");  // the node, not the live object, is copied
    TakeJournal();

    SceneObject* copy = world.Clone(*foot);
    // The name is kept as it is, without the suffix that Instantiate adds.
    EXPECT_EQ(copy->Name(), "Foot");
    EXPECT_EQ(copy->Parent(), nullptr);
    // The node has Foot active, so this flag comes from the live object, unlike the name of Sole,
    // which comes from the node.
    EXPECT_FALSE(copy->ActiveSelf());
    // Foot lies at (0, -1, 0) inside Skin. Scaled by 2 and moved by 4 on x, that gives (4, -2, 0)
    // in the world, and the copy without a parent has to stand there.
    EXPECT_NEAR(glm::distance(copy->GetTransform().Position(), Vec3(4, -2, 0)), 0, 1e-5);
    EXPECT_EQ(copy->GetTransform().LossyScale(), Vec3(2.f));
    ASSERT_NE(copy->FindChild("Sole"), nullptr);
    EXPECT_THAT(TakeJournal(), IsEmpty());  // inactive: nothing wakes yet

    copy->SetActive(true);
    ASSERT_NE(copy->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->label, "foot");

    SceneObject* parent = world.CreateObject("Leg");
    parent->GetTransform().SetPosition({0, 5, 0});
    SceneObject* attached = world.Clone(*skin->FindChild("Model"), parent);
    EXPECT_EQ(attached->Parent(), parent);
    // Model stands at (4, 0, 0) and its copy stays there although the new parent is at (0, 5, 0).
    // The pose is kept in world space, so the local position has to become (4, -5, 0).
    EXPECT_NEAR(glm::distance(attached->GetTransform().Position(), Vec3(4, 0, 0)), 0, 1e-5);
}

// An object from CreateObject has no node to rebuild from, so its copy gets the name but not the
// Marker, and the loss is logged rather than passed over in silence.
TEST_F(CloneTest, AnObjectMadeInCodeClonesAsAnEmptyCopyWithAWarning) {
    // Hides the fixture's own recorder of the same name, so the check at the end reads this one.
    testing::LogRecorder log;
    SceneObject* original = world.CreateObject("Made");
    original->AddComponent<Marker>();
    SceneObject* copy = world.Clone(*original);
    EXPECT_EQ(copy->Name(), "Made");
    EXPECT_EQ(copy->GetComponent<Marker>(), nullptr);
    EXPECT_TRUE(log.Contains(LogKind::Warning, "not built from a template"));
}

}  // namespace
}  // namespace engine
