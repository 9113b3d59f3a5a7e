/*
 * Checks when timers fire, on which clock, and what ends them. Callbacks bump local counters
 * captured by reference while the test advances the world, usually in 0.1 s frames, so a delay
 * turns into a frame number that can be worked out by hand. Handles returned by After and Every
 * are used to cancel a timer or ask whether it is still active, and the service's Count shows
 * whether finished timers were dropped. Owners, throwing callbacks and timers started from
 * callbacks are covered as well.
 */
#include "engine/flow/timers.h"

#include "engine/flow/sequences.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

class TimersTest : public testing::WorldTest {
  protected:
    // The frame (counted from 1) in which callback-counter first became non-zero, or -1.
    int FrameOfFirstFire(const int& fired, int limit) {
        // Counts only the frames stepped here, so earlier frames in the test do not shift the
        // result.
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            if (fired > 0) return frame;
        }
        return -1;
    }
};

struct OneShotCase {
    Clock clock;
    float timeScale;
    double delay;
    int expectedFrame;  // frames of 0.1 s; -1 for never
};

TEST_F(TimersTest, OneShotTimersFollowTheirClock) {
    // A scaled timer needs delay / (0.1 × scale) frames: 2.0 s at scale 0.4 gives 50, and 1.0 s at
    // scale 2 gives 5. At scale 0 its time stands still and it never fires. Real-time rows stay at
    // 20 whatever the scale.
    const OneShotCase cases[] = {
        {Clock::Real, 1.f, 2.0, 20},   {Clock::Real, 0.f, 2.0, 20},    {Clock::Real, 0.4f, 2.0, 20},
        {Clock::Scaled, 1.f, 2.0, 20}, {Clock::Scaled, 0.4f, 2.0, 50}, {Clock::Scaled, 0.5f, 1.0, 20},
        {Clock::Scaled, 2.f, 1.0, 5},  {Clock::Scaled, 0.f, 0.5, -1},
    };
    for (const auto& c : cases) {
        // A fresh world for each case keeps the time scale and any timer still waiting from
        // reaching the next one.
        World w;
        w.Time().SetTimeScale(c.timeScale);
        int fired = 0;
        w.Service<Timers>().After(
            c.delay, [&] { ++fired; }, c.clock);
        int frame = -1;
        for (int f = 1; f <= 200 && frame < 0; ++f) {
            w.Tick(kDt);
            if (fired) frame = f;
        }
        // Another 5 s of frames gives a one-shot timer the chance to fire wrongly a second time.
        for (int f = 0; f < 50; ++f)
            w.Tick(kDt);
        EXPECT_EQ(frame, c.expectedFrame) << "clock " << int(c.clock) << " scale " << c.timeScale;
        EXPECT_LE(fired, 1) << "a one-shot timer fired again";
        // The timer frozen at scale 0 is still pending and so still counted; a fired one is gone.
        EXPECT_EQ(w.Service<Timers>().Count(), c.expectedFrame < 0 ? 1u : 0u);
    }
}

TEST_F(TimersTest, ATimerCountsFromWhenItWasCreated) {
    Step(5);
    int fired = 0;
    world.Service<Timers>().After(1.0, [&] { ++fired; });
    // The five earlier frames do not count towards the delay; if they did, the timer would fire in
    // the fifth frame here.
    EXPECT_EQ(FrameOfFirstFire(fired, 100), 10);
}

TEST_F(TimersTest, ARealTimeTimerIsNotHeldBackByTheLongFrameCap) {
    // Scaled time advances by at most 1/3 s a frame; real time by the whole delta.
    int real = 0, scaled = 0;
    world.Service<Timers>().After(
        1.0, [&] { ++real; }, Clock::Real);
    world.Service<Timers>().After(
        1.0, [&] { ++scaled; }, Clock::Scaled);
    Step(1, 1.5);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(scaled, 0);
    // Three capped frames add up to 3 × 1/3 = 1 s of scaled time, just enough for the delay.
    Step(2, 1.5);
    EXPECT_EQ(scaled, 1);
}

TEST_F(TimersTest, RepeatingTimersFireEveryIntervalUntilCancelled) {
    int every = 0, slow = 0, selfCancelling = 0;
    TimerHandle self;
    world.Service<Timers>().Every(0.5, [&] { ++every; });
    // Set after the first timer was created, yet it slows that one too: 4 s of real time hold only
    // four of its 0.5 s intervals. The real-time timer below still gets eight.
    world.Time().SetTimeScale(0.5f);
    world.Service<Timers>().Every(
        0.5, [&] { ++slow; }, Clock::Real);
    // `self` is captured by reference because it is assigned only once Every has returned. The
    // callback runs later, during a frame, and by then finds the valid handle and cancels its own
    // timer while firing.
    self = world.Service<Timers>().Every(0.2, [&] {
        if (++selfCancelling == 3) self.Cancel();
    });
    RunSeconds(4.0);
    EXPECT_EQ(every, 4);  // 2 s of scaled time
    EXPECT_EQ(slow, 8);
    EXPECT_EQ(selfCancelling, 3);
    EXPECT_FALSE(self.Active());
    EXPECT_EQ(world.Service<Timers>().Count(), 2u);
}

