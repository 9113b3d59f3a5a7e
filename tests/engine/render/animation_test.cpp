/*
 * Plays keyframe clips on real objects in a world and checks the transforms they produce. Clips
 * are written as JSON and put into a template, so reading, instantiation and playback are covered
 * together. A clip starts without a call to Play, after which each test advances the world in
 * frames and reads the local pose. Later tests change the time scale, the clip list or the target
 * path while a clip runs, and the last one reads clips without any world.
 */
#include "engine/render/animation.h"

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

class AnimationTest : public RenderFixture {
  protected:
    // The JSON text becomes the single clip of an Animation component. The template name is the
    // same on each call, so a second call in one test has to replace the first template. Returns
    // null when the template can't be instantiated.
    Animation* Make(const std::string& clipJson) {
        world_.Resources().AddTemplate(
            "Animated",
            nlohmann::json::parse(R"({"name": "Flag", "components": [{"type": "Animation", "clips": [)" +
                                  clipJson + "]}]}"));
        SceneObject* o = world_.Instantiate("Animated");
        return o ? o->GetComponent<Animation>() : nullptr;
    }
    // Splits the total time evenly over the frames, so the clip is sampled on the way and not only
    // at the end.
    void Step(double seconds, int frames) {
        for (int i = 0; i < frames; ++i)
            world_.Tick(seconds / frames);
    }
    Transform& T(Animation* a) { return a->GetTransform(); }
};

TEST_F(AnimationTest, LoopingClipWrapsAndOnceClipHoldsItsLastPose) {
    struct Case {
        bool loop;
        double after;
        float x;
        bool playing;
    };
    // Keys: x goes 0 -> 2 over one second.
    for (const Case& c : {Case{true, 0.5, 1, true}, Case{true, 1.25, 0.5f, true}, Case{false, 0.5, 1, true},
                          Case{false, 1.25, 2, false}, Case{false, 3, 2, false}}) {
        // At 1.25 s the looping clip is 0.25 s into its second round, so x = 0.5, while the other
        // holds x = 2 and reports that it has stopped. With 8 frames the end falls between two
        // ticks, so the overshoot must be handled.
        Animation* a = Make(std::string(R"({"name": "slide", "loop": )") + (c.loop ? "true" : "false") +
                            R"(, "position": [[0, 0, 0, 0], [1, 2, 0, 0]]})");
        ASSERT_NE(a, nullptr);
        Step(c.after, 8);
        EXPECT_NEAR(T(a).LocalPosition().x, c.x, 1e-3f) << "loop " << c.loop << " after " << c.after;
        EXPECT_EQ(a->IsPlaying(), c.playing) << "loop " << c.loop << " after " << c.after;
        // The tick of zero length gives the world a frame after the destruction without moving
        // time on, before the next case builds its own object.
        world_.Destroy(a->Owner());
        world_.Tick(0);
    }
}

TEST_F(AnimationTest, RotationKeysTurnThroughEveryAngleBetweenThem) {
    // 0 and 360 degrees are the same orientation, so blending quaternions between the keys would
    // not turn at all. The angles themselves have to be interpolated.
    Animation* a = Make(R"({"name": "spin", "rotation": [[0, 0, 0, 0], [2, 0, 360, 0]]})");
    Step(0.5, 5);  // a quarter of the way: 90 degrees about Y
    EXPECT_NEAR(glm::dot(T(a).Forward(), Vec3(1, 0, 0)), 1, 1e-3f);
    Step(0.5, 5);  // half way: facing back
    EXPECT_NEAR(glm::dot(T(a).Forward(), Vec3(0, 0, -1)), 1, 1e-3f);
}

TEST_F(AnimationTest, PlaysOnlyWhileEnabledAndLeavesUnkeyedChannelsAlone) {
    Animation* a = Make(R"({"name": "bob", "scale": [[0, 1, 1, 1], [1, 3, 3, 3]]})");
    // The clip has no position keys, so this value must survive playback untouched.
    T(a).SetLocalPosition({7, 8, 9});
    Step(0.5, 5);
    EXPECT_NEAR(T(a).LocalScale().x, 2, 1e-3f);
    // Had it kept running, another 0.25 s would bring the scale to 2.5.
    a->SetEnabled(false);
    Step(0.25, 5);
    EXPECT_NEAR(T(a).LocalScale().x, 2, 1e-3f);
    EXPECT_EQ(T(a).LocalPosition(), Vec3(7, 8, 9));
    // Enabling again plays the clip from its start.
    a->SetEnabled(true);
    // Read with no tick in between, so enabling must itself apply the first key.
    EXPECT_NEAR(T(a).LocalScale().x, 1, 1e-3f);
}

