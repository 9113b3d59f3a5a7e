#pragma once
// Builds scene objects from template JSON. The world suspends lifecycle hooks while a tree is
// built and wakes it whole afterwards, so components see their fields and siblings in Awake.
#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class SceneObject;
class World;
struct Template;

class Instantiator {
  public:
    // `source` keeps the nodes alive for objects that remember where they came from (clones).
    Instantiator(World& world, std::shared_ptr<const Template> source)
        : world_(world), source_(std::move(source)) {}
    // Builds one object node (and its children) under parent, or as a root when parent is null.
    SceneObject* Build(const nlohmann::json& node, SceneObject* parent, int depth = 0);

  private:
    void ApplyObjectFields(SceneObject& object, const nlohmann::json& node);
    void AddComponents(SceneObject& object, const nlohmann::json& list);

    World& world_;
    std::shared_ptr<const Template> source_;
};

}  // namespace engine