TEST_F(TimersTest, CancelledAndFiredTimersAreInactive) {
    int fired = 0;
    // Adds 10 rather than 1, so the final value tells which of the two callbacks ran.
    TimerHandle cancelled = world.Service<Timers>().After(0.3, [&] { fired += 10; });
    TimerHandle oneShot = world.Service<Timers>().After(0.3, [&] { ++fired; });
    EXPECT_TRUE(cancelled.Active());
    cancelled.Cancel();
    // Cancelling a second time must be accepted and change nothing.
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.Active());
    RunSeconds(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(oneShot.Active());
    EXPECT_FALSE(TimerHandle().Active());
    TimerHandle().Cancel();  // an empty handle is harmless
}

TEST_F(TimersTest, TimersEndWithTheirOwner) {
    SceneObject* owner = world.CreateObject("Owner");
    auto* probe = owner->AddComponent<testing::Probe>();
    int oneShot = 0, repeating = 0, ownedByComponent = 0, unowned = 0;
    TimerHandle a = world.Service<Timers>().After(
        1.0, [&] { ++oneShot; }, Clock::Scaled, owner);
    TimerHandle b = world.Service<Timers>().Every(
        0.2, [&] { ++repeating; }, Clock::Real, owner);
    // Owned by a component rather than by the object; destroying the object takes the component
    // with it, so this timer ends too.
    world.Service<Timers>().After(
        1.0, [&] { ++ownedByComponent; }, Clock::Scaled, Ref<Trackable>(probe));
    world.Service<Timers>().After(1.0, [&] { ++unowned; });
    RunSeconds(0.5);
    EXPECT_EQ(repeating, 2);
    world.Destroy(owner);
    // The first frame here is the sixth, at 0.6 s, when the repeating timer is due for the third
    // time and its owner still exists. The firing due at 0.8 s no longer happens.
    RunSeconds(1.0);
    EXPECT_EQ(oneShot, 0);
    EXPECT_EQ(repeating, 3);  // the owner lasts until the end of the frame after the request
    EXPECT_EQ(ownedByComponent, 0);
    EXPECT_EQ(unowned, 1);
    EXPECT_FALSE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_EQ(world.Service<Timers>().Count(), 0u);
}

TEST_F(TimersTest, AThrowingCallbackIsLoggedAndTheOtherTimersStillFire) {
    int later = 0, repeats = 0;
    world.Service<Timers>().After(0.2, [] { throw std::runtime_error("timer went wrong"); });
    world.Service<Timers>().Every(0.2, [&] {
        ++repeats;
        throw std::runtime_error("again");
    });
    world.Service<Timers>().After(0.2, [] { throw 42; });
    // Due in the same frame as the three throwing timers, and added after them, so it fires only
    // if their exceptions are caught one by one.
    world.Service<Timers>().After(0.2, [&] { ++later; });
    RunSeconds(0.6);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(repeats, 3);  // a repeating timer keeps going after a throw
    EXPECT_TRUE(log.Contains(LogKind::Exception, "timer went wrong"));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "timer: unknown exception"));
}

TEST_F(TimersTest, ATimerStartedByACallbackWaitsItsOwnDelay) {
    std::vector<long> frames;
    world.Service<Timers>().After(0.3, [&] {
        frames.push_back(world.Time().FrameCount());
        // Started in frame 3, so its 0.5 s end in frame 8 and not in frame 5, as they would if
        // counted from the start of the test.
        world.Service<Timers>().After(0.5, [&] { frames.push_back(world.Time().FrameCount()); });
    });
    RunSeconds(2.0);
    EXPECT_EQ(frames, (std::vector<long>{3, 8}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(TimerOwners, AnOwnerGoneBeforeTheTimerStartsCancelsIt) {
    World world;
    SceneObject* owner = world.CreateObject("Owner");
    Ref<Trackable> ref(owner);
    world.Destroy(owner);
    // The object goes at the end of a frame, so one tick is needed before the reference expires.
    world.Tick(0.1);
    // The reference was given a target and has lost it. That must not be treated like having no
    // owner, in which case the timer would run.
    ASSERT_TRUE(ref.IsSet());
    ASSERT_TRUE(ref.Expired());
    int fired = 0;
    // With no delay the timer would be due at once, so a count of zero can only come from the lost
    // owner.
    world.Service<Timers>().After(
        0.0, [&] { ++fired; }, Clock::Real, ref);
    bool stepped = false;
    world.Service<Sequences>().Start(ref).Then([&] { stepped = true; });
    world.Tick(0.1);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(stepped);
}

}  // namespace
}  // namespace engine
