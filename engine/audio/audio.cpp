/*
 * Binds the four template field names to AudioSource's private members, which it can reach because
 * the class declares it a friend.
 */
#include "engine/audio/audio.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"

namespace engine {

void RegisterAudioTypes(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clipName_)
        .Field("volume", &AudioSource::volume_)
        .Field("loop", &AudioSource::loop_)
        .Field("playOnEnable", &AudioSource::playOnEnable_);
}

}  // namespace engine
