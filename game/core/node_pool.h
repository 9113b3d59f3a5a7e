#pragma once
// Reusable scene objects keyed by template name. Waiting objects are inactive children of the
// pool's own object; nothing is ever destroyed and the queues have no limit.
#include <deque>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {
struct Template;
}

namespace game {

class NodePool : public engine::Component {
  public:
    static NodePool* Instance();

    // An active object made from the template: a pooled one when there is one, else a new one
    // named exactly like the template so that it files back under the same name.
    engine::SceneObject* Allocate(const engine::Template& go);
    void Recycle(engine::SceneObject* go);
    size_t Waiting(const std::string& name) const;

  private:
    std::map<std::string, std::deque<engine::Ref<engine::SceneObject>>> pools;
};

}  // namespace game
