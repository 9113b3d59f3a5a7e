#pragma once
// The sound output of the process. Sources keep time with their world's real clock whichever
// back end is open, so a headless run and a played one agree on when every sound ends; the
// back end only decides whether anyone hears it.
#include <string>

namespace engine {

class ComponentRegistry;

enum class AudioBackend {
    Silent,  // nothing is mixed: headless runs, tests, or no SDL audio at all
    Device,  // a sound device through SDL2_mixer (or a driver named in SDL_AUDIODRIVER)
    Dummy,   // no device could be opened: SDL's dummy driver mixes in real time and discards
};

class Audio {
  public:
    // Opens the output. Headless always gets the silent back end; otherwise the sound device,
    // then SDL's dummy driver, then silence. Opening again closes the previous output first.
    static AudioBackend Init(bool headless);
    // Stops every sound and closes the output; sources keep working, silently.
    static void Shutdown();

    static AudioBackend Backend();
    // For the log: "silent", or the SDL driver's name and the mixer's format.
    static std::string Describe();
    // Mixer channels allocated so far (they grow with the number of overlapping sounds), and
    // how many of them are sounding right now; both 0 when silent.
    static int Channels();
    static int Sounding();
};

// Opens the output for its lifetime. Declared before the App, it outlives every source.
class AudioSession {
  public:
    explicit AudioSession(bool headless) { Audio::Init(headless); }
    ~AudioSession() { Audio::Shutdown(); }
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;
};

// "AudioSource" and its template fields: clip (a resource name), volume, loop, playOnEnable.
void RegisterAudioTypes(ComponentRegistry& registry);

}  // namespace engine
