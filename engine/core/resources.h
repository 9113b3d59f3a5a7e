#pragma once
// Resources by name: the file name without its extension, under one of the resource roots
// (the source assets, then the generated build output). Parsed templates are cached.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A scene object tree as written in a template or scene file.
struct Template : std::enable_shared_from_this<Template> {
    Template(std::string n, nlohmann::json d) : name(std::move(n)), data(std::move(d)) {}
    std::string name;
    nlohmann::json data;  // an object node, or an array of root nodes for a scene
};

class Resources {
  public:
    void AddRoot(std::filesystem::path root);
    const std::vector<std::filesystem::path>& Roots() const { return roots_; }

    // Path of the resource of this name and extension (".json", ".wav", ".png"), if any.
    std::optional<std::filesystem::path> Find(std::string_view name, std::string_view extension) const;
    // The text of a JSON resource (prefabs/, scenes/, config/).
    std::optional<std::string> LoadText(std::string_view name) const;
    // A parsed template or scene; nullptr (and an error in the log) when missing or malformed.
    std::shared_ptr<const Template> LoadTemplate(std::string_view name);
    // Lets code and tests provide templates that have no file.
    void AddTemplate(std::string name, nlohmann::json data);
    // The names of the JSON resources (files and added templates) that begin with `prefix`,
    // sorted and each once: what a numbered family ("piece1", "piece2"...) holds.
    std::vector<std::string> JsonNamesWithPrefix(std::string_view prefix) const;

  private:
    void BuildIndex() const;

    std::vector<std::filesystem::path> roots_;
    mutable bool indexed_ = false;
    mutable std::map<std::string, std::filesystem::path, std::less<>> index_;  // "name.ext" -> path
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
};

}  // namespace engine
