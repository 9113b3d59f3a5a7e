/*
 * Checks the values tweens produce over time and the order and number of their callbacks. A tween
 * is made by the Tweens service, configured by chained setters and then advanced by the world's
 * frames, while the returned Tween object serves to read the current value and to reach the handle
 * that kills it. Tests step to a known time and compare with a value worked out from the ease, the
 * clock and the delay. The last test checks the easing functions directly, without a world.
 */
#include "engine/flow/tweens.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

// Leaves room for the rounding that builds up when 0.1 s frames are summed.
constexpr float kTol = 1e-4f;

class TweensTest : public testing::WorldTest {};

TEST_F(TweensTest, ValuesAtTheMidpointForEachTypeAndEase) {
    // Default ease is quadratic ease-out: halfway in time is three quarters of the way.
    Tween<float> f = world.Service<Tweens>().Float(0.f, 10.f, 1.0);
    Tween<float> fl = world.Service<Tweens>().Float(-2.f, 2.f, 1.0).SetEase(Ease::Linear);
    Tween<Vec2> v2 = world.Service<Tweens>().Vector2({0, 0}, {2, -4}, 1.0).SetEase(Ease::Linear);
    // With the default ease, three quarters of the way from (1, 1) to (3, 5) is 1 + 0.75 × 2 = 2.5
    // and 1 + 0.75 × 4 = 4.
    Tween<Vec2> v2q = world.Service<Tweens>().Vector2({1, 1}, {3, 5}, 1.0);
    Tween<Vec3> v3 = world.Service<Tweens>().Vector3({0, 0, 0}, {4, 8, -12}, 1.0);
    Tween<Vec3> v3l = world.Service<Tweens>().Vector3({1, 2, 3}, {3, 2, 1}, 1.0).SetEase(Ease::Linear);
    EXPECT_EQ(f.Value(), 0.f);  // the start value before the first frame
    RunSeconds(0.5);
    EXPECT_NEAR(f.Value(), 7.5f, kTol);
    EXPECT_NEAR(fl.Value(), 0.f, kTol);
    EXPECT_NEAR(glm::distance(v2.Value(), Vec2(1, -2)), 0.f, kTol);
    EXPECT_NEAR(glm::distance(v2q.Value(), Vec2(2.5f, 4.f)), 0.f, kTol);
    EXPECT_NEAR(glm::distance(v3.Value(), Vec3(3, 6, -9)), 0.f, kTol);
    EXPECT_NEAR(glm::distance(v3l.Value(), Vec3(2, 2, 2)), 0.f, kTol);
    // Brings the total to 1.1 s, one frame past the end, so rounding in the summed time cannot
    // leave the tweens unfinished.
    RunSeconds(0.6);
    EXPECT_EQ(f.Value(), 10.f);  // exactly the end value
    EXPECT_EQ(v3.Value(), Vec3(4, 8, -12));
    EXPECT_EQ(world.Service<Tweens>().Count(), 0u);
}

TEST_F(TweensTest, UpdateEveryFrameAndCompleteOnceWithTheEndValue) {
    std::vector<float> updates;
    int completions = 0;
    float valueAtCompletion = -1;
    Tween<float> t = world.Service<Tweens>().Float(0.f, 1.f, 0.5).SetEase(Ease::Linear);
    // The completion callback reads `t` by reference, so `t` has to outlive the frames that run
    // it. Reading it there shows that the end value is already in place when completion is
    // reported.
    t.OnUpdate([&](const float& v) { updates.push_back(v); }).OnComplete([&] {
        ++completions;
        valueAtCompletion = t.Value();
    });
    RunSeconds(1.0);
    // 0.5 s holds five frames, each moving the value by 0.2. The first report is 0.2, not the
    // start value, and the last is 1.
    ASSERT_EQ(updates.size(), 5u);
    for (size_t i = 0; i < updates.size(); ++i)
        EXPECT_NEAR(updates[i], 0.2f * float(i + 1), kTol);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(valueAtCompletion, 1.f);
    EXPECT_FALSE(t.Handle().Active());
}

