// Component lifecycle and the order of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/resources.h"
#include "engine/flow/sequences.h"
#include "engine/flow/timers.h"
#include "engine/flow/tweens.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Probe;
using testing::TakeJournal;

// Inside engine, testing means engine::testing, so gtest's matchers above need the leading ::. The
// base fixture brings the world, the captured log and Step, which runs whole frames.
class LifecycleTest : public testing::WorldTest {
  protected:
    // Object and probe share the label: the journal entry p.Awake comes from the probe on the
    // object found at /p.
    Probe* AddProbe(const std::string& label, SceneObject* parent = nullptr) {
        return world.CreateObject(label, parent)->AddComponent<Probe>(label);
    }
};

TEST_F(LifecycleTest, AddingWakesAndEnablesAtOnceAndStartsBeforeTheFirstUpdate) {
    Probe* p = AddProbe("p");
    // TakeJournal also empties the journal, so each later check lists only what happened since the
    // one before.
    EXPECT_THAT(TakeJournal(), ElementsAre("p.Awake", "p.OnEnable"));
    EXPECT_TRUE(p->IsActiveAndEnabled());
    EXPECT_EQ(p->TypeName(), "Probe");
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("p.Start", "p.Update", "p.LateUpdate"));
    Step(2);
    EXPECT_EQ(p->starts, 1);
    EXPECT_EQ(p->updates, 3);
}

TEST_F(LifecycleTest, AComponentOnAnInactiveObjectWakesWhenItsHierarchyBecomesActive) {
    SceneObject* root = world.CreateObject("Root");
    root->SetActive(false);
    Probe* child = AddProbe("child", root);
    Probe* hidden = AddProbe("hidden", root);
    // Switched off itself, so activating the root does not reach it and its Awake stays out of the
    // list below.
    hidden->Owner()->SetActive(false);
    Step();
    EXPECT_THAT(TakeJournal(), IsEmpty());
    EXPECT_FALSE(child->Owner()->ActiveInHierarchy());
    EXPECT_TRUE(child->Owner()->ActiveSelf());

    root->SetActive(true);
    // No frame has run in between: SetActive makes the calls itself, and the overdue Awake comes
    // before OnEnable.
    EXPECT_THAT(TakeJournal(), ElementsAre("child.Awake", "child.OnEnable"));
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("child.Start", "child.Update", "child.LateUpdate"));
    EXPECT_FALSE(hidden->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, AnObjectCreatedDuringUpdateStartsInTheNextFrame) {
    Probe* spawner = AddProbe("spawner");
    Probe* spawned = nullptr;
    spawner->onUpdate = [&](Probe& self) {
        if (self.updates == 1) spawned = AddProbe("spawned");
    };
    TakeJournal();
    Step();
    // The new probe wakes inside the spawner's Update, but gets neither Update nor LateUpdate in
    // this frame, since it has not started.
    EXPECT_THAT(TakeJournal(), ElementsAre("spawner.Start", "spawner.Update", "spawned.Awake",
                                           "spawned.OnEnable", "spawner.LateUpdate"));
    Step();
    // Starts come ahead of the updates, so spawned.Start precedes spawner.Update although the
    // spawner is older.
    EXPECT_THAT(TakeJournal(), ElementsAre("spawned.Start", "spawner.Update", "spawned.Update",
                                           "spawner.LateUpdate", "spawned.LateUpdate"));
    EXPECT_EQ(spawned->startFrame, 2);
}

// The list of components waiting for their Start is drained each frame and its storage kept
// for the next: what a Start adds must still start once, in the next frame, however the lists
// trade places, and a component hidden before its first frame starts once it is shown.
TEST_F(LifecycleTest, ComponentsAddedByAStartEachStartOnceInTheNextFrame) {
    std::vector<Probe*> chain;
    std::function<void(Probe&)> spawnNext = [&](Probe&) {
        if (chain.size() >= 4) return;
        Probe* next = AddProbe("p" + std::to_string(chain.size()));
        next->onStart = spawnNext;
        chain.push_back(next);
    };
    Probe* first = AddProbe("first");
    first->onStart = spawnNext;
    Probe* later = AddProbe("later");
    later->Owner()->SetActive(false);
    TakeJournal();
    for (int frame = 1; frame <= 6; ++frame) {
        if (frame == 5) later->Owner()->SetActive(true);
        Step();
    }
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(first->startFrame, 1);
    for (size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain[i]->startFrame, int(i) + 2) << chain[i]->Owner()->Name();
    EXPECT_EQ(later->startFrame, 5);  // hidden before its first frame, shown before the fifth
    const std::vector<std::string> journal = TakeJournal();
    for (const char* name : {"first", "p0", "p1", "p2", "p3", "later"})
        EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(name) + ".Start"), 1) << name;
}

