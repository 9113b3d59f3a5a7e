#pragma once
// Sound: clips (audio_clip.h), sources that play them (audio_source.h), and each world's
// output (audio_output.h) with its back end. Sources keep time with their world's real clock
// whichever back end is open, so a headless run and a played one agree on when every sound
// ends; the back end only decides whether anyone hears it.

namespace engine {

class ComponentRegistry;

// "AudioSource" and its template fields: clip (a resource name), volume, loop, playOnEnable.
void RegisterAudioTypes(ComponentRegistry& registry);

}  // namespace engine
