#pragma once
// Singleton components: created on first access on an object of their own that survives scene
// loads, and alive for the whole run of the world.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/world.h"

namespace engine {

std::string ShortTypeName(const std::type_info& type);

template <class T>
T* Singleton() {
    World& world = World::Current();
    if (Component* existing = world.FindSingleton(typeid(T))) return static_cast<T*>(existing);
    SceneObject* holder = world.CreateObject(ShortTypeName(typeid(T)));
    world.DontDestroyOnLoad(holder);
    auto component = std::make_unique<T>();
    T* raw = component.get();
    // Recorded before Awake, so that code run from Awake finds this instance, not a second one.
    world.SetSingleton(typeid(T), raw);
    holder->AddComponent(std::move(component));
    return raw;
}

}  // namespace engine
