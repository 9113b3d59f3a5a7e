#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include "tests/engine/audio/audio_fixture.h"
#include "tests/engine/audio/wav_file.h"

namespace engine::testing {
namespace {

class AudioClipTest : public AudioFixture {};

TEST_F(AudioClipTest, DecodesCommonWavFormatsToTheSameSamples) {
    struct Case {
        WavFormat format;
        int frequency, channels;
        size_t frames;
    };
    const Case cases[] = {
        {WavFormat::U8, 22050, 2, 2205},
        {WavFormat::S16, 44100, 1, 44100},
        {WavFormat::F32, 11025, 2, 551},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        const auto path = root_ / ("clip" + std::to_string(int(c.format)) + ".wav");
        WriteSquareWav(path, c.format, c.frequency, c.channels, c.frames, 0.5f);
        auto clip = AudioClip::LoadFile(path, "clip");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Frequency(), c.frequency);
        EXPECT_EQ(clip->Channels(), c.channels);
        EXPECT_EQ(clip->Frames(), c.frames);
        EXPECT_DOUBLE_EQ(clip->Length(), double(c.frames) / c.frequency);
        // 8-bit samples round to 1/127 of full scale.
        EXPECT_NEAR(clip->Peak(), 0.5f, 0.01f);
    }
}

TEST_F(AudioClipTest, ALoadedClipIsSharedUntilItsFileChanges) {
    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 8000, 1, 800, 0.5f);
    auto first = AudioClip::Load(world_.Resources(), "tick");
    ASSERT_TRUE(first);
    EXPECT_EQ(AudioClip::Load("tick"), first);  // through the current world

    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 8000, 1, 1600, 0.5f);
    auto second = AudioClip::Load(world_.Resources(), "tick");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_DOUBLE_EQ(second->Length(), 0.2);
}

TEST_F(AudioClipTest, ALongClipNothingHoldsGoesFromTheCacheAtTheNextLoad) {
    struct Case {
        const char* what;
        size_t frames;
        bool kept;
    };
    // Music is decoded again when next played; a short sound stays, so playing it again during
    // a race never decodes.
    const Case cases[] = {{"a second of sound", 44100, true}, {"ten seconds of music", 441000, false}};
    for (const Case& c : cases)
        WriteSquareWav(root_ / (std::string(c.kept ? "sound" : "music") + ".wav"), WavFormat::S16, 44100, 1,
                       c.frames, 0.5f);
    WriteSquareWav(root_ / "other.wav", WavFormat::S16, 8000, 1, 80, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.kept ? "sound" : "music";
        std::weak_ptr<const AudioClip> loaded = AudioClip::Load(name);
        auto held = AudioClip::Load(name);
        ASSERT_TRUE(AudioClip::Load("other"));
        EXPECT_EQ(held, loaded.lock()) << "a clip something holds stays";
        held.reset();
        ASSERT_TRUE(AudioClip::Load("other"));
        EXPECT_EQ(!loaded.expired(), c.kept);
        auto again = AudioClip::Load(name);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Frames(), c.frames);
        EXPECT_EQ(AudioClip::Load(name), again) << "held while loaded: not decoded twice";

        // A source that changes its clip (the music of another screen) lets the old one go now.
        AudioSource* source = NewSource(again);
        loaded = again;
        again.reset();
        source->SetClip(AudioClip::Load("other"));
        EXPECT_EQ(!loaded.expired(), c.kept);
    }
}

TEST_F(AudioClipTest, EachWorldCachesOnlyTheClipsOfItsOwnResources) {
    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 8000, 1, 800, 0.5f);
    auto first = AudioClip::Load(world_.Resources(), "tick");
    ASSERT_TRUE(first);
    World second;
    second.Resources().AddRoot(root_);
    // The first world is no longer current: its clip still loads, into no other world's cache.
    ASSERT_TRUE(AudioClip::Load(world_.Resources(), "tick"));
    EXPECT_EQ(second.FindService<AudioClipCache>(), nullptr);

    auto seconds = AudioClip::Load(second.Resources(), "tick");
    ASSERT_TRUE(seconds);
    EXPECT_NE(seconds, first);
    EXPECT_EQ(AudioClip::Load("tick"), seconds);
    EXPECT_EQ(second.Service<AudioClipCache>().Count(), 1u);
}

TEST_F(AudioClipTest, AFileThatIsNotAWavLoadsNothing) {
    std::ofstream(root_ / "broken.wav") << "not a sound";
    EXPECT_FALSE(AudioClip::Load(world_.Resources(), "broken"));
    EXPECT_FALSE(AudioClip::Load(world_.Resources(), "absent"));
}

TEST_F(AudioClipTest, AClipMadeInCodeKeepsWholeFramesOnly) {
    auto clip = AudioClip::FromSamples("odd", std::vector<int16_t>(5, 16384), 1000, 2);
    EXPECT_EQ(clip->Frames(), 2u);
    EXPECT_DOUBLE_EQ(clip->Length(), 0.002);
    EXPECT_NEAR(clip->Peak(), 0.5f, 1e-3f);
}

}  // namespace
}  // namespace engine::testing
