#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/log.h"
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
    // The cases differ in rate, channels and length as well as sample format. The last one, 551
    // frames at 11025 Hz, lasts just under 0.05 s, so a rounded length would show.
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

    // Twice as many frames under the same name: 1600 / 8000 gives the 0.2 s expected below, where
    // the old clip lasted 0.1 s.
    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 8000, 1, 1600, 0.5f);
    auto second = AudioClip::Load(world_.Resources(), "tick");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_DOUBLE_EQ(second->Length(), 0.2);
}

// A name found once is found again quickly; what it led to may be replaced meanwhile, and the
// name must then give what a first search would.
TEST_F(AudioClipTest, AClipFoundByNameFollowsWhatItsFileBecomes) {
    const auto path = root_ / "tick.wav";
    struct Case {
        const char* name;
        void (*change)(AudioClipCache& cache, const std::filesystem::path& path);
        double length;  // 0: nothing loads
        bool sameClip;
    };
    const Case cases[] = {
        {"unchanged", [](AudioClipCache&, const std::filesystem::path&) {}, 0.1, true},
        {"rewritten at the same size, later",
         [](AudioClipCache&, const std::filesystem::path& p) {
             const auto then = std::filesystem::last_write_time(p);
             WriteSquareWav(p, WavFormat::S16, 16000, 1, 800, 0.5f);
             std::filesystem::last_write_time(p, then + std::chrono::seconds(2));
         },
         0.05, false},
        {"the same file loaded under another name",
         [](AudioClipCache& cache, const std::filesystem::path& p) {
             ASSERT_TRUE(cache.LoadFile(p, "tock"));
         },
         0.1, true},
        {"gone", [](AudioClipCache&, const std::filesystem::path& p) { std::filesystem::remove(p); }, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.Resources().AddRoot(root_);
        WriteSquareWav(path, WavFormat::S16, 8000, 1, 800, 0.5f);
        AudioClipCache& cache = world.Service<AudioClipCache>();
        auto first = cache.Load("tick");
        ASSERT_TRUE(first);
        ASSERT_EQ(cache.Load("tick"), first);
        c.change(cache, path);
        auto again = cache.Load("tick");
        if (c.length == 0) {
            EXPECT_FALSE(again);
            continue;
        }
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Name(), "tick");
        EXPECT_DOUBLE_EQ(again->Length(), c.length);
        EXPECT_EQ(again == first, c.sameClip);
        // Found again, as it is now.
        EXPECT_EQ(cache.Load("tick"), again);
    }
}

// Preloading is done for every sound a game has, before it knows which are there: a missing
// one is for the play to report, and a present one is the clip the play then gets.
TEST_F(AudioClipTest, APreloadedClipIsTheOnePlayedAndAMissingOneIsNotReportedEarly) {
    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 8000, 1, 800, 0.5f);
    std::vector<std::string> errors;
    const int id = Log::Subscribe([&](const LogMessage& m) {
        if (m.kind == LogKind::Error) errors.push_back(m.text);
    });
    AudioClipCache& cache = world_.Service<AudioClipCache>();
    const bool present = cache.Preload("tick"), absent = cache.Preload("absent");
    Log::Unsubscribe(id);
    EXPECT_TRUE(present);
    EXPECT_FALSE(absent);
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Other samples behind the same size and time: only a clip decoded before the change has
    // the first rate.
    const auto then = std::filesystem::last_write_time(root_ / "tick.wav");
    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 16000, 1, 800, 0.5f);
    std::filesystem::last_write_time(root_ / "tick.wav", then);
    const auto played = cache.Load("tick");
    ASSERT_TRUE(played);
    EXPECT_EQ(played->Frequency(), 8000);
    EXPECT_FALSE(cache.Load("absent"));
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

// Music let go is played again at every change of screen: from an unchanged file it is made
// again from what was measured of it, with nothing decoded; a file that changed is decoded.
TEST_F(AudioClipTest, ALongClipLetGoIsDecodedAgainOnlyWhenItsFileChanged) {
    const auto path = root_ / "music.wav";
    struct Case {
        const char* what;
        size_t frames;  // of the file written over the first
        std::chrono::seconds later;
        float peak;  // of the clip played again: 0.5 is the first file's
        size_t playedFrames;
    };
    // The first two rewrite the file's samples at its size: only a decoded clip hears them.
    const Case cases[] = {
        {"unchanged size and time", 441000, std::chrono::seconds(0), 0.5f, 441000},
        {"rewritten later", 441000, std::chrono::seconds(2), 0.25f, 441000},
        {"another length", 400000, std::chrono::seconds(0), 0.25f, 400000},
    };
    WriteSquareWav(root_ / "other.wav", WavFormat::S16, 8000, 1, 80, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.Resources().AddRoot(root_);
        AudioClipCache& cache = world.Service<AudioClipCache>();
        WriteSquareWav(path, WavFormat::S16, 44100, 2, 441000, 0.5f);
        for (const bool byName : {true, false}) {
            SCOPED_TRACE(byName ? "by name" : "by file");
            const auto load = [&] { return byName ? cache.Load("music") : cache.LoadFile(path, "music"); };
            std::weak_ptr<const AudioClip> first = load();
            ASSERT_TRUE(cache.Load("other"));
            ASSERT_TRUE(first.expired());
            EXPECT_EQ(cache.Count(), 1u) << "only the short clip stays in memory";
        }
        const auto then = std::filesystem::last_write_time(path);
        WriteSquareWav(path, WavFormat::S16, 44100, 2, c.frames, 0.25f);
        std::filesystem::last_write_time(path, then + c.later);
        for (const bool byName : {true, false}) {
            SCOPED_TRACE(byName ? "by name" : "by file");
            const auto again = byName ? cache.Load("music") : cache.LoadFile(path, "tune");
            ASSERT_TRUE(again);
            EXPECT_EQ(again->Name(), byName ? "music" : "tune");
            EXPECT_NEAR(again->Peak(), c.peak, 1e-3f);
            EXPECT_EQ(again->Frames(), c.playedFrames);
            EXPECT_EQ(again->Channels(), 2);
            EXPECT_EQ(again->Frequency(), 44100);
            EXPECT_EQ(byName ? cache.Load("music") : cache.LoadFile(path, "tune"), again)
                << "held while loaded: one clip";
        }
    }
}

TEST_F(AudioClipTest, EachWorldCachesOnlyTheClipsOfItsOwnResources) {
    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 8000, 1, 800, 0.5f);
    auto first = AudioClip::Load(world_.Resources(), "tick");
    ASSERT_TRUE(first);
    // Creating this world makes it the current one, so the load by name alone further down goes to
    // its resources.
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
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(root_ / "broken.wav") << "not a sound";
    EXPECT_FALSE(AudioClip::Load(world_.Resources(), "broken"));
    EXPECT_FALSE(AudioClip::Load(world_.Resources(), "absent"));
}

TEST_F(AudioClipTest, AClipMadeInCodeKeepsWholeFramesOnly) {
    // Five samples on two channels make two whole frames, and the fifth sample is dropped: 2 /
    // 1000 is 0.002 s. The value 16384 is half of 32768, hence the peak of 0.5.
    auto clip = AudioClip::FromSamples("odd", std::vector<int16_t>(5, 16384), 1000, 2);
    EXPECT_EQ(clip->Frames(), 2u);
    EXPECT_DOUBLE_EQ(clip->Length(), 0.002);
    EXPECT_NEAR(clip->Peak(), 0.5f, 1e-3f);
}

}  // namespace
}  // namespace engine::testing
