// A world's services and frame hooks: one of each type, made on first use or installed,
// gone with their world after its objects, newest first; hooks run by step and order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using testing::Note;
using testing::TakeJournal;

// Can be made without arguments, so the world can create it on first use. The destructor's note
// lets a test see when the service died relative to others.
struct Plain final : WorldService {
    int value = 0;
    ~Plain() override { Note("~Plain"); }
};

// Has no default constructor, so creating it on demand works only if the world passes itself in.
struct Bound final : WorldService {
    explicit Bound(World& w) : world(w) {}
    ~Bound() override { Note("~Bound"); }
    World& world;
};

// Reaches a service from its OnDestroy, as colliders and sources do while a world dies.
class UsesPlainToTheEnd : public Component {
  protected:
    void OnDestroy() override {
        // FindService does not create what is missing, so the note tells whether the service was
        // still alive. Service would make a new one and hide the difference.
        Plain* plain = GetWorld().FindService<Plain>();
        Note(plain ? "OnDestroy sees Plain " + std::to_string(plain->value) : "OnDestroy sees nothing");
    }
};

TEST(WorldServiceTest, OneOfEachTypeMadeOnFirstUseWithTheWorldWhenItTakesIt) {
    World world;
    EXPECT_EQ(world.FindService<Plain>(), nullptr);
    Plain& plain = world.Service<Plain>();
    plain.value = 7;
    EXPECT_EQ(&world.Service<Plain>(), &plain);
    EXPECT_EQ(world.FindService<Plain>(), &plain);
    EXPECT_EQ(&world.Service<Bound>().world, &world);
    {
        World other;  // a new world starts with none of them
        EXPECT_EQ(other.FindService<Plain>(), nullptr);
        EXPECT_EQ(other.Service<Plain>().value, 0);
    }
    // Drops the note left by the inner world's Plain. The outer world dies after this line, so its
    // own notes stay in the journal.
    TakeJournal();
}

TEST(WorldServiceTest, ASecondInstallIsRefusedAndTheFirstKept) {
    // Declared before the world, so it is destroyed after it and is still there while the world
    // shuts down.
    testing::LogRecorder log;
    World world;
    auto first = std::make_unique<Plain>();
    first->value = 1;
    Plain& installed = world.InstallService(std::move(first));
    auto second = std::make_unique<Plain>();
    second->value = 2;
    // The refused call returns the service already in place, so callers can use the result either
    // way. The second Plain's value of 2 must not show up anywhere.
    EXPECT_EQ(&world.InstallService(std::move(second)), &installed);
    EXPECT_EQ(world.Service<Plain>().value, 1);
    EXPECT_TRUE(log.Contains(LogKind::Error, "second service"));
    TakeJournal();
}

TEST(WorldServiceTest, ServicesOutliveTheObjectsAndGoNewestFirst) {
    // Starts from an empty journal, since worlds in other tests may write notes as they die after
    // their last TakeJournal.
    TakeJournal();
    {
        World world;
        world.Service<Plain>().value = 3;
        world.Service<Bound>();
        world.CreateObject("user")->AddComponent<UsesPlainToTheEnd>();
    }
    EXPECT_THAT(TakeJournal(), ElementsAre("OnDestroy sees Plain 3", "~Bound", "~Plain"));
}

TEST(FrameHookTest, HooksRunInTheirStepByOrderThenAsAdded) {
    World world;
    std::vector<std::string> ran;
    world.AddFrameHook(FrameStep::Flow, 20, "late", [&] { ran.push_back("flow 20"); });
    world.AddFrameHook(FrameStep::Flow, 10, "first", [&] { ran.push_back("flow 10 a"); });
    world.AddFrameHook(FrameStep::Flow, 10, "second", [&] { ran.push_back("flow 10 b"); });
    world.AddFrameHook(FrameStep::Render, 0, "render", [&] { ran.push_back("render"); });
    // Added last but runs first: the step decides before the order number does, and the time of
    // adding only breaks ties such as the two hooks at 10.
    world.AddFrameHook(FrameStep::Input, 0, "input", [&] { ran.push_back("input"); });
    world.Tick(0.01);  // too short for a fixed step
    EXPECT_THAT(ran, ElementsAre("input", "flow 10 a", "flow 10 b", "flow 20", "render"));
}

TEST(FrameHookTest, HooksMayComeAndGoWhileHooksRunWithoutSkippingOrRepeatingAnother) {
    World world;
    std::vector<std::string> ran;
    // Declared ahead of the hooks and captured by reference, because an id is known only once
    // AddFrameHook returns. The lambdas read them later, during Tick, when all three are set.
    int self = 0, later = 0, first = 0;
    first = world.AddFrameHook(FrameStep::Flow, 0, "first", [&] { ran.push_back("first"); });
    self = world.AddFrameHook(FrameStep::Flow, 1, "once", [&] {
        ran.push_back("once");
        // The hook goes on using its captures after removing itself, so its callable has to stay
        // alive until this call returns.
        world.RemoveFrameHook(self);
        world.RemoveFrameHook(first);  // one that already ran this frame
        // Sorted before everything: it joins from the next frame, never runs twice now.
        world.AddFrameHook(FrameStep::Flow, -1, "newcomer", [&] { ran.push_back("newcomer"); });
        // Render has not started yet in this frame, so this hook runs in the same Tick, while the
        // newcomer in the running step has to wait.
        world.AddFrameHook(FrameStep::Render, 0, "render", [&] { ran.push_back("render"); });
    });
    world.AddFrameHook(FrameStep::Flow, 2, "remover", [&] {
        ran.push_back("remover");
        world.RemoveFrameHook(later);
    });
    later = world.AddFrameHook(FrameStep::Flow, 3, "later", [&] { ran.push_back("later"); });
    world.Tick(0.01);
    EXPECT_THAT(ran, ElementsAre("first", "once", "remover", "render"));
    ran.clear();
    world.Tick(0.01);
    EXPECT_THAT(ran, ElementsAre("newcomer", "remover", "render"));
}

TEST(FrameHookTest, AThrowingHookIsLoggedByNameAndTheFrameGoesOn) {
    testing::LogRecorder log;
    World world;
    bool rendered = false;
    // The exception must stop at this hook: Tick returns normally, later steps still run, and the
    // log pairs the hook's name with the exception's text.
    world.AddFrameHook(FrameStep::Flow, 0, "faulty", [] { throw std::runtime_error("boom"); });
    world.AddFrameHook(FrameStep::Render, 0, "render", [&] { rendered = true; });
    world.Tick(0.01);
    EXPECT_TRUE(rendered);
    EXPECT_TRUE(log.Contains(LogKind::Exception, "faulty: boom"));
}

TEST(FrameHookTest, AScopedHookGoesWithItsHolder) {
    World world;
    int runs = 0;
    {
        ScopedFrameHook hook(world, FrameStep::Input, 0, "scoped", [&] { ++runs; });
        world.Tick(0.01);
        // The registration passes to the new holder. Dropping it in the move would give 1 run in
        // all, and leaving it behind after the block would give 3.
        ScopedFrameHook moved = std::move(hook);
        world.Tick(0.01);
    }
    world.Tick(0.01);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace engine
