#pragma once
// Builds scene objects from template JSON. The world suspends lifecycle hooks while a tree is
// built and wakes it whole afterwards, so components see their fields and siblings in Awake.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class SceneObject;
class World;
struct Template;

class Instantiator {
  public:
    // The most objects one Build may make. The depth limit alone lets a template that embeds
    // itself two or more times grow as a power of its fan-out, which takes minutes and all the
    // memory before the depth stops it; no real prefab or scene root comes near this.
    static constexpr int kMaxObjects = 20000;

    // `source` keeps the nodes alive for objects that remember where they came from (clones).
    Instantiator(World& world, std::shared_ptr<const Template> source)
        : world_(world), source_(std::move(source)) {}
    // Builds one object node (and its children) under parent, or as a root when parent is null.
    // Nullptr, with nothing left behind, when the tree would pass kMaxObjects or embeds a
    // template within itself.
    SceneObject* Build(const nlohmann::json& node, SceneObject* parent);

  private:
    SceneObject* BuildNode(const nlohmann::json& node, SceneObject* parent, int depth);
    std::string SourceName() const;
    void ApplyObjectFields(SceneObject& object, const nlohmann::json& node);
    void AddComponents(SceneObject& object, const nlohmann::json& list);
    // A field of the wrong type or out of range: a warning naming the file, object and field.
    void Misfit(const std::string& objectName, std::string_view field, const nlohmann::json& value);

    World& world_;
    std::shared_ptr<const Template> source_;
    int built_ = 0;
    bool tooDeep_ = false;
    std::string tooDeepIn_;  // the template being expanded when the depth ran out
    bool tooLarge_ = false;
    std::string tooLargeIn_;  // the template being expanded when the bound was passed
};

}  // namespace engine
