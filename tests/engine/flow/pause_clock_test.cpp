// A pause holds every timer, sequence and tween on game or app time, which go on afterwards with
// what they had left; those on wall time keep going through it.
#include <gtest/gtest.h>

#include "engine/flow/sequences.h"
#include "engine/flow/timers.h"
#include "engine/flow/tweens.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

enum class Kind { Timer, Sequence, Tween };

struct PauseCase {
    Kind kind;
    Clock clock;
    bool doneWhilePaused;
    int framesAfterResume;  // frames of 0.1 s until it is done once the pause ends; 0 if already
};

const char* Name(Kind k) {
    return k == Kind::Timer ? "timer" : k == Kind::Sequence ? "sequence" : "tween";
}

TEST(PauseClock, APauseHoldsGameAndAppTimeWaitsForTheirRemainderAndWallTimeGoesOn) {
    // Each waits one second; the pause comes after 0.4 s and lasts 2 s.
    const PauseCase cases[] = {
        {Kind::Timer, Clock::Real, false, 6},      {Kind::Timer, Clock::Scaled, false, 6},
        {Kind::Timer, Clock::Wall, true, 0},       {Kind::Sequence, Clock::Real, false, 6},
        {Kind::Sequence, Clock::Scaled, false, 6}, {Kind::Sequence, Clock::Wall, true, 0},
        {Kind::Tween, Clock::Real, false, 6},      {Kind::Tween, Clock::Scaled, false, 6},
        {Kind::Tween, Clock::Wall, true, 0},
    };
    constexpr double kDt = 0.1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.kind)) + " on clock " + std::to_string(int(c.clock)));
        World w;
        bool done = false;
        float value = 0;
        switch (c.kind) {
            case Kind::Timer:
                w.Service<Timers>().After(
                    1.0, [&] { done = true; }, c.clock);
                break;
            case Kind::Sequence:
                w.Service<Sequences>().Start().Wait(1.0, c.clock).Then([&] { done = true; });
                break;
            case Kind::Tween:
                w.Service<Tweens>()
                    .Float(0.f, 1.f, 1.0)
                    .SetEase(Ease::Linear)
                    .SetClock(c.clock)
                    .OnUpdate([&](const float& v) { value = v; })
                    .OnComplete([&] { done = true; });
                break;
        }
        for (int f = 0; f < 4; ++f)
            w.Tick(kDt);
        ASSERT_FALSE(done);
        w.Time().SetPaused(true);
        for (int f = 0; f < 20; ++f)
            w.Tick(kDt);
        EXPECT_EQ(done, c.doneWhilePaused);
        if (c.kind == Kind::Tween && !c.doneWhilePaused) {
            EXPECT_NEAR(value, 0.4f, 1e-4f) << "held where it was";
        }
        w.Time().SetPaused(false);
        int frames = 0;
        while (!done && frames < 100) {
            w.Tick(kDt);
            ++frames;
            if (c.kind == Kind::Tween && frames == 3 && !done) {
                EXPECT_NEAR(value, 0.7f, 1e-4f);
            }
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(frames, c.framesAfterResume);
    }
}

TEST(PauseClock, ARepeatingTimerOnAppTimeSkipsNoBeatAndFiresNoBurstAfterAPause) {
    World w;
    int beats = 0;
    w.Service<Timers>().Every(
        0.5, [&] { ++beats; }, Clock::Real);
    for (int f = 0; f < 7; ++f)
        w.Tick(0.1);
    EXPECT_EQ(beats, 1);
    w.Time().SetPaused(true);
    for (int f = 0; f < 30; ++f)
        w.Tick(0.1);
    EXPECT_EQ(beats, 1);
    w.Time().SetPaused(false);
    for (int f = 0; f < 3; ++f)
        w.Tick(0.1);
    EXPECT_EQ(beats, 2) << "the beat due 0.3 s after the pause began comes 0.3 s after it ends";
}

}  // namespace
}  // namespace engine
