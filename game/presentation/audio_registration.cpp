/*
 * Makes the engine's audio types and the game's sound manager available to templates, with Volume
 * as a settable field.
 */
#include "game/presentation/audio_registration.h"

#include "engine/audio/audio.h"
#include "game/presentation/audio_manager.h"

namespace game {

void RegisterAudioComponents(engine::ComponentRegistry& registry) {
    engine::RegisterAudioTypes(registry);
    registry.Register<AudioManager>("AudioManager").Field("Volume", &AudioManager::Volume);
}

}  // namespace game
