/*
 * Runs chained action sequences in a test world and checks the exact frame in which each step
 * takes effect. A test builds its chain first, and the steps run only as Step or RunSeconds
 * advances the world in 0.1 s frames. Steps made by Mark append their name and frame number to the
 * shared `done` list, which is compared at the end with frames worked out by hand. The other tests
 * cover how a sequence ends: by finishing, by Stop, by losing its owner or by a throwing step.
 */
#include "engine/flow/sequences.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/flow/timers.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

class SequencesTest : public testing::WorldTest {
  protected:
    long Frame() { return world.Time().FrameCount(); }
    std::vector<std::pair<std::string, long>> done;
    // The name is copied but the fixture is reached through `this`. Frame() is read when the step
    // runs, not when it is chained.
    std::function<void()> Mark(std::string name) {
        return [this, name] { done.emplace_back(name, Frame()); };
    }
};

TEST_F(SequencesTest, WaitsFollowTheirClockUnderTheTimeScale) {
    // Half speed gives 0.05 s of scaled time a frame, so the first wait takes 20 frames. The
    // real-time wait then needs 5 more, and the last step, with no wait before it, shares frame
    // 25.
    world.Time().SetTimeScale(0.5f);
    world.Service<Sequences>()
        .Start()
        .Wait(1.0)
        .Then(Mark("scaled"))
        .Wait(0.5, Clock::Real)
        .Then(Mark("real"))
        .Then(Mark("at once"));
    RunSeconds(4.0);
    EXPECT_THAT(done, ElementsAre(std::pair<std::string, long>{"scaled", 20},
                                  std::pair<std::string, long>{"real", 25},
                                  std::pair<std::string, long>{"at once", 25}));
    EXPECT_EQ(world.Service<Sequences>().Count(), 0u);
}

TEST_F(SequencesTest, AWaitStartsWhenTheSequenceDoesEvenBetweenFrames) {
    // Started outside a frame (or late in one), the first wait counts from the start, as a timer does.
    int timerFrame = 0;
    world.Service<Timers>().After(1.0, [&] { timerFrame = int(Frame()); });
    world.Service<Sequences>().Start().Wait(1.0).Then(Mark("wait"));
    world.Service<Sequences>().Start().Wait(1.0, Clock::Real).Then(Mark("real"));
    RunSeconds(2.0);
    EXPECT_EQ(timerFrame, 10);
    EXPECT_THAT(done, ElementsAre(std::pair<std::string, long>{"wait", 10},
                                  std::pair<std::string, long>{"real", 10}));
}

TEST_F(SequencesTest, WaitUntilTestsItsConditionOncePerFrameAndTheNextStepRunsOnce) {
    int tests = 0, after = 0;
    bool ready = false;
    Sequence s = world.Service<Sequences>().Start().WaitUntil([&] {
        ++tests;
        return ready;
    });
    s.Then([&] { ++after; });
    Step(4);
    EXPECT_EQ(tests, 4);
    EXPECT_TRUE(s.Running());
    ready = true;
    // The first of these frames makes the fifth test, which succeeds. The other two must add
    // neither a test nor a second run of the step.
    Step(3);
    EXPECT_EQ(tests, 5);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(s.Running());
}

TEST_F(SequencesTest, ASequenceEndsWithItsOwner) {
    SceneObject* owner = world.CreateObject("Owner");
    Sequence s = world.Service<Sequences>().Start(owner).Then(Mark("first")).Wait(1.0).Then(Mark("never"));
    int conditionTests = 0;
    // The comma expression counts the call and yields false, so this wait can end only through its
    // owner.
    world.Service<Sequences>().Start(owner).WaitUntil([&] { return ++conditionTests, false; });
    Step(3);
    world.Destroy(owner);
    Step();  // the owner goes at the end of this frame
    // Sampled after the owner's last frame, so the check does not depend on whether the condition
    // was still tested in that frame.
    const int testsWhenGone = conditionTests;
    RunSeconds(2.0);
    EXPECT_THAT(done, ElementsAre(std::pair<std::string, long>{"first", 1}));
    EXPECT_EQ(conditionTests, testsWhenGone);
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(world.Service<Sequences>().Count(), 0u);
}

TEST_F(SequencesTest, StopEndsASequenceAndAThrowingStepEndsOnlyItsOwn) {
    Sequence stopped = world.Service<Sequences>().Start().Wait(0.5).Then(Mark("stopped"));
    world.Service<Sequences>()
        .Start()
        .Wait(0.2)
        .Then([] { throw std::runtime_error("step failed"); })
        .Then(Mark("rest"));
    // An int carries no message, so the log has to fall back on a generic text.
    world.Service<Sequences>().Start().WaitUntil([]() -> bool { throw 42; }).Then(Mark("rest"));
    world.Service<Sequences>().Start().Wait(0.4).Then(Mark("other"));
    // Two frames make 0.2 s, which is short of the 0.5 s wait that Stop then cuts off.
    Step(2);
    stopped.Stop();
    EXPECT_FALSE(stopped.Running());
    RunSeconds(1.0);
    EXPECT_THAT(done, ElementsAre(std::pair<std::string, long>{"other", 4}));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "step failed"));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "action sequence: unknown exception"));
    EXPECT_FALSE(Sequence().Running());
}

TEST_F(SequencesTest, ASequenceStartedByAStepRunsToo) {
    // The outer step runs in frame 2 and the inner 0.3 s wait counts from there, which gives frame
    // 5.
    world.Service<Sequences>().Start().Wait(0.2).Then(
        [&] { world.Service<Sequences>().Start().Wait(0.3).Then(Mark("inner")); });
    RunSeconds(1.0);
    EXPECT_THAT(done, ElementsAre(std::pair<std::string, long>{"inner", 5}));
}

}  // namespace
}  // namespace engine
