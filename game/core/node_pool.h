#pragma once
// Reusable scene objects keyed by template name. Waiting objects are inactive children of the
// pool's own object; nothing is ever destroyed and the queues have no limit.
#include <memory>
#include <string>
#include <vector>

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
    // Files the object under its name.
    void Recycle(engine::SceneObject* go);
    // Files the object under the template it was allocated from, which finds its queue without
    // comparing names: for objects handed back in race frames (an object renamed since it was
    // allocated still goes back to its template's queue).
    void Recycle(engine::SceneObject* go, const engine::Template& from);
    // Makes objects of the template until `count` of them wait, so that the first ones asked
    // for in a race are there already.
    void Prepare(const engine::Template& go, size_t count);
    size_t Waiting(const std::string& name) const;

  private:
    // First in, first out over a vector whose storage stays: taking one moves `head` on, and
    // the taken slots are reused once the queue runs empty or its storage is full.
    struct Queue {
        std::string name;
        const engine::Template* from = nullptr;  // the last template it was found for
        std::vector<engine::Ref<engine::SceneObject>> items;
        size_t head = 0;

        size_t Size() const { return items.size() - head; }
        void Push(engine::SceneObject* go);
        engine::SceneObject* Pop();
    };
    Queue& QueueNamed(const std::string& name);
    Queue& QueueOf(const engine::Template& go);
    void Park(Queue& queue, engine::SceneObject* go);
    // Few templates are pooled: a list searched in turn, each queue at a fixed address.
    std::vector<std::unique_ptr<Queue>> pools;
};

}  // namespace game
