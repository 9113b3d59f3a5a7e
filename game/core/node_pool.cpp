/*
 * Allocate hands out parked objects, longest waiting first, before it instantiates new ones, and
 * Recycle parks them again. The object's name is the only link between the two.
 */
#include "game/core/node_pool.h"

#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"

namespace game {

NodePool* NodePool::Instance() {
    return engine::Singleton<NodePool>();
}

engine::SceneObject* NodePool::Allocate(const engine::Template& go) {
    auto it = pools.find(go.name);
    if (it != pools.end()) {
        auto& queue = it->second;
        // Something else may have destroyed a parked object; skip what no longer exists.
        while (!queue.empty()) {
            engine::SceneObject* pooled = queue.front().Get();
            queue.pop_front();
            if (pooled) {
                pooled->SetActive(true);
                return pooled;
            }
        }
    }
    engine::SceneObject* instance = GetWorld().Instantiate(go);
    if (!instance) return nullptr;
    // Recycle files by the current name, so an object renamed while in use would be parked in a
    // different queue.
    instance->SetName(go.name);
    instance->SetActive(true);
    return instance;
}

void NodePool::Recycle(engine::SceneObject* go) {
    if (!go) return;
    auto& queue = pools[go->Name()];
    go->SetParent(Owner());
    go->SetActive(false);
    queue.emplace_back(go);
}

size_t NodePool::Waiting(const std::string& name) const {
    auto it = pools.find(name);
    // Counts entries whose object has since been destroyed too, as only Allocate drops those.
    return it == pools.end() ? 0 : it->second.size();
}

}  // namespace game