TEST_F(LifecycleTest, DeactivatingAnAncestorDisablesTheSubtreeAndReactivatingEnablesIt) {
    SceneObject* root = world.CreateObject("Root");
    Probe* mid = AddProbe("mid", root);
    Probe* leaf = AddProbe("leaf", mid->Owner());
    Probe* off = AddProbe("off", mid->Owner());
    // An object off by itself gets no hooks when its ancestor goes down or comes back, which is
    // why off is missing from both lists.
    off->Owner()->SetActive(false);
    Step();
    TakeJournal();

    root->SetActive(false);
    EXPECT_THAT(TakeJournal(), ElementsAre("mid.OnDisable", "leaf.OnDisable"));
    root->SetActive(false);  // no change, no hooks
    Step();
    EXPECT_THAT(TakeJournal(), IsEmpty());
    EXPECT_FALSE(leaf->IsActiveAndEnabled());
    // Enabled is the component's own switch and ignores the hierarchy; IsActiveAndEnabled needs
    // both.
    EXPECT_TRUE(leaf->Enabled());

    root->SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("mid.OnEnable", "leaf.OnEnable"));
    EXPECT_FALSE(off->Owner()->ActiveInHierarchy());
    Step();
    EXPECT_EQ(leaf->starts, 1);  // Start never runs twice
    // The frame run while the root was inactive does not count: one update before it and one
    // after.
    EXPECT_EQ(leaf->updates, 2);
}

TEST_F(LifecycleTest, SetEnabledDisablesAndEnablesOneComponent) {
    Probe* p = AddProbe("p");
    Probe* sibling = p->Owner()->AddComponent<Probe>("sibling");
    Step();
    TakeJournal();
    p->SetEnabled(false);
    p->SetEnabled(false);
    EXPECT_THAT(TakeJournal(), ElementsAre("p.OnDisable"));
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("sibling.Update", "sibling.LateUpdate"));
    p->SetEnabled(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("p.OnEnable"));

    // Toggled while its object is inactive: no hooks until the object comes back.
    p->Owner()->SetActive(false);
    // Drops the two OnDisable entries from SetActive, so the check below sees only what toggling
    // does.
    TakeJournal();
    p->SetEnabled(false);
    p->SetEnabled(true);
    EXPECT_THAT(TakeJournal(), IsEmpty());
    p->Owner()->SetActive(true);
    EXPECT_THAT(TakeJournal(), ElementsAre("p.OnEnable", "sibling.OnEnable"));
    EXPECT_EQ(sibling->starts, 1);
}

TEST_F(LifecycleTest, AComponentDisabledBeforeItsFirstFrameStartsWhenFirstEnabled) {
    Probe* p = AddProbe("p");
    p->SetEnabled(false);
    Step(3);
    EXPECT_EQ(p->starts, 0);
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(p->starts, 1);
    // Three frames pass while it is disabled; the fourth gives it Start and its first Update
    // together.
    EXPECT_EQ(p->startFrame, 4);
    EXPECT_EQ(p->updates, 1);
}