TEST_F(AnimationTest, FollowsGameTimeUnlessToldOtherwise) {
    Animation* a = Make(R"({"name": "slide", "position": [[0, 0, 0, 0], [1, 1, 0, 0]]})");
    world_.Time().SetTimeScale(0.4f);
    Step(1, 10);
    EXPECT_NEAR(T(a).LocalPosition().x, 0.4f, 1e-3f);
    a->unscaledTime = true;
    // Restarts the clip at 0. Without that, unscaled time would give 0.4 + 0.5 = 0.9, and with the
    // 0.4 scale still applied the half second would give only 0.2.
    a->Play("slide");
    Step(0.5, 5);
    EXPECT_NEAR(T(a).LocalPosition().x, 0.5f, 1e-3f);
}

TEST_F(AnimationTest, PlayingAnUnknownClipWarnsAndKeepsTheCurrentOne) {
    Animation* a = Make(R"({"name": "idle", "position": [[0, 0, 0, 0], [1, 1, 0, 0]]})");
    // A failed Play returns false, names the missing clip in a warning and leaves playback as it
    // was.
    EXPECT_FALSE(a->Play("dance"));
    EXPECT_TRUE(log_.Contains(LogKind::Warning, "dance"));
    EXPECT_EQ(a->PlayingClip(), "idle");
    // Replacing the clip list while playing finds the clip again by name, or stops.
    a->clips = {a->clips[0]};
    Step(0.5, 5);
    EXPECT_TRUE(a->IsPlaying());
    // The current name no longer matches any clip, and the next tick must notice this and stop
    // instead of using an entry that is gone.
    a->clips.clear();
    Step(0.1, 1);
    EXPECT_FALSE(a->IsPlaying());
}

// The animated descendant is found once, not every frame; the one found must not outlive a
// change of path or its own replacement.
TEST_F(AnimationTest, ATargetPathFollowsItsReplacementAndAChangeOfPath) {
    // Both keys hold y = 3, so whichever object is the target shows 3 at any moment. All the steps
    // add up to 0.5 s, so the clip never ends during the test.
    Animation* a = Make(R"({"name": "bob", "position": [[0, 0, 3, 0], [1, 0, 3, 0]]})");
    ASSERT_NE(a, nullptr);
    SceneObject* first = world_.CreateObject("Body", a->Owner());
    SceneObject* other = world_.CreateObject("Head", a->Owner());
    a->target = "Body";
    Step(0.1, 1);
    EXPECT_NEAR(first->GetTransform().LocalPosition().y, 3, 1e-4f);

    world_.Destroy(first);
    // A frame with no Body at all: a missing target must be tolerated and looked up again later.
    Step(0.1, 1);
    SceneObject* second = world_.CreateObject("Body", a->Owner());
    Step(0.1, 1);
    EXPECT_NEAR(second->GetTransform().LocalPosition().y, 3, 1e-4f) << "the new Body is animated";

    a->target = "Head";
    // Back to zero, so that a further write through the old path would be seen.
    second->GetTransform().SetLocalPosition(Vec3(0.f));
    Step(0.1, 1);
    EXPECT_NEAR(other->GetTransform().LocalPosition().y, 3, 1e-4f) << "the new path is animated";
    EXPECT_NEAR(second->GetTransform().LocalPosition().y, 0, 1e-4f) << "the old path is left alone";

    // Moved out from under the animated object, it is no longer its part.
    other->SetParent(nullptr);
    other->GetTransform().SetLocalPosition(Vec3(0.f));
    Step(0.1, 1);
    EXPECT_NEAR(other->GetTransform().LocalPosition().y, 0, 1e-4f);
}

TEST(AnimationClipTest, MalformedKeysRejectTheClip) {
    AnimationClip clip;
    clip.name = "kept";
    // In turn: a key with three numbers instead of four, a loop flag that isn't a boolean, text in
    // place of a number, and an array instead of an object.
    for (const char* bad :
         {R"({"position": [[0, 1, 2]]})", R"({"loop": 1})", R"({"scale": [[0, "a", 1, 1]]})", R"([1, 2])"})
        EXPECT_FALSE(ReadField(nlohmann::json::parse(bad), clip)) << bad;
    EXPECT_EQ(clip.name, "kept");
    ASSERT_TRUE(ReadField(nlohmann::json::parse(R"({"position": [[2, 1, 0, 0], [0, 0, 0, 0]]})"), clip));
    // Keys are put in time order.
    EXPECT_EQ(clip.position.front().time, 0);
    // The length is the time of the last key after sorting. Taken from the last key as written, it
    // would be 0.
    EXPECT_EQ(clip.Length(), 2);
}

}  // namespace
}  // namespace engine::testing
