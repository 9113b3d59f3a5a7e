#pragma once
// The names of the clips sounding now anywhere in a world: what a player would hear.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace game::testing {

inline std::vector<std::string> PlayingClipsIn(const engine::World& world) {
    std::vector<std::string> names;
    std::vector<engine::AudioSource*> sources;
    for (engine::SceneObject* root : world.RootObjects())
        root->GetComponentsInChildren(sources, true);
    for (engine::AudioSource* s : sources)
        if (s->IsPlaying() && s->Clip()) names.push_back(s->Clip()->Name());
    return names;
}

}  // namespace game::testing
