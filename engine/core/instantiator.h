#pragma once
// Builds scene objects from template JSON. The world suspends lifecycle hooks while a tree is
// built and wakes it whole afterwards, so components see their fields and siblings in Awake.
#include <nlohmann/json.hpp>

namespace engine {

class SceneObject;
class World;

class Instantiator {
  public:
    explicit Instantiator(World& world) : world_(world) {}
    // Builds one object node (and its children) under parent, or as a root when parent is null.
    SceneObject* Build(const nlohmann::json& node, SceneObject* parent, int depth = 0);

  private:
    void ApplyObjectFields(SceneObject& object, const nlohmann::json& node);
    void AddComponents(SceneObject& object, const nlohmann::json& list);

    World& world_;
};

}  // namespace engine
