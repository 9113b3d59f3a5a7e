// The mixer back end, run on SDL's disk driver: it writes the mix to a file as fast as it can,
// so these tests hear what would have played without a sound device or real-time waits.
#include "engine/audio/audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/engine/audio/wav_file.h"

namespace engine::testing {
namespace {

class AudioOutputTest : public AudioFixture {
  protected:
    AudioOutputTest() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", MixFile().c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~AudioOutputTest() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    std::string MixFile() const { return (root_ / "mix.raw").string(); }

    // The mixer thread runs freely on the disk driver; a sound that is not looping drains in
    // a few milliseconds.
    bool WaitUntilSounding(int count) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Output().Sounding() != count) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // A tenth of a second of a 441 Hz sine at the mixer's own rate, so the output is the clip
    // scaled by the volume and nothing else.
    static std::shared_ptr<const AudioClip> Sine(float amplitude) {
        std::vector<int16_t> samples(4410);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * double(i) / 100.0)));
        return AudioClip::FromSamples("sine", std::move(samples), 44100);
    }
    static AudioSource* Looping(AudioSource* source) {
        source->SetLoop(true);
        source->Play();
        return source;
    }
};

TEST_F(AudioOutputTest, AnOutputNotOpenedOrOpenedHeadlessIsSilent) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "opened headless" : "never opened");
        if (open) {
            EXPECT_EQ(Output().Open(true), AudioBackendKind::Silent);
        }
        EXPECT_EQ(Output().Kind(), AudioBackendKind::Silent);
        EXPECT_EQ(Output().Describe(), "silent");
        AudioSource* source = NewSource();
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_EQ(Output().Sounding(), 0);
    }
}

TEST_F(AudioOutputTest, EveryOverlappingSoundGetsItsOwnChannel) {
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    EXPECT_NE(Output().Describe().find("disk"), std::string::npos) << Output().Describe();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i)
        sources.push_back(Looping(NewSource()));
    EXPECT_EQ(Output().Sounding(), 40);
    EXPECT_GE(Output().Channels(), 40);
    for (int i = 0; i < 40; i += 2)
        sources[size_t(i)]->Stop();
    EXPECT_EQ(Output().Sounding(), 20);
    sources[1]->Owner()->SetActive(false);
    EXPECT_EQ(Output().Sounding(), 19);

    // Closing the output silences everything, but sources go on keeping time.
    Output().Close();
    EXPECT_EQ(Output().Kind(), AudioBackendKind::Silent);
    EXPECT_EQ(Output().Sounding(), 0);
    EXPECT_TRUE(sources[3]->IsPlaying());
    sources[3]->Stop();
    sources[0]->Play();
    EXPECT_TRUE(sources[0]->IsPlaying());
}

TEST_F(AudioOutputTest, AChannelHandedToANewSoundIsNotStoppedByItsFormerOwner) {
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "the output was reopened" : "the mixer finished the sound");
        ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
        AudioSource* first = NewSource(Sine(0.2f));
        first->Play();
        // Either way the first voice is stale while the world's clock says it still plays.
        if (reopen) {
            ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
        } else {
            ASSERT_TRUE(WaitUntilSounding(0));
        }
        EXPECT_TRUE(first->IsPlaying());
        AudioSource* second = Looping(NewSource());
        first->Stop();
        first->SetVolume(0);
        EXPECT_EQ(Output().Sounding(), 1);
        second->Stop();
    }
}

TEST_F(AudioOutputTest, TheMixHoldsTheClipScaledByItsVolume) {
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    auto clip = Sine(0.8f);
    AudioSource* source = NewSource(clip);
    source->SetVolume(0.5f);
    source->Play();
    ASSERT_TRUE(WaitUntilSounding(0));
    Output().Close();

    std::ifstream in(MixFile(), std::ios::binary);
    ASSERT_TRUE(in);
    int peak = 0;
    size_t samples = 0;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) {
        peak = std::max(peak, std::abs(int(s)));
        ++samples;
    }
    ASSERT_GE(samples, 2u * 4410u);  // stereo, at least the whole clip
    EXPECT_NEAR(peak / 32767.0, 0.5 * clip->Peak(), 0.01);
}

