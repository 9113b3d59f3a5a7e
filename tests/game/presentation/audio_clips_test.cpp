/*
 * Loads sound clips by their Consts names, and the pooled audio template, through the resource
 * root the fixture adds, then checks the assets themselves without running a frame.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "game/presentation/consts.h"
#include "tests/game/presentation/audio_fixture.h"

namespace game {
namespace {

class AudioClipsTest : public testing::AudioFixture {};

TEST_F(AudioClipsTest, EveryClipIsAShortAudibleUnclippedSoundAssetGuard) {
    struct Clip {
        const char* name;
        double minSeconds, maxSeconds;
    };
    const Clip clips[] = {
        {Consts::AS_EatGold, 0.1, 0.8},
        {Consts::AS_Accelerate, 0.3, 1.5},
        {Consts::AS_EatAcc, 0.2, 1.0},
        {Consts::AS_GameFail, 0.8, 3.0},
        {Consts::AS_Click, 0.02, 0.2},
        {Consts::AS_GetReward, 0.8, 3.0},
        // The start sound spans the count-down from "2" to "GO!", two seconds apart.
        {Consts::AS_Start, 2.1, 3.0},
        {Consts::AS_Gold, 0.5, 2.0},
    };
    for (const Clip& c : clips) {
        SCOPED_TRACE(c.name);
        auto clip = engine::AudioClip::Load(world_.Resources(), c.name);
        // A failed load ends the whole test here, before the null clip is used below, so the clips
        // later in the table go unchecked.
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->Length(), c.minSeconds);
        EXPECT_LE(clip->Length(), c.maxSeconds);
        // Both bounds are inclusive: a peak of 0.2 fails as too quiet, and one of 1.0 fails as too
        // near full scale.
        EXPECT_GE(clip->Peak(), 0.3f);
        EXPECT_LE(clip->Peak(), 0.95f);
    }
}

TEST_F(AudioClipsTest, ThePooledAudioObjectCarriesASilentSourceAssetGuard) {
    engine::SceneObject* object = world_.Instantiate("AudioPrefab");
    ASSERT_TRUE(object);
    auto* source = object->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(source);
    // Read straight after instantiation, so these values are the ones a new copy starts with.
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->Loop());
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    EXPECT_FALSE(log_.Contains(engine::LogKind::Error, ""));  // no unknown type or field
}

}  // namespace
}  // namespace game
