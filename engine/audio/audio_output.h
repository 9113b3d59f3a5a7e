#pragma once
// A world's sound output: a world service (`world.Service<AudioOutput>()`) owning the back end
// that mixes the world's audio sources. Silent until the app opens it; it closes, halting its
// sounds and freeing its clip copies, when the world goes.
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/core/world_service.h"

namespace engine {

class AudioOutput final : public WorldService {
  public:
    AudioOutput();
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Headless always gets the silent back end; otherwise the sound device, then SDL's dummy
    // driver, then silence. There is one mixer in the process: while another world's output
    // has it, this one stays silent (with a warning). Opening again closes first.
    AudioBackendKind Open(bool headless);
    // Stops every sound and goes silent; sources keep working and keeping time.
    void Close();

    AudioBackend& Backend() { return *backend_; }
    AudioBackendKind Kind() const { return backend_->Kind(); }
    std::string Describe() const { return backend_->Describe(); }
    int Channels() const { return backend_->Channels(); }
    int Sounding() const { return backend_->Sounding(); }
    // Holds the mix while the game is paused; an output opened later starts as the last call
    // left it.
    void SetPaused(bool paused) {
        paused_ = paused;
        backend_->SetPaused(paused);
    }
    bool Paused() const { return paused_; }

  private:
    std::unique_ptr<AudioBackend> backend_;
    bool paused_ = false;
};

}  // namespace engine
