/*
 * Drives audio sources by ticking the world and asks them whether they still play, with no audio
 * output opened, so the timing comes from the world's clock and not from a device. Most tests use
 * the fixture's half-second clip and run to just before or just after its end. The last two give
 * the clip by resource name instead, once through a template and once directly.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/engine/audio/wav_file.h"

namespace engine::testing {
namespace {

class AudioSourceTest : public AudioFixture {};

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthInRealTimeWhateverTheTimeScale) {
    // Scale 0 is the telling case: a sound timed by scaled time would not end at all.
    for (float scale : {1.0f, 0.4f, 0.0f, 2.5f}) {
        SCOPED_TRACE(scale);
        world_.Time().SetTimeScale(scale);
        AudioSource* source = NewSource();
        source->Play();
        // Run ticks at 60 per second, so this is 27 ticks of a clip that lasts 30. The 6 ticks
        // below bring it to 33, past the end.
        Run(0.45);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_NEAR(source->PlayingFor(), 0.45, 1e-6);
        Run(0.1);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(source->PlayingFor(), 0.0);
    }
}

TEST_F(AudioSourceTest, ALoopPlaysUntilStoppedAndPlayRestartsFromTheBeginning) {
    AudioSource* source = NewSource();
    source->SetLoop(true);
    source->Play();
    Run(2.0);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    source->SetLoop(false);
    source->Play();
    Run(0.4);
    source->Play();
    Run(0.4);  // 0.8 s after the first start, 0.4 s after the second
    EXPECT_TRUE(source->IsPlaying());
    // The loop flag is read when the sound starts: turning it on later does not extend this play.
    source->SetLoop(true);
    // 24 ticks since the restart plus these 9 make 0.55 s, past the 0.5 s clip, so a loop flag
    // taken up late would show here.
    Run(0.15);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, DeactivatingOrDisablingStopsTheSoundForGood) {
    struct Case {
        const char* what;
        void (*off)(AudioSource&);
        void (*on)(AudioSource&);
    };
    // Each case pairs a way to switch the source off with the way to undo it. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    const Case cases[] = {
        {"object", [](AudioSource& s) { s.Owner()->SetActive(false); },
         [](AudioSource& s) { s.Owner()->SetActive(true); }},
        {"component", [](AudioSource& s) { s.SetEnabled(false); },
         [](AudioSource& s) { s.SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioSource* source = NewSource();
        source->SetLoop(true);
        source->Play();
        c.off(*source);
        EXPECT_FALSE(source->IsPlaying());
        source->Play();  // ignored while off
        // Switching back on resumes neither the loop that was cut off nor the Play that was
        // ignored; only the new Play below starts a sound.
        c.on(*source);
        EXPECT_FALSE(source->IsPlaying());
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
    }
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheSound) {
    AudioSource* source = NewSource();
    source->Play();
    source->SetClip(HalfSecondClip());
    EXPECT_FALSE(source->IsPlaying());
    // SetClip also takes a name, so the empty pointer is given its type to pick the clip overload.
    source->SetClip(std::shared_ptr<const AudioClip>());
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, VolumeIsClampedToZeroToOne) {
    AudioSource* source = NewSource();
    // Only the first element spells out the pair type; the braces after it are converted to that
    // type.
    for (auto [given, kept] : {std::pair{-0.5f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {3.0f, 1.0f}}) {
        source->SetVolume(given);
        EXPECT_FLOAT_EQ(source->Volume(), kept) << given;
    }
}

TEST_F(AudioSourceTest, ATemplateNamesItsClipByResourceAndMayPlayWhenEnabled) {
    // The file sits in a subfolder while the template says just "ding", so the clip has to be
    // found by its bare name.
    WriteSquareWav(root_ / "sounds" / "ding.wav", WavFormat::S16, 8000, 1, 2000, 0.5f);
    // Volume 4 is out of range on purpose: a template value must be clamped to 1 as SetVolume does
    // it.
    world_.Resources().AddTemplate("Speaker", {{"name", "Speaker"},
                                               {"components",
                                                {{{"type", "AudioSource"},
                                                  {"clip", "ding"},
                                                  {"volume", 4},
                                                  {"loop", false},
                                                  {"playOnEnable", true}}}}});
    SceneObject* speaker = world_.Instantiate("Speaker");
    ASSERT_TRUE(speaker);
    auto* source = speaker->GetComponent<AudioSource>();
    ASSERT_TRUE(source && source->Clip());
    EXPECT_EQ(source->Clip()->Name(), "ding");
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    EXPECT_TRUE(source->IsPlaying());
    Run(0.3);
    EXPECT_FALSE(source->IsPlaying());  // 2000 frames at 8 kHz: a quarter of a second
    // Unlike a plain source, one with playOnEnable starts afresh each time it is switched on.
    speaker->SetActive(false);
    speaker->SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, AnUnknownClipNameIsLoggedAndPlaysNothing) {
    std::vector<std::string> errors;
    // The subscriber writes into the local vector, so it has to be unsubscribed before the test
    // returns.
    const int id = Log::Subscribe([&](const LogMessage& m) {
        if (m.kind == LogKind::Error) errors.push_back(m.text);
    });
    AudioSource* source = NewSource(nullptr);
    source->SetClip(std::string_view("nowhere"));
    source->Play();
    Log::Unsubscribe(id);
    EXPECT_FALSE(source->Clip());
    EXPECT_FALSE(source->IsPlaying());
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("nowhere"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