TEST_F(TweensTest, PingPongGoesBackAndForthWithoutEnd) {
    int completions = 0;
    Tween<float> t = world.Service<Tweens>().Float(0.f, 10.f, 1.0).SetEase(Ease::Linear).PingPong();
    t.OnComplete([&] { ++completions; });
    // Times are absolute. Each leg takes 1 s, so at 1.3 s the value is 0.3 s into the way back, 10
    // - 3 = 7; at 2.0 s it is at the start again, and 2.4 s is on the next way out.
    const std::pair<double, float> samples[] = {{0.5, 5.f}, {0.8, 8.f}, {1.3, 7.f}, {2.0, 0.f}, {2.4, 4.f}};
    double at = 0;
    for (const auto& [time, value] : samples) {
        // RunSeconds advances by a span, so only the time since the previous sample is run.
        RunSeconds(time - at);
        at = time;
        EXPECT_NEAR(t.Value(), value, 1e-3f) << "at " << time << " s";
    }
    RunSeconds(20.0);
    EXPECT_TRUE(t.Handle().Active());
    EXPECT_EQ(completions, 0);
    // The handle taken from the tween controls that same tween, so killing through it stops `t`.
    TweenHandle handle = t;
    handle.Kill();
    // The value stays readable after the kill and must not move any more.
    const float where = t.Value();
    RunSeconds(1.0);
    EXPECT_EQ(t.Value(), where);
    EXPECT_FALSE(handle.Active());
    EXPECT_EQ(world.Service<Tweens>().Count(), 0u);
}

TEST_F(TweensTest, KillStopsWhereTheTweenIsWithoutCompleting) {
    int completions = 0, updates = 0;
    Tween<Vec3> t = world.Service<Tweens>().Vector3({0, 0, 0}, {1, 1, 1}, 1.0).SetEase(Ease::Linear);
    t.OnUpdate([&](const Vec3&) { ++updates; }).OnComplete([&] { ++completions; });
    RunSeconds(0.3);
    t.Handle().Kill();
    RunSeconds(1.0);
    // Three frames ran before the kill, each adding 0.1, which leaves the value at 0.3.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(t.Value().x, 0.3f, kTol);
    TweenHandle().Kill();  // an empty handle is harmless
}

