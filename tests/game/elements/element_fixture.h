#pragma once
// A runner from the real template next to boxes carrying one element each, and a look at the
// sounds the elements play.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/flow/timers.h"
#include "game/core/check_positions.h"
#include "tests/game/runner/runner_fixture.h"
#include "tests/game/support/playing_clips.h"

namespace game::testing {

class ElementFixture : public RunnerFixture {
  protected:
    ElementFixture() { world_.Resources().AddRoot(LEGRACE_GENERATED_DIR); }

    // A static trigger box carrying the element T.
    template <class T>
    T* MakeTrigger(const std::string& name, engine::Vec3 at, engine::Vec3 size = engine::Vec3(1.f)) {
        engine::SceneObject* box = world_.CreateObject(name);
        box->GetTransform().SetPosition(at);
        auto* collider = box->AddComponent<engine::BoxCollider>();
        collider->SetSize(size);
        collider->SetTrigger(true);
        return box->AddComponent<T>();
    }

    static engine::Collider& BodyCollider(engine::SceneObject* runner) {
        return *runner->FindChild("Body")->GetComponent<engine::Collider>();
    }
    // A collider on a new child of the runner, as a leg or a differently named part would be.
    engine::Collider& PartCollider(engine::SceneObject* runner, const std::string& name) {
        engine::SceneObject* part = world_.CreateObject(name, runner);
        return *part->AddComponent<engine::SphereCollider>();
    }

    // The names of the clips sounding now.
    std::vector<std::string> PlayingClips() const { return PlayingClipsIn(world_); }
    bool Playing(const std::string& clip) const {
        for (const std::string& n : PlayingClips())
            if (n == clip) return true;
        return false;
    }

    // Records every send of one event number, with its first object argument.
    struct Recorder {
        std::vector<engine::SceneObject*> objects;
        std::vector<int32_t> ints;
    };
    Recorder& Record(EventID id) {
        recorders_.push_back(std::make_unique<Recorder>());
        Recorder* r = recorders_.back().get();
        world_.Service<engine::EventBus>().Register(int32_t(id), engine::HandlerKey{r, typeid(Recorder), {}},
                                                    [r](int32_t, const engine::EventArgs& a) {
                                                        r->objects.push_back(a.Object(0));
                                                        r->ints.push_back(a.Int(0).value_or(-1));
                                                    });
        return *r;
    }

  private:
    std::vector<std::unique_ptr<Recorder>> recorders_;
};

}  // namespace game::testing