// The app away: the output holds every sound, one started meanwhile included, and lets them go
// on where they were when it returns.
TEST_F(AudioOutputTest, APausedOutputHoldsItsSoundsUntilItGoesOn) {
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    const auto peakSoFar = [this] {
        std::ifstream in(MixFile(), std::ios::binary);
        int peak = 0;
        int16_t s;
        while (in.read(reinterpret_cast<char*>(&s), sizeof s))
            peak = std::max(peak, std::abs(int(s)));
        return peak;
    };
    Output().SetPaused(true);
    EXPECT_TRUE(Output().Paused());
    auto clip = Sine(0.8f);
    NewSource(clip)->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // far longer than the clip on this driver
    EXPECT_EQ(Output().Sounding(), 1) << "held, not dropped";
    EXPECT_EQ(peakSoFar(), 0);
    Output().SetPaused(false);
    ASSERT_TRUE(WaitUntilSounding(0));
    Output().Close();
    EXPECT_NEAR(peakSoFar() / 32767.0, clip->Peak(), 0.01);
}

// SDL_mixer adds the channels and clips the sum at full scale: six loud sounds at once (coins
// taken in a row) crackled. The mix turns them down together instead, and gives the room back
// once they end.
TEST_F(AudioOutputTest, OverlappingSoundsNeverReachFullScale) {
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    auto clip = Sine(0.8f);
    for (int i = 0; i < 6; ++i)
        NewSource(clip)->Play();
    ASSERT_TRUE(WaitUntilSounding(0));
    AudioSource* alone = NewSource(clip);
    alone->Play();
    ASSERT_TRUE(WaitUntilSounding(0));
    Output().Close();

    std::ifstream in(MixFile(), std::ios::binary);
    std::vector<int16_t> mix;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);)
        mix.push_back(s);
    ASSERT_GE(mix.size(), 4u * 4410u);
    size_t fullScale = 0;
    int peak = 0;
    for (int16_t s : mix) {
        fullScale += s >= 32767 || s <= -32767;
        peak = std::max(peak, std::abs(int(s)));
    }
    EXPECT_EQ(fullScale, 0u);
    EXPECT_LT(peak / 32767.0, 0.91);
    EXPECT_GT(peak / 32767.0, 0.7) << "turned down more than it needs";
    // The last sound, alone, at its own level again.
    size_t end = mix.size();
    while (end > 0 && mix[end - 1] == 0)
        --end;
    ASSERT_GE(end, 2u * 4410u);
    int lastPeak = 0;
    for (size_t i = end - 2 * 4000; i < end; ++i)
        lastPeak = std::max(lastPeak, std::abs(int(mix[i])));
    EXPECT_NEAR(lastPeak / 32767.0, 0.8, 0.02);
}

TEST_F(AudioOutputTest, WithoutAUsableDeviceTheDummyDriverStandsIn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Dummy);
    EXPECT_NE(Output().Describe().find("dummy"), std::string::npos) << Output().Describe();
    NewSource()->Play();
    EXPECT_EQ(Output().Sounding(), 1);
}

