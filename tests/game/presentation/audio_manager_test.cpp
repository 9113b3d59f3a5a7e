#include "game/presentation/audio_manager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "game/core/node_pool.h"
#include "game/presentation/consts.h"
#include "tests/game/presentation/audio_fixture.h"

namespace game {
namespace {

// Has to equal the key under which the manager's objects go back to the pool, otherwise Waiting()
// would count a different queue.
constexpr const char* kPrefab = "AudioPrefab";
constexpr double kFrame = 1.0 / 60.0;

class AudioManagerTest : public testing::AudioFixture {
  protected:
    AudioManager& Audio() { return *AudioManager::Instance(); }
    size_t Waiting() { return NodePool::Instance()->Waiting(kPrefab); }
    // Read from the clip itself, so the timing of the tests follows the asset when its duration
    // changes.
    double LengthOf(const char* clip) { return engine::AudioClip::Load(world_.Resources(), clip)->Length(); }
};

TEST_F(AudioManagerTest, SoundsInTheSameFrameOverlapOnTheirOwnObjectsAndGoBackWhenOver) {
    Audio().PlaySound(Consts::AS_EatGold);
    Audio().PlaySound(Consts::AS_EatGold);
    auto playing = Playing();
    ASSERT_EQ(playing.size(), 2u);
    // One source can hold one clip at a time, so two sounds at once need two owners.
    EXPECT_NE(playing[0]->Owner(), playing[1]->Owner());
    for (auto* source : playing) {
        EXPECT_EQ(source->Clip()->Name(), Consts::AS_EatGold);
        EXPECT_FALSE(source->Loop());
    }

    // Stops two frames before the clip ends. The three frames run below then land one frame after
    // the end.
    RunSeconds(LengthOf(Consts::AS_EatGold) - 2 * kFrame);
    EXPECT_EQ(Playing().size(), 2u);
    EXPECT_EQ(Waiting(), 0u);
    RunSeconds(3 * kFrame);
    EXPECT_TRUE(Playing().empty());
    EXPECT_EQ(Waiting(), 2u);
    for (auto* o : AudioObjects()) {
        EXPECT_FALSE(o->ActiveSelf());
        // A returned object is parked under the pool's own object, not just switched off.
        EXPECT_EQ(o->Parent(), NodePool::Instance()->Owner());
    }
}

TEST_F(AudioManagerTest, TheObjectOfAFinishedSoundIsTheOneTheNextSoundReuses) {
    Audio().PlaySound(Consts::AS_Click);
    engine::SceneObject* first = Playing().at(0)->Owner();
    RunSeconds(LengthOf(Consts::AS_Click) + 2 * kFrame);
    ASSERT_EQ(Waiting(), 1u);

    Audio().PlaySound(Consts::AS_GetReward, 0.5f);
    auto playing = Playing();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->Owner(), first);
    // Asks for active ancestors too, so an object switched on but left below an inactive parent
    // would fail here.
    EXPECT_TRUE(first->ActiveInHierarchy());
    EXPECT_EQ(playing[0]->Clip()->Name(), Consts::AS_GetReward);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(AudioObjects().size(), 1u);  // the pool grows only to the most sounds at once
}

// The wait has to count real time. At scale 0.4, three real seconds are 1.2 game seconds, so a
// wait in game time would still run at the second check, and at scale 0 it would not end.
TEST_F(AudioManagerTest, ATimedSoundLoopsUntilItsRealTimeHasPassedWhateverTheTimeScale) {
    struct Case {
        const char* what;
        float timeScale;
        float time;
    };
    // "加速" lasts 0.9 s: 0.3 s cuts it off, 3 s repeats it.
    const Case cases[] = {
        {"cut off", 1.0f, 0.3f},
        {"repeated while the pad slows the game", 0.4f, 3.0f},
        {"repeated while the game is paused", 0.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_.Time().SetTimeScale(c.timeScale);
        Audio().PlaySoundByTime(Consts::AS_Accelerate, c.time);
        ASSERT_EQ(Playing().size(), 1u);
        // Kept because Playing() no longer lists the source once it has stopped, while the source
        // itself stays on its pooled object.
        engine::AudioSource* source = Playing()[0];
        EXPECT_TRUE(source->Loop());

        RunSeconds(c.time - 2 * kFrame);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_TRUE(source->Owner()->ActiveSelf());
        RunSeconds(3 * kFrame);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_FALSE(source->Owner()->ActiveSelf());
        EXPECT_EQ(Waiting(), 1u);  // each case reuses the one object
    }
}

// The manager's volume is the sound switch: a sound's own volume is relative to it, so that
// with the switch off nothing is heard.
TEST_F(AudioManagerTest, EverySoundFollowsTheManagersVolume) {
    struct Case {
        const char* what;
        float managerVolume;
        void (*play)(AudioManager&);
        float heard;
    };
    const Case cases[] = {
        {"by name", 0.0f, [](AudioManager& a) { a.PlaySound(Consts::AS_Gold); }, 0.0f},
        {"timed", 0.7f, [](AudioManager& a) { a.PlaySoundByTime(Consts::AS_Accelerate, 1); }, 0.7f},
        {"own volume, switched off", 0.0f, [](AudioManager& a) { a.PlaySound(Consts::AS_Accelerate, 0.25f); },
         0.0f},
        {"own volume", 1.0f, [](AudioManager& a) { a.PlaySound(Consts::AS_Accelerate, 0.25f); }, 0.25f},
        {"own volume above one", 0.5f, [](AudioManager& a) { a.PlaySound(Consts::AS_Accelerate, 3.0f); },
         0.5f},
        {"by clip", 0.6f, [](AudioManager& a) { a.PlaySound(engine::AudioClip::Load(Consts::AS_EatAcc)); },
         0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio().Volume = c.managerVolume;
        c.play(Audio());
        auto playing = Playing();
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_FLOAT_EQ(playing[0]->Volume(), c.heard);
        RunSeconds(3.0);
        ASSERT_TRUE(Playing().empty());
    }
}

TEST_F(AudioManagerTest, AnUnknownClipIsLoggedAndTakesNoObject) {
    Audio().PlaySound("没有这个声音");
    Audio().PlaySoundByTime("没有这个声音", 1);
    EXPECT_TRUE(log_.Contains(engine::LogKind::Error, "没有这个声音"));
    // No object was made either, so a failed lookup must end the call before it asks the pool for
    // one.
    EXPECT_TRUE(AudioObjects().empty());
}

TEST_F(AudioManagerTest, ASourceRemovedMidSoundEndsTheWaitOnlyForTheFormWithoutAVolume) {
    struct Case {
        const char* what;
        void (*play)(AudioManager&);
        // 1 means the object came back to the pool and was switched off; 0 means it stayed out and
        // is still active.
        size_t waitingAfter;
    };
    const Case cases[] = {
        {"own volume", [](AudioManager& a) { a.PlaySound(Consts::AS_GameFail, 1.0f); }, 0},
        {"no volume", [](AudioManager& a) { a.PlaySound(Consts::AS_GameFail); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.play(Audio());
        engine::AudioSource* source = Playing().at(0);
        // Fetched before the source is destroyed, since the owner cannot be asked for through a
        // source that is gone.
        engine::SceneObject* object = source->Owner();
        world_.Destroy(source);
        RunFrames(2);
        EXPECT_EQ(Waiting(), c.waitingAfter);
        EXPECT_EQ(object->ActiveSelf(), c.waitingAfter == 0);
    }
    // The sourceless object handed back is given a source again for the next sound.
    Audio().PlaySound(Consts::AS_Click);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_EQ(Playing().size(), 1u);
    EXPECT_TRUE(log_.Contains(engine::LogKind::Error, "has no AudioSource"));
}

TEST_F(AudioManagerTest, ASoundWhoseObjectGoesWithASceneLoadLeavesThePoolSound) {
    // Turns false if the manager is destroyed, which a plain pointer could not show.
    engine::Ref<AudioManager> manager = AudioManager::Instance();
    Audio().PlaySound(Consts::AS_GetReward);
    world_.Resources().AddTemplate("Empty", nlohmann::json::array());
    ASSERT_TRUE(world_.LoadScene("Empty"));  // a new audio object is a root of the old scene
    RunSeconds(2.0);
    // The lost object must not be counted as waiting, or the next sound could be handed an object
    // that no longer exists.
    EXPECT_EQ(Waiting(), 0u);
    Audio().PlaySound(Consts::AS_Click);
    EXPECT_EQ(Playing().size(), 1u);
    ASSERT_TRUE(manager) << "the manager went with the scene";
    EXPECT_EQ(AudioManager::Instance(), manager.Get());
}

}  // namespace
}  // namespace game
