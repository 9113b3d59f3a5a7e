#pragma once
// A bare world with the audio types registered, a clip made in code, and a temporary resource
// root for WAV files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace engine::testing {

class AudioFixture : public ::testing::Test {
  protected:
    AudioFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("legrace-audio-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        world_.Resources().AddRoot(root_);
        RegisterAudioTypes(world_.Registry());
    }
    ~AudioFixture() override { std::filesystem::remove_all(root_); }

    // Half a second of a quiet square wave at a low rate: small, and a length easy to reason about.
    static std::shared_ptr<const AudioClip> HalfSecondClip() {
        std::vector<int16_t> samples(4000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i / 4) % 2 ? -8000 : 8000;
        return AudioClip::FromSamples("beep", std::move(samples), 8000);
    }
    AudioSource* NewSource(std::shared_ptr<const AudioClip> clip = HalfSecondClip()) {
        return NewSourceIn(world_, std::move(clip));
    }
    static AudioSource* NewSourceIn(World& world, std::shared_ptr<const AudioClip> clip = HalfSecondClip()) {
        AudioSource* source = world.CreateObject("Speaker")->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        return source;
    }
    AudioOutput& Output() { return world_.Service<AudioOutput>(); }
    void Run(double seconds, double dt = 1.0 / 60.0) {
        for (int i = 0, n = int(seconds / dt + 0.5); i < n; ++i)
            world_.Tick(dt);
    }

    std::filesystem::path root_;
    World world_;
};

}  // namespace engine::testing
