// The mixer back end, run on SDL's disk driver: it writes the mix to a file as fast as it can,
// so these tests hear what would have played without a sound device or real-time waits.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/engine/audio/audio_fixture.h"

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
        Audio::Shutdown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    std::string MixFile() const { return (root_ / "mix.raw").string(); }

    // The mixer thread runs freely on the disk driver; a sound that is not looping drains in
    // a few milliseconds.
    static bool WaitUntilSounding(int count) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Audio::Sounding() != count) {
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
};

TEST_F(AudioOutputTest, HeadlessRunsAreSilent) {
    EXPECT_EQ(Audio::Init(true), AudioBackend::Silent);
    EXPECT_EQ(Audio::Describe(), "silent");
    AudioSource* source = NewSource();
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(Audio::Sounding(), 0);
}

TEST_F(AudioOutputTest, EveryOverlappingSoundGetsItsOwnChannel) {
    ASSERT_EQ(Audio::Init(false), AudioBackend::Device);
    EXPECT_NE(Audio::Describe().find("disk"), std::string::npos) << Audio::Describe();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) {
        sources.push_back(NewSource());
        sources.back()->SetLoop(true);
        sources.back()->Play();
    }
    EXPECT_EQ(Audio::Sounding(), 40);
    EXPECT_GE(Audio::Channels(), 40);
    for (int i = 0; i < 40; i += 2)
        sources[size_t(i)]->Stop();
    EXPECT_EQ(Audio::Sounding(), 20);
    sources[1]->Owner()->SetActive(false);
    EXPECT_EQ(Audio::Sounding(), 19);

    // Closing the output silences everything, but sources go on keeping time.
    Audio::Shutdown();
    EXPECT_EQ(Audio::Backend(), AudioBackend::Silent);
    EXPECT_EQ(Audio::Sounding(), 0);
    EXPECT_TRUE(sources[3]->IsPlaying());
    sources[3]->Stop();
    sources[0]->Play();
    EXPECT_TRUE(sources[0]->IsPlaying());
}

TEST_F(AudioOutputTest, AChannelHandedToANewSoundIsNotStoppedByItsFormerOwner) {
    ASSERT_EQ(Audio::Init(false), AudioBackend::Device);
    AudioSource* first = NewSource(Sine(0.2f));
    first->Play();
    // The mixer is done with it, but a tenth of a second has not passed on the world's clock.
    ASSERT_TRUE(WaitUntilSounding(0));
    EXPECT_TRUE(first->IsPlaying());
    AudioSource* second = NewSource();
    second->SetLoop(true);
    second->Play();
    first->Stop();
    first->SetVolume(0);
    EXPECT_EQ(Audio::Sounding(), 1);
}

TEST_F(AudioOutputTest, TheMixHoldsTheClipScaledByItsVolume) {
    ASSERT_EQ(Audio::Init(false), AudioBackend::Device);
    auto clip = Sine(0.8f);
    AudioSource* source = NewSource(clip);
    source->SetVolume(0.5f);
    source->Play();
    ASSERT_TRUE(WaitUntilSounding(0));
    Audio::Shutdown();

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

TEST_F(AudioOutputTest, WithoutAUsableDeviceTheDummyDriverStandsIn) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(Audio::Init(false), AudioBackend::Dummy);
    EXPECT_NE(Audio::Describe().find("dummy"), std::string::npos) << Audio::Describe();
    NewSource()->Play();
    EXPECT_EQ(Audio::Sounding(), 1);
}

}  // namespace
}  // namespace engine::testing