TEST_F(LifecycleTest, DestructionWaitsForTheEndOfTheFrameThenDisablesAndDestroys) {
    Probe* killer = AddProbe("killer");
    Probe* doomed = AddProbe("doomed");
    Probe* kid = AddProbe("kid", doomed->Owner());
    Ref<SceneObject> doomedRef(doomed->Owner());
    Ref<Probe> kidRef(kid);
    killer->onUpdate = [&](Probe& self) {
        // The guard also covers the last Step of the test, when updates is 3 and doomed must no
        // longer be touched.
        if (self.updates != 2) return;
        world.Destroy(doomed->Owner());
        world.Destroy(doomed->Owner());  // twice is once
        // Still there for the rest of the frame, but no longer found by name.
        EXPECT_TRUE(doomedRef);
        EXPECT_TRUE(doomed->Owner()->IsDestroyPending());
        EXPECT_EQ(world.Find("/doomed"), nullptr);
        EXPECT_NE(world.Find("/killer"), nullptr);
    };
    Step();
    TakeJournal();
    Step();
    // The doomed object and its child finish the frame with Update and LateUpdate. Then the whole
    // subtree is disabled, parent first, before OnDestroy reaches either of them.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("killer.Update", "doomed.Update", "kid.Update", "killer.LateUpdate",
                            "doomed.LateUpdate", "kid.LateUpdate", "doomed.OnDisable", "kid.OnDisable",
                            "doomed.OnDestroy", "kid.OnDestroy"));
    EXPECT_FALSE(doomedRef);
    EXPECT_TRUE(kidRef.Expired());
    EXPECT_EQ(world.ActiveScene().RootCount(), 1u);
    // Destroying null does nothing. The casts pick the overload, as a bare nullptr would fit both,
    // and the Step shows that nothing was left queued.
    world.Destroy(static_cast<SceneObject*>(nullptr));
    world.Destroy(static_cast<Component*>(nullptr));
    Step();
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Probe* p = AddProbe("p");
    auto* marker = p->Owner()->AddComponent<testing::Marker>();
    Step();
    TakeJournal();
    world.Destroy(p);
    EXPECT_EQ(p->Owner()->GetComponent<Probe>(), nullptr);  // hidden at once
    EXPECT_EQ(p->Owner()->GetComponent<testing::Marker>(), marker);
    Ref<Probe> ref(p);
    // Read now, because p is gone after the Step.
    SceneObject* owner = p->Owner();
    Step();
    // GetComponent already hides the probe, yet it lives out the frame: its Update and LateUpdate
    // still run.
    EXPECT_THAT(TakeJournal(), ElementsAre("p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"));
    EXPECT_FALSE(ref);
    ASSERT_EQ(owner->Components().size(), 1u);
    EXPECT_EQ(owner->Components()[0].get(), marker);
}

TEST_F(LifecycleTest, DestructionStartedByOnDestroyHappensInTheSameFrame) {
    Probe* first = AddProbe("first");
    Probe* second = AddProbe("second");
    // Components that never woke get no OnDestroy; the rest of the tree is still torn down.
    SceneObject* asleep = world.CreateObject("asleep");
    asleep->SetActive(false);
    asleep->AddComponent<Probe>("asleep");
    first->onDestroy = [&](Probe&) {
        world.Destroy(second->Owner());
        world.Destroy(asleep);
    };
    Ref<SceneObject> secondRef(second->Owner()), asleepRef(asleep);
    Step();
    TakeJournal();
    world.Destroy(first->Owner());
    Step();
    // first is finished completely before second is disabled: the requests made in OnDestroy form
    // a further round within the same Step. asleep leaves no entry, and only its ref shows that it
    // went.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("first.Update", "second.Update", "first.LateUpdate", "second.LateUpdate",
                            "first.OnDisable", "first.OnDestroy", "second.OnDisable", "second.OnDestroy"));
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(asleepRef);
}

// A frame calls only the components with work in a hook, yet in the order they were added,
// whenever each one started, and it sees what an earlier call changed.
TEST_F(LifecycleTest, HooksFollowTheOrderOfAddingWhateverTheOrderOfStarting) {
    Probe* a = AddProbe("a");
    Probe* b = AddProbe("b");
    AddProbe("c");
    // b and c start in the first frame and a in the second, so the order of starting is b, c, a.
    a->SetEnabled(false);
    Step();
    a->SetEnabled(true);
    TakeJournal();
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("a.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                           "b.LateUpdate", "c.LateUpdate"));
    // One gone leaves no hole in the order; a newcomer goes last.
    world.Destroy(b->Owner());
    Step();
    AddProbe("d");
    TakeJournal();
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("d.Start", "a.Update", "c.Update", "d.Update", "a.LateUpdate",
                                           "c.LateUpdate", "d.LateUpdate"));
}

TEST_F(LifecycleTest, AComponentEnabledOrDisabledByAnEarlierOneIsCalledOrSkippedInTheSameFrame) {
    Probe* a = AddProbe("a");
    Probe* b = AddProbe("b");
    Probe* c = AddProbe("c");
    Step();
    b->SetEnabled(false);
    // Both changes hit components whose turn is still to come: c is skipped and b is called in the
    // same pass. b has its Start behind it from the first frame, so none appears.
    a->onUpdate = [&](Probe&) {
        c->SetEnabled(false);
        b->SetEnabled(true);
    };
    TakeJournal();
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("a.Update", "c.OnDisable", "b.OnEnable", "b.Update",
                                           "a.LateUpdate", "b.LateUpdate"));
}

