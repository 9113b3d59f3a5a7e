#include "engine/core/game_time.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct FrameCase {
    double realDelta;
    float timeScale;
    float expectedDelta;     // scaled frame time
    float expectedUnscaled;  // real frame time
};

TEST(GameTime, FrameTimeIsTheCappedRealDeltaTimesTheScaleAndRealTimeIsNotCapped) {
    // With 2 s at scale 0.5 the delta is capped to 1/3 first and then scaled to 1/6, while real
    // time stays 2. A negative length or scale counts as zero.
    const FrameCase cases[] = {
        {0.1, 1.f, 0.1f, 0.1f},    {0.1, 0.4f, 0.04f, 0.1f},
        {0.1, 0.f, 0.f, 0.1f},     {2.0, 1.f, 1 / 3.f, 2.f},
        {2.0, 0.5f, 1 / 6.f, 2.f}, {-1.0, 1.f, 0.f, 0.f},
        {0.1, -3.f, 0.f, 0.1f},    {1.0 / 60, 2.f, 1 / 30.f, 1 / 60.f},
    };
    for (const auto& c : cases) {
        GameTime t;
        t.SetTimeScale(c.timeScale);
        t.BeginFrame(c.realDelta);
        t.BeginFrame(c.realDelta);
        EXPECT_NEAR(t.DeltaTime(), c.expectedDelta, 1e-6f) << c.realDelta << " at " << c.timeScale;
        EXPECT_NEAR(t.UnscaledDeltaTime(), c.expectedUnscaled, 1e-6f) << c.realDelta << " at " << c.timeScale;
        EXPECT_NEAR(t.Time(), 2 * c.expectedDelta, 1e-6) << c.realDelta << " at " << c.timeScale;
        EXPECT_NEAR(t.RealtimeSinceStartup(), 2 * c.expectedUnscaled, 1e-6) << c.realDelta;
        EXPECT_EQ(t.FrameCount(), 2);
    }
}

TEST(GameTime, APauseStopsGameAndAppTimeWhateverTheScaleButNotWallTime) {
    GameTime t;
    t.SetTimeScale(2.f);
    t.BeginFrame(0.1);
    t.SetPaused(true);
    t.BeginFrame(0.1);
    EXPECT_EQ(t.DeltaTime(), 0.f);
    EXPECT_NEAR(t.Time(), 0.2, 1e-9);
    EXPECT_NEAR(t.AppTime(), 0.1, 1e-9);
    EXPECT_NEAR(t.UnscaledTime(), 0.2, 1e-9);
    EXPECT_EQ(t.TimeScale(), 2.f) << "the scale is kept for the return";
    t.SetPaused(false);
    t.BeginFrame(0.1);
    EXPECT_NEAR(t.Time(), 0.4, 1e-9);
    EXPECT_NEAR(t.AppTime(), 0.2, 1e-9);
}

}  // namespace
}  // namespace engine