TEST_F(AudioOutputTest, ASecondWorldHasNoneOfTheFirstWorldsClipsAndNoMixer) {
    WriteSquareWav(root_ / "tick.wav", WavFormat::S16, 8000, 1, 800, 0.5f);
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    auto firsts = AudioClip::Load(world_.Resources(), "tick");
    ASSERT_TRUE(firsts);
    Looping(NewSource(firsts));
    {
        World second;
        second.Resources().AddRoot(root_);
        auto clip = AudioClip::Load(second.Resources(), "tick");
        ASSERT_TRUE(clip);
        EXPECT_NE(clip, firsts);

        std::vector<std::string> warnings;
        const int id = Log::Subscribe([&](const LogMessage& m) {
            if (m.kind == LogKind::Warning) warnings.push_back(m.text);
        });
        EXPECT_EQ(second.Service<AudioOutput>().Open(false), AudioBackendKind::Silent);
        Log::Unsubscribe(id);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("mixer"), std::string::npos) << warnings[0];
        Looping(NewSourceIn(second, clip));
        EXPECT_EQ(second.Service<AudioOutput>().Sounding(), 0);
    }
    // The second world's end leaves the first world's sound playing.
    EXPECT_EQ(Output().Kind(), AudioBackendKind::Device);
    EXPECT_EQ(Output().Sounding(), 1);
}

TEST_F(AudioOutputTest, AWorldsEndClosesItsMixerSoTheNextWorldCanOpenOne) {
    // Played in both worlds and outliving them, so each world's mixer copy must go with it.
    auto clip = Sine(0.2f);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        World world;
        ASSERT_EQ(world.Service<AudioOutput>().Open(false), AudioBackendKind::Device);
        Looping(NewSourceIn(world, clip));
        EXPECT_EQ(world.Service<AudioOutput>().Sounding(), 1);
    }
    EXPECT_EQ(Output().Open(false), AudioBackendKind::Device);
    clip.reset();
}

// What the mixer wrote for one sound: everything between the silence before and after it.
std::vector<int16_t> Sounded(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> all;
    int16_t s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s))
        all.push_back(s);
    const auto first = std::find_if(all.begin(), all.end(), [](int16_t v) { return v != 0; });
    const auto last = std::find_if(all.rbegin(), all.rend(), [](int16_t v) { return v != 0; }).base();
    return first < last ? std::vector<int16_t>(first, last) : std::vector<int16_t>{};
}