TEST_F(LifecycleTest, AComponentDestroyedAtOnceByASceneSwapDuringUpdateIsNotCalled) {
    world.Resources().AddTemplate("Empty", nlohmann::json::array());
    Probe* a = AddProbe("a");
    AddProbe("b");
    AddProbe("c");
    // Keeps a and c through the swap, so that b alone is destroyed, right between two components
    // that must still be called.
    world.DontDestroyOnLoad(a->Owner());
    world.DontDestroyOnLoad(world.Find("/c"));
    Step();
    // The swap destroys b inside a's Update instead of at the end of the frame. The running pass
    // must then leave out b and still reach c.
    a->onUpdate = [&](Probe& self) {
        if (self.updates == 2) world.LoadScene("Empty");
    };
    TakeJournal();
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("a.Update", "b.OnDisable", "b.OnDestroy", "c.Update",
                                           "a.LateUpdate", "c.LateUpdate"));
    Step();
    EXPECT_THAT(TakeJournal(), ElementsAre("a.Update", "c.Update", "a.LateUpdate", "c.LateUpdate"));
}

struct FixedCase {
    double dt;
    float timeScale;
    int frames;
    int expectedSteps;
};

TEST_F(LifecycleTest, FixedUpdateRunsInScaledStepsOfTwoHundredthsAtMostEightAFrame) {
    // A step is 0.02 s of scaled time. 0.1 s at scale 0.4 is 0.04 s, so 2 steps; 0.2 s would be 10
    // and is held to 8. Two frames of 0.01 s give one step, because the unused remainder carries
    // over to the next frame.
    const FixedCase cases[] = {
        {0.1, 1.f, 1, 5},   {0.1, 0.4f, 1, 2}, {0.1, 0.4f, 10, 20}, {1.0 / 60, 1.f, 60, 50},
        {0.05, 0.4f, 5, 5}, {0.2, 1.f, 1, 8},  {0.2, 1.f, 3, 24},   {1.0, 1.f, 2, 16},
        {0.1, 0.f, 10, 0},  {0.01, 1.f, 1, 0}, {0.01, 1.f, 2, 1},   {0.1, 2.f, 1, 8},
    };
    for (const auto& c : cases) {
        // A fresh world per case, so no remainder carries into the next one.
        World w;
        struct Counter {
            int steps = 0;
            float dt = 0;
        } physics;
        // A physics hook runs once per fixed step, not once per frame, so its count must equal
        // that of FixedUpdate.
        w.AddFrameHook(FrameStep::Physics, 0, "counter", [&] {
            ++physics.steps;
            // During a fixed step DeltaTime gives the step length, not the frame's.
            physics.dt = w.Time().DeltaTime();
        });
        Probe* p = w.CreateObject("p")->AddComponent<Probe>("p");
        // Fixed steps come before Start in a frame, and a component that has not started gets no
        // FixedUpdate. Without this frame the hook would count the first steps and the probe would
        // miss them.
        w.Tick(0);  // Start, without any time passing
        w.Time().SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i)
            w.Tick(c.dt);
        EXPECT_EQ(p->fixedUpdates, c.expectedSteps) << "dt " << c.dt << " scale " << c.timeScale;
        EXPECT_EQ(physics.steps, c.expectedSteps) << "dt " << c.dt << " scale " << c.timeScale;
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(p->fixedDeltaSeen, 0.02f);
            EXPECT_FLOAT_EQ(physics.dt, 0.02f);
        }
    }
    testing::Journal().clear();
}