TEST_F(TweensTest, AKillFromTheLastUpdateStillPreventsTheCompletion) {
    int completions = 0;
    TweenHandle handle;
    Tween<float> t = world.Service<Tweens>().Float(0.f, 1.f, 0.3);
    handle = t;
    t.OnUpdate([&](const float& v) {
        // The last update delivers the end value exactly, so this test is true in the final frame.
        // The kill thus falls between that update and the completion, which has to check again
        // whether the tween is still alive.
        if (v >= 1.f) handle.Kill();
    });
    t.OnComplete([&] { ++completions; });
    RunSeconds(1.0);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweensTest, AThrowingCallbackEndsOnlyItsTween) {
    int completions = 0;
    world.Service<Tweens>().Float(0.f, 1.f, 1.0).OnUpdate([](const float&) {
        throw std::runtime_error("bad tween");
    });
    // Throws something that is not a std::exception, to reach the branch that logs a generic text.
    world.Service<Tweens>().Float(0.f, 1.f, 1.0).OnUpdate([](const float&) { throw 42; });
    Tween<float> fine = world.Service<Tweens>().Float(0.f, 1.f, 0.5);
    fine.OnComplete([&] { ++completions; });
    RunSeconds(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(world.Service<Tweens>().Count(), 0u);
    EXPECT_TRUE(log.Contains(LogKind::Exception, "tween: bad tween"));
    EXPECT_TRUE(log.Contains(LogKind::Exception, "tween: unknown exception"));
}

struct ClockCase {
    Clock clock;
    float timeScale;
    double seconds;  // of real time
    float expected;  // linear 0 -> 1 over 1 s
};

TEST_F(TweensTest, TweensFollowTheirClock) {
    // Progress is elapsed time on the tween's clock over 1 s. One real second at scale 0.4 gives
    // 0.4 on the scaled clock but the full 1 on the real one, and scale 0 keeps a scaled tween at
    // its start.
    const ClockCase cases[] = {
        {Clock::Scaled, 1.f, 0.5, 0.5f}, {Clock::Scaled, 0.5f, 1.0, 0.5f}, {Clock::Scaled, 0.f, 2.0, 0.f},
        {Clock::Real, 0.f, 0.5, 0.5f},   {Clock::Real, 0.4f, 1.0, 1.f},    {Clock::Scaled, 0.4f, 1.0, 0.4f},
    };
    for (const auto& c : cases) {
        World w;
        w.Time().SetTimeScale(c.timeScale);
        Tween<float> t = w.Service<Tweens>().Float(0.f, 1.f, 1.0).SetEase(Ease::Linear).SetClock(c.clock);
        // Adding 0.5 rounds to the nearest frame count; plain truncation could lose a frame when
        // the quotient comes out just below a whole number.
        for (int i = 0; i < int(c.seconds / kDt + 0.5); ++i)
            w.Tick(kDt);
        EXPECT_NEAR(t.Value(), c.expected, 1e-3f) << "clock " << int(c.clock) << " scale " << c.timeScale;
    }
}

TEST_F(TweensTest, ADelayHoldsTheStartValue) {
    Tween<float> t = world.Service<Tweens>().Float(2.f, 4.f, 1.0).SetEase(Ease::Linear).SetDelay(0.5);
    RunSeconds(0.5);
    EXPECT_NEAR(t.Value(), 2.f, kTol);
    // The delay comes on top of the duration: after 1 s in total the tween has moved for 0.5 s,
    // halfway from 2 to 4.
    RunSeconds(0.5);
    EXPECT_NEAR(t.Value(), 3.f, kTol);
}

TEST_F(TweensTest, ATweenEndsWithItsOwnerAndAZeroDurationCompletesAtOnce) {
    SceneObject* owner = world.CreateObject("Coin");
    int completions = 0, instant = 0;
    Tween<float> owned = world.Service<Tweens>().Float(0.f, 1.f, 1.0).SetOwner(owner);
    owned.OnComplete([&] { ++completions; });
    // With no duration there is nothing to interpolate; the tween must still reach its end value
    // and complete exactly once.
    Tween<float> zero = world.Service<Tweens>().Float(0.f, 5.f, 0.0);
    zero.OnComplete([&] { ++instant; });
    Step(2);
    world.Destroy(owner);
    Step();
    // Read after the frame in which the owner goes, since the tween may still move during that
    // frame.
    const float where = owned.Value();
    RunSeconds(2.0);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(owned.Value(), where);
    EXPECT_FALSE(owned.Handle().Active());
    EXPECT_EQ(instant, 1);
    EXPECT_EQ(zero.Value(), 5.f);
}

TEST(Easing, EveryEaseStartsAtZeroEndsAtOneAndClampsOutside) {
    // The loop over t allows a change of less than 0.06 for each 0.01 step, a slope below 6. That
    // is wide enough for the steep parts of these curves and still catches a jump.
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::OutBack,
                   Ease::InBack}) {
        EXPECT_NEAR(ApplyEase(e, 0.f), 0.f, 1e-6f) << int(e);
        EXPECT_NEAR(ApplyEase(e, 1.f), 1.f, 1e-6f) << int(e);
        // Outside the range the result is exactly 0 or 1, also for the two Back eases, which leave
        // that interval only for inputs between 0 and 1.
        EXPECT_EQ(ApplyEase(e, -0.5f), 0.f) << int(e);
        EXPECT_EQ(ApplyEase(e, 1.5f), 1.f) << int(e);
        // Continuous: no jump anywhere, in particular where InOutQuad switches halves.
        for (float t = 0; t < 1.f; t += 0.01f)
            EXPECT_LT(std::abs(ApplyEase(e, t + 0.01f) - ApplyEase(e, t)), 0.06f) << int(e) << " at " << t;
    }
    // OutQuad gives 1 - (1 - 0.5)² = 0.75, the mirror image of InQuad's 0.5² = 0.25; InOutQuad
    // joins its two halves at 0.5.
    EXPECT_NEAR(ApplyEase(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
    EXPECT_NEAR(ApplyEase(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
    EXPECT_NEAR(ApplyEase(Ease::InOutQuad, 0.5f), 0.5f, 1e-6f);
    EXPECT_GT(ApplyEase(Ease::OutBack, 0.8f), 1.f);  // overshoots, then settles
    EXPECT_LT(ApplyEase(Ease::InBack, 0.2f), 0.f);
}

}  // namespace
}  // namespace engine
