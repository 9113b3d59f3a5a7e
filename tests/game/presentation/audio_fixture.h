#pragma once
// The game's world with the generated sounds as a resource root and the sound components
// registered, and a way to see every pooled audio object.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "tests/game/support/game_fixture.h"

namespace game::testing {

class AudioFixture : public GameFixture {
  protected:
    AudioFixture() { world_.Resources().AddRoot(LEGRACE_GENERATED_DIR); }

    // Every audio object made from the template, wherever it is and whether active or not.
    std::vector<engine::SceneObject*> AudioObjects() const {
        std::vector<engine::SceneObject*> found;
        for (engine::SceneObject* root : world_.RootObjects())
            Collect(root, found);
        return found;
    }
    std::vector<engine::AudioSource*> Playing() const {
        std::vector<engine::AudioSource*> playing;
        for (engine::SceneObject* o : AudioObjects())
            if (auto* s = o->GetComponent<engine::AudioSource>(); s && s->IsPlaying()) playing.push_back(s);
        return playing;
    }

  private:
    static void Collect(engine::SceneObject* node, std::vector<engine::SceneObject*>& found) {
        if (node->IsDestroyPending()) return;
        if (node->Name() == "AudioPrefab") found.push_back(node);
        for (size_t i = 0; i < node->ChildCount(); ++i)
            Collect(node->Child(i), found);
    }
};

}  // namespace game::testing