TEST_F(LifecycleTest, OneFrameRunsItsPartsInOrder) {
    // Added out of their order on purpose: the step decides, not the order of adding.
    world.AddFrameHook(FrameStep::Render, 0, "render", [] { testing::Note("render"); });
    world.AddFrameHook(FrameStep::Input, 0, "input", [] { testing::Note("input"); });
    world.AddFrameHook(FrameStep::Physics, 0, "physics", [] { testing::Note("physics"); });
    Probe* p = AddProbe("p");
    Probe* d = AddProbe("d");
    p->onUpdate = [&](Probe& self) {
        if (self.updates == 2) world.Destroy(d->Owner());
    };
    p->onFixedUpdate = [](Probe&) { testing::Note("p.FixedUpdate"); };
    d->onFixedUpdate = [](Probe&) { testing::Note("d.FixedUpdate"); };
    // At 0.04 s a frame these two waits of 0.05 s are still open after the first frame and over
    // after the second, at 0.08 s. The tween lasts 1 s and reports in both.
    world.Service<Timers>().After(0.05, [] { testing::Note("timer"); });
    world.Service<Sequences>().Start().Wait(0.05).Then([] { testing::Note("sequence"); });
    world.Service<Tweens>().Float(0.f, 1.f, 1.0).OnUpdate([](const float&) { testing::Note("tween"); });
    TakeJournal();

    // 0.04 s makes two fixed steps, which run before the Starts; p and d have not started, so the
    // steps hold physics alone.
    Step(1, 0.04);
    EXPECT_THAT(TakeJournal(), ElementsAre("physics", "physics", "p.Start", "d.Start", "input", "p.Update",
                                           "d.Update", "tween", "p.LateUpdate", "d.LateUpdate", "render"));
    Step(1, 0.04);
    // Each fixed step calls both FixedUpdates and then physics, and the whole group repeats before
    // input. The destruction asked for in p.Update comes after render.
    EXPECT_THAT(TakeJournal(),
                ElementsAre("p.FixedUpdate", "d.FixedUpdate", "physics", "p.FixedUpdate", "d.FixedUpdate",
                            "physics", "input", "p.Update", "d.Update", "timer", "sequence", "tween",
                            "p.LateUpdate", "d.LateUpdate", "render", "d.OnDisable", "d.OnDestroy"));
}

// Fails in three hooks. OnEnable works, to show that it is still called after Awake has thrown.
class Thrower : public Component {
  public:
    int updates = 0;

  protected:
    void Awake() override { throw std::runtime_error("bad awake"); }
    void OnEnable() override { testing::Note("thrower.OnEnable"); }
    void Update() override {
        ++updates;
        throw std::runtime_error("bad update");
    }
    // Not a std::exception, so there is no text to log and the entry reads unknown exception.
    void LateUpdate() override { throw 42; }
};

TEST_F(LifecycleTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    world.Registry().Register<Thrower>("Thrower");
    SceneObject* o = world.CreateObject("o");
    auto* thrower = o->AddComponent<Thrower>();
    EXPECT_THAT(TakeJournal(), ElementsAre("thrower.OnEnable"));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "bad awake"));
    Probe* after = AddProbe("after");
    Step(2);
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(after->updates, 2);
    EXPECT_EQ(after->lateUpdates, 2);
    // Two frames, two entries: a component that throws stays enabled and is called again.
    EXPECT_EQ(log.Count(LogKind::Exception, "Thrower: bad update"), 2);
    EXPECT_EQ(log.Count(LogKind::Exception, "unknown exception"), 2);
}

