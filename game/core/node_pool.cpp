#include "game/core/node_pool.h"

#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"

namespace game {

NodePool* NodePool::Instance() {
    return engine::Singleton<NodePool>();
}

void NodePool::Queue::Push(engine::SceneObject* go) {
    if (head > 0 && items.size() == items.capacity()) {
        items.erase(items.begin(), items.begin() + std::ptrdiff_t(head));
        head = 0;
    }
    items.emplace_back(go);
}

engine::SceneObject* NodePool::Queue::Pop() {
    // Something else may have destroyed a parked object; skip what no longer exists.
    engine::SceneObject* found = nullptr;
    while (!found && head < items.size())
        found = items[head++].Get();
    if (head == items.size()) {
        items.clear();
        head = 0;
    }
    return found;
}

NodePool::Queue& NodePool::QueueNamed(const std::string& name) {
    for (auto& queue : pools)
        if (queue->name == name) return *queue;
    pools.push_back(std::make_unique<Queue>());
    pools.back()->name = name;
    return *pools.back();
}

NodePool::Queue& NodePool::QueueOf(const engine::Template& go) {
    // The address alone could be a later template's that took a freed one's place: the name
    // confirms it.
    for (auto& queue : pools)
        if (queue->from == &go && queue->name == go.name) return *queue;
    Queue& queue = QueueNamed(go.name);
    queue.from = &go;
    return queue;
}

engine::SceneObject* NodePool::Allocate(const engine::Template& go) {
    if (engine::SceneObject* pooled = QueueOf(go).Pop()) {
        pooled->SetActive(true);
        return pooled;
    }
    engine::SceneObject* instance = GetWorld().Instantiate(go);
    if (!instance) return nullptr;
    instance->SetName(go.name);
    instance->SetActive(true);
    return instance;
}

void NodePool::Park(Queue& queue, engine::SceneObject* go) {
    go->SetParent(Owner());
    go->SetActive(false);
    queue.Push(go);
}

void NodePool::Recycle(engine::SceneObject* go) {
    if (go) Park(QueueNamed(go->Name()), go);
}

void NodePool::Recycle(engine::SceneObject* go, const engine::Template& from) {
    if (go) Park(QueueOf(from), go);
}

void NodePool::Prepare(const engine::Template& go, size_t count) {
    Queue& queue = QueueOf(go);
    while (queue.Size() < count) {
        engine::SceneObject* instance = GetWorld().Instantiate(go);
        if (!instance) return;
        instance->SetName(go.name);
        Park(queue, instance);
    }
}

size_t NodePool::Waiting(const std::string& name) const {
    for (const auto& queue : pools)
        if (queue->name == name) return queue->Size();
    return 0;
}

}  // namespace game
