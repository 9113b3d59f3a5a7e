#include "engine/core/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

// What one frame queues before it begins, and the state it must then show.
struct Frame {
    // Null when the frame queues nothing and only shows what earlier frames left.
    std::function<void(Input&)> queue;
    bool down, held, up;
};

// One Input lives through all the frames, so each row depends on the rows before it.
void Play(const std::string& name, const std::vector<Frame>& frames) {
    Input input;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].queue) frames[i].queue(input);
        input.BeginFrame();
        EXPECT_EQ(input.PointerDown(), frames[i].down) << name << ", frame " << i;
        EXPECT_EQ(input.PointerHeld(), frames[i].held) << name << ", frame " << i;
        EXPECT_EQ(input.PointerUp(), frames[i].up) << name << ", frame " << i;
    }
}

const Vec2 kA(10, 20), kB(30, 40);
// The position is copied into the returned function, which runs later, inside Play.
auto Down(Vec2 p = kA) {
    return [p](Input& in) { in.QueuePointerDown(p); };
}
auto Up(Vec2 p = kA) {
    return [p](Input& in) { in.QueuePointerUp(p); };
}

TEST(Input, PointerTransitionsShowForOneFrameAndHoldBetween) {
    Play("press, hold, release", {{Down(), true, true, false},
                                  {nullptr, false, true, false},
                                  {nullptr, false, true, false},
                                  {Up(), false, false, true},
                                  {nullptr, false, false, false}});
    Play("down and up in one frame", {{[](Input& in) {
                                           in.QueuePointerDown(kA);
                                           in.QueuePointerUp(kA);
                                       },
                                       true, true, false},
                                      {nullptr, false, false, true},
                                      {nullptr, false, false, false}});
    // The press at kA shows in the first frame, the release in the second and the press at kB in
    // the third.
    Play("a tap of three transitions", {{[](Input& in) {
                                             in.QueuePointerDown(kA);
                                             in.QueuePointerUp(kA);
                                             in.QueuePointerDown(kB);
                                         },
                                         true, true, false},
                                        {nullptr, false, false, true},
                                        {nullptr, true, true, false}});
    // A release with nothing held is dropped and must not cancel the press of the next frame.
    Play("a release without a press", {{Up(), false, false, false}, {Down(), true, true, false}});
    // The second press is no new transition: down turns false and held stays true.
    Play("a second press while held", {{Down(), true, true, false}, {Down(), false, true, false}});
}

TEST(Input, PositionFollowsMovesInOrderAndWaitsWithACarriedTransition) {
    Input input;
    input.QueuePointerDown(kA);
    input.QueuePointerMove({15, 25});
    input.QueuePointerUp(kB);
    input.QueuePointerMove({50, 60});
    input.BeginFrame();
    EXPECT_TRUE(input.PointerDown());
    // The press is seen where it happened: a stroke starts there, not where the finger had moved
    // by the end of a slow frame. The move is the next frame's.
    EXPECT_EQ(input.PointerPosition(), kA);
    input.BeginFrame();
    EXPECT_TRUE(input.PointerUp());
    EXPECT_EQ(input.PointerPosition(), Vec2(50, 60));
    input.QueuePointerMove({1, 2});
    input.BeginFrame();
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_EQ(input.PointerPosition(), Vec2(1, 2));
}

TEST(Input, KeysHaveTheSameFrameStatesIndependentlyOfEachOther) {
    Input input;
    // A gets two transitions in one frame and Space only a press. The release of A has to wait for
    // the second frame without disturbing Space.
    input.QueueKey(Key::Space, true);
    input.QueueKey(Key::A, true);
    input.QueueKey(Key::A, false);
    input.BeginFrame();
    EXPECT_TRUE(input.KeyDown(Key::A));
    EXPECT_TRUE(input.KeyHeld(Key::A));
    EXPECT_FALSE(input.KeyUp(Key::A));
    EXPECT_TRUE(input.KeyDown(Key::Space));
    EXPECT_FALSE(input.KeyHeld(Key::Escape));
    input.BeginFrame();
    EXPECT_FALSE(input.KeyDown(Key::A));
    EXPECT_FALSE(input.KeyHeld(Key::A));
    EXPECT_TRUE(input.KeyUp(Key::A));
    EXPECT_FALSE(input.KeyDown(Key::Space));
    EXPECT_TRUE(input.KeyHeld(Key::Space));
    input.BeginFrame();
    EXPECT_FALSE(input.KeyUp(Key::A));
    EXPECT_TRUE(input.KeyHeld(Key::Space));
    EXPECT_EQ(KeyFromName("Esc"), Key::Escape);
    EXPECT_EQ(KeyFromName("F13"), Key::Unknown);
}

}  // namespace
}  // namespace engine