TEST_F(AudioOutputTest, AClipFromAFileSoundsLikeItsSamplesEachTimeTheMixerCopiesIt) {
    struct Case {
        const char* what;
        int frequency;
        int channels;
        size_t frames;
    };
    // The mixer's rate, over several conversion blocks and not a whole number of them; a rate
    // the mixer changes, which converts the clip whole; a stereo clip.
    const Case cases[] = {{"mono at the mixer's rate", 44100, 1, 40000},
                          {"mono at another rate", 22050, 1, 9000},
                          {"stereo at the mixer's rate", 44100, 2, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSquareWav(root_ / "tone.wav", WavFormat::S16, c.frequency, c.channels, c.frames, 0.5f);
        std::vector<int16_t> samples;
        for (size_t n = 0; n < c.frames; ++n)
            for (int ch = 0; ch < c.channels; ++ch)
                samples.push_back(int16_t(std::lround(((n / 8) % 2 ? -0.5f : 0.5f) * 32767)));
        auto inCode = AudioClip::FromSamples("tone", samples, c.frequency, c.channels);
        auto fromFile = AudioClip::Load("tone");
        ASSERT_TRUE(fromFile);

        auto play = [&](const std::shared_ptr<const AudioClip>& clip) {
            EXPECT_EQ(Output().Open(false), AudioBackendKind::Device);
            AudioSource* source = NewSource(clip);
            source->Play();
            EXPECT_TRUE(WaitUntilSounding(0));
            Output().Close();
            source->Stop();
            return Sounded(MixFile());
        };
        const std::vector<int16_t> expected = play(inCode);
        ASSERT_GE(expected.size(), c.frames * 2);
        // The first copy lets the clip's own samples go; each new mixer decodes them again.
        for (int copy = 1; copy <= 2; ++copy) {
            SCOPED_TRACE("copy " + std::to_string(copy));
            EXPECT_EQ(play(fromFile), expected);
        }
        std::filesystem::remove(root_ / "tone.wav");
    }
}

// Music (a long clip from a file) is read from its file as it plays, not copied: what the mixer
// writes is the same, once through, looping over its end, and at another volume.
TEST_F(AudioOutputTest, MusicStreamedFromItsFileSoundsLikeACopyOfItsSamples) {
    constexpr size_t kFrames = 400000;  // nine seconds: long enough to be streamed
    WriteSquareWav(root_ / "music.wav", WavFormat::S16, 44100, 1, kFrames, 0.5f);
    std::vector<int16_t> samples;
    for (size_t n = 0; n < kFrames; ++n)
        samples.push_back(int16_t(std::lround(((n / 8) % 2 ? -0.5f : 0.5f) * 32767)));
    auto inCode = AudioClip::FromSamples("music", samples, 44100);
    auto fromFile = AudioClip::Load("music");
    ASSERT_TRUE(fromFile);
    struct Case {
        const char* what;
        bool loop;
        float volume;
    };
    const Case cases[] = {{"once", false, 1.f}, {"looping", true, 1.f}, {"quieter", false, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto play = [&](const std::shared_ptr<const AudioClip>& clip) {
            EXPECT_EQ(Output().Open(false), AudioBackendKind::Device);
            AudioSource* source = NewSource(clip);
            source->SetLoop(c.loop);
            source->SetVolume(c.volume);
            source->Play();
            EXPECT_EQ(Output().Sounding(), 1);
            if (c.loop) {
                // Half as far again as the clip: over its end and into the next time through.
                const auto enough = std::uintmax_t(kFrames * 4 * 3 / 2 + 44100 * 4);
                const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (std::filesystem::file_size(MixFile()) < enough &&
                       std::chrono::steady_clock::now() < give_up)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                source->Stop();
            }
            EXPECT_TRUE(WaitUntilSounding(0));
            Output().Close();
            source->Stop();
            std::vector<int16_t> sounded = Sounded(MixFile());
            if (c.loop) sounded.resize(std::min(sounded.size(), kFrames * 2 * 3 / 2));
            return sounded;
        };
        const std::vector<int16_t> expected = play(inCode);
        ASSERT_GE(expected.size(), c.loop ? kFrames * 3 : kFrames * 2);
        const std::vector<int16_t> streamed = play(fromFile);
        ASSERT_EQ(streamed.size(), expected.size());
        const auto [a, b] = std::mismatch(streamed.begin(), streamed.end(), expected.begin());
        EXPECT_EQ(a, streamed.end()) << "first difference at sample " << (a - streamed.begin()) << ": " << *a
                                     << " against " << *b;
    }
}

// Music changes with the screen (home, race, home): the clip played again after it was let go
// is made from what was measured of it, and sounds the same, streamed or, while another piece
// has the stream, copied from its samples decoded only then.
TEST_F(AudioOutputTest, MusicPlayedAgainAfterItWasLetGoSoundsAsTheFirstTime) {
    constexpr size_t kFrames = 400000;
    const auto samplesOf = [](float amplitude) {
        std::vector<int16_t> samples;
        for (size_t n = 0; n < kFrames; ++n)
            samples.push_back(int16_t(std::lround(((n / 8) % 2 ? -amplitude : amplitude) * 32767)));
        return samples;
    };
    WriteSquareWav(root_ / "home.wav", WavFormat::S16, 44100, 1, kFrames, 0.5f);
    WriteSquareWav(root_ / "race.wav", WavFormat::S16, 44100, 1, kFrames, 0.3f);
    AudioSource* music = NewSource(nullptr);
    AudioSource* other = NewSource(nullptr);
    const auto play = [&](std::shared_ptr<const AudioClip> clip, bool streamTaken) {
        EXPECT_EQ(Output().Open(false), AudioBackendKind::Device);
        if (streamTaken) {
            // Silent, so that the mix is the music's alone.
            other->SetClip(AudioClip::Load("race"));
            other->SetVolume(0);
            Looping(other);
        }
        music->SetClip(std::move(clip));
        music->Play();
        EXPECT_EQ(Output().Sounding(), streamTaken ? 2 : 1);
        EXPECT_TRUE(WaitUntilSounding(streamTaken ? 1 : 0));
        other->Stop();
        Output().Close();
        music->Stop();
        return Sounded(MixFile());
    };
    const std::vector<int16_t> home = play(AudioClip::FromSamples("home", samplesOf(0.5f), 44100), false);
    const std::vector<int16_t> race = play(AudioClip::FromSamples("race", samplesOf(0.3f), 44100), false);
    ASSERT_GE(home.size(), kFrames * 2);
    ASSERT_GE(race.size(), kFrames * 2);
    struct Step {
        const char* what;
        const char* name;
        bool streamTaken;
    };
    const Step steps[] = {{"home", "home", false},
                          {"race", "race", false},
                          {"home again", "home", false},
                          {"race again", "race", false},
                          {"home again, copied", "home", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::vector<int16_t> sounded = play(AudioClip::Load(step.name), step.streamTaken);
        const std::vector<int16_t>& expected = std::string(step.name) == "home" ? home : race;
        ASSERT_EQ(sounded.size(), expected.size());
        const auto [a, b] = std::mismatch(sounded.begin(), sounded.end(), expected.begin());
        EXPECT_EQ(a, sounded.end()) << "first difference at sample " << (a - sounded.begin()) << ": " << *a
                                    << " against " << *b;
    }
}

// The streamed music is one of the sounds: held with the others, and turned down with them.
TEST_F(AudioOutputTest, StreamedMusicIsHeldAndTurnedDownWithTheOtherSounds) {
    WriteSquareWav(root_ / "loud.wav", WavFormat::S16, 44100, 1, 400000, 0.8f);
    auto music = AudioClip::Load("loud");
    ASSERT_TRUE(music);
    const auto mix = [this] {
        std::ifstream in(MixFile(), std::ios::binary);
        std::vector<int16_t> out;
        for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);)
            out.push_back(s);
        return out;
    };
    const auto peakOf = [](const std::vector<int16_t>& samples) {
        int peak = 0;
        for (int16_t s : samples)
            peak = std::max(peak, std::abs(int(s)));
        return peak / 32767.0;
    };

    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    Output().SetPaused(true);
    NewSource(music)->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Output().Sounding(), 1) << "held, not dropped";
    EXPECT_EQ(peakOf(mix()), 0);
    Output().SetPaused(false);
    ASSERT_TRUE(WaitUntilSounding(0));
    Output().Close();
    EXPECT_NEAR(peakOf(mix()), 0.8, 0.01);

    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    NewSource(music)->Play();
    NewSource(Sine(0.8f))->Play();
    ASSERT_TRUE(WaitUntilSounding(0));
    Output().Close();
    const double both = peakOf(mix());
    EXPECT_LT(both, 0.91);
    EXPECT_GT(both, 0.7) << "turned down more than it needs";
}

TEST_F(AudioOutputTest, AClipWhoseFileChangedAfterItsSamplesWentIsNotPlayedWrong) {
    WriteSquareWav(root_ / "tone.wav", WavFormat::S16, 44100, 1, 4000, 0.5f);
    auto clip = AudioClip::Load("tone");
    ASSERT_TRUE(clip);
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    AudioSource* source = NewSource(clip);
    source->Play();
    ASSERT_TRUE(WaitUntilSounding(0));
    Output().Close();
    // Another length: a copy made from it would not be the clip its sources keep time by.
    WriteSquareWav(root_ / "tone.wav", WavFormat::S16, 44100, 1, 3000, 0.5f);
    ASSERT_EQ(Output().Open(false), AudioBackendKind::Device);
    source->Play();
    EXPECT_EQ(Output().Sounding(), 0);
    Output().Close();
}

}  // namespace
}  // namespace engine::testing
