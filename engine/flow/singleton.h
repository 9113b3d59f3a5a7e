#pragma once
// Singleton components: created on first access on an object of their own that survives scene
// loads, and alive for the whole run of the world. The world's Singletons service remembers
// them, so a new world starts without any.
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

// "game::GameMgr" -> "GameMgr": the name of a singleton's holder object.
std::string ShortTypeName(const std::type_info& type);

class Singletons final : public WorldService {
  public:
    Component* Find(std::type_index type) const {
        auto it = byType_.find(type);
        return it == byType_.end() ? nullptr : it->second.Get();
    }
    void Set(std::type_index type, Component* component) { byType_[type] = Ref<Component>(component); }

  private:
    std::unordered_map<std::type_index, Ref<Component>> byType_;
};

// The world's T, nullptr when none was made (or it is gone).
template <class T>
T* ExistingSingleton(const World& world) {
    const Singletons* all = world.FindService<Singletons>();
    return all ? static_cast<T*>(all->Find(typeid(T))) : nullptr;
}

template <class T>
T* Singleton(World& world = World::Current()) {
    if (T* existing = ExistingSingleton<T>(world)) return existing;
    SceneObject* holder = world.CreateObject(ShortTypeName(typeid(T)));
    world.DontDestroyOnLoad(holder);
    auto component = std::make_unique<T>();
    T* raw = component.get();
    // Recorded before Awake, so that code run from Awake finds this instance, not a second one.
    world.Service<Singletons>().Set(typeid(T), raw);
    holder->AddComponent(std::move(component));
    return raw;
}

}  // namespace engine