TEST_F(LifecycleTest, AppEventsReachLiveComponentsOnly) {
    Probe* live = AddProbe("live");
    Probe* disabled = AddProbe("disabled");
    disabled->SetEnabled(false);
    // No frame has run, so events reach a component that is awake and enabled but has not started.
    world.BroadcastPause(true);
    world.BroadcastPause(false);
    world.BroadcastFocus(false);
    world.BroadcastQuit();
    EXPECT_EQ(live->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(live->focuses, (std::vector<bool>{false}));
    EXPECT_TRUE(live->quit);
    EXPECT_TRUE(disabled->pauses.empty());
    EXPECT_FALSE(disabled->quit);
}

TEST_F(LifecycleTest, TearingDownTheWorldDisablesAndDestroysEverything) {
    auto inner = std::make_unique<World>();
    testing::RegisterTestComponents(inner->Registry());
    inner->CreateObject("a")->AddComponent<Probe>("a");
    SceneObject* kept = inner->CreateObject("kept");
    kept->AddComponent<Probe>("kept");
    inner->DontDestroyOnLoad(kept);
    TakeJournal();
    // Deletes the world without a frame; the hooks run during its destruction, each component
    // disabled and destroyed in turn, the kept object last.
    inner.reset();
    EXPECT_THAT(TakeJournal(), ElementsAre("a.OnDisable", "a.OnDestroy", "kept.OnDisable", "kept.OnDestroy"));
    // A nested world must not leave Current pointing at itself when it goes.
    EXPECT_EQ(&World::Current(), &world);
}

// Only the hooks a type overrides keep being called; each is found idle on its own.
class LateAndFixedOnly : public Component {
  public:
    int lates = 0, fixeds = 0;

  protected:
    void LateUpdate() override { ++lates; }
    void FixedUpdate() override { ++fixeds; }
};
class LateAndFixedAndUpdate : public LateAndFixedOnly {
  public:
    int updates = 0;

  protected:
    void Update() override { ++updates; }
};

TEST_F(LifecycleTest, HooksATypeOverridesRunEveryFrameWhileTheOthersAreLeftOut) {
    auto* some = world.CreateObject("some")->AddComponent<LateAndFixedOnly>();
    auto* all = world.CreateObject("all")->AddComponent<LateAndFixedAndUpdate>();
    Step(3);
    some->SetEnabled(false);
    // The number of fixed steps depends on the length of a Step, so the ones some misses are
    // counted and not written out.
    const int fixedsBefore = all->fixeds;
    Step();
    const int missed = all->fixeds - fixedsBefore;
    some->SetEnabled(true);
    Step(2);
    // Without a fixed step in the skipped frame the comparison of fixeds below would show nothing.
    EXPECT_GT(missed, 0);
    // Three frames and two more; the fourth ran while it was disabled, so all has 6.
    EXPECT_EQ(some->lates, 5);
    EXPECT_EQ(some->fixeds, all->fixeds - missed);
    EXPECT_EQ(all->lates, 6);
    EXPECT_EQ(all->updates, 6);
}

TEST(Refs, ExpireWithTheirTargetAndAreNotRevivedByAReusedSlot) {
    World world;
    SceneObject* a = world.CreateObject("a");
    auto* probe = a->AddComponent<testing::Probe>();
    Ref<SceneObject> ra(a);
    Ref<testing::Probe> rp(probe);
    Ref<Component> rc = rp;
    EXPECT_EQ(ra.Get(), a);
    EXPECT_EQ(rc.Get(), probe);
    EXPECT_TRUE(ra == a);
    EXPECT_TRUE(Ref<SceneObject>(a) == ra);
    EXPECT_FALSE(Ref<SceneObject>());
    EXPECT_TRUE(Ref<SceneObject>(nullptr).Expired());

    world.Destroy(a);
    // Destruction is done at the end of a frame, so the refs expire only here.
    world.Tick(0.1);
    EXPECT_TRUE(ra.Expired());
    EXPECT_EQ(rp.Get(), nullptr);
    EXPECT_EQ(rc.Get(), nullptr);
    // New objects take freed slots; a stale reference must still see its own target gone.
    for (int i = 0; i < 4; ++i) {
        SceneObject* b = world.CreateObject("b");
        b->AddComponent<testing::Probe>();
        EXPECT_FALSE(ra);
        EXPECT_FALSE(rp);
        // Even if b took the slot of a, the old ref must not compare equal to it.
        EXPECT_FALSE(ra == b);
    }
    testing::Journal().clear();
}

// gtest runs suites whose names end in DeathTest before the others, which keeps threads from other
// tests out of the way when it starts the child.
TEST(RefsDeathTest, GoingThroughARefToNothingAsserts) {
    World world;
    SceneObject* a = world.CreateObject("a");
    Ref<SceneObject> dead(a);
    Ref<testing::Probe> deadProbe(a->AddComponent<testing::Probe>());
    world.Destroy(a);
    world.Tick(0.1);
    ASSERT_TRUE(dead.Expired() && deadProbe.Expired());
    // The patterns are searched for in what the child prints to stderr. The first two cases go
    // through an expired ref by arrow and by star, the third through one that was never set, which
    // has its own message. Echo is switched on in the child only, so the setting of the parent
    // does not change.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { (void)dead->Name(); }, "assertion.*Ref whose object has been destroyed"},
        {[&] { (void)(*deadProbe).speed; }, "assertion.*Ref whose object has been destroyed"},
        {[] { (void)Ref<SceneObject>()->Name(); }, "assertion.*Ref that was never given an object"},
    };
    // The dying child prints what the log says (tests keep the log off stderr).
    for (const auto& [deref, message] : cases)
        EXPECT_DEATH((Log::SetEchoToStderr(true), deref()), message);
    testing::Journal().clear();
}

}  // namespace
}  // namespace engine
