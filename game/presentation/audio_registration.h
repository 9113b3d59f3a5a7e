#pragma once
// The sound component types a template may name: "AudioSource" and "AudioManager".
#include "engine/core/component_registry.h"

namespace game {

void RegisterAudioComponents(engine::ComponentRegistry& registry);

}  // namespace game
