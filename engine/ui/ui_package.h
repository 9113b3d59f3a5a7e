#pragma once
// UI packages: a folder ui/<Package>/ under a resource root, one JSON file per component and a
// "package.json" for package-wide data (pictures described as shapes). Components are read on
// first use and built into elements by name. engine/ui/package_format.md describes the files.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/g_object.h"
#include "engine/ui/ui_draw_list.h"

namespace engine::ui {

class GComponent;
class UIPackage;

// What one instantiation of a component has built so far, shared by every context of it and
// by the items its lists make while it is being built.
struct BuildBudget {
    std::string component;  // "Package/Name" of the instantiation, for its errors
    int objects = 0;
    bool exceeded = false;
    bool reportedTooDeep = false;
};

// What a builder knows while it builds one component's layout.
struct BuildContext {
    UIPackage* package = nullptr;
    GComponent* owner = nullptr;  // the component whose layout is being built (for gears)
    int depth = 0;
    BuildBudget* budget = nullptr;
};

struct Picture {
    enum class Kind { File, Shapes } kind = Kind::File;
    std::filesystem::path file;
    Vec2 size{0.f};  // native size; the PNG's, or the size the shapes are drawn in
    std::vector<ShapeCmd> shapes;
};

class UIPackage {
  public:
    // The most objects one instantiation of a component may build, itself included. The depth
    // limit alone lets a component that embeds itself (or its embedder) four times multiply to
    // 4^12 objects; past this bound the whole instantiation is refused instead.
    static constexpr int kMaxObjectsPerInstance = 20000;

    // Adds the package of this name from the current world's resource roots; nullptr (and an
    // error in the log) when no root has it. Adding it again returns the same package.
    static UIPackage* AddPackage(std::string_view name);
    // A package whose components are given here instead of by files.
    static UIPackage* AddPackage(std::string name, std::map<std::string, nlohmann::json> components,
                                 nlohmann::json manifest = nlohmann::json::object());
    static UIPackage* GetByName(std::string_view name);
    // Builds a component of a package; nullptr (and an error in the log) when either is missing.
    // Called while another component is being built (a list making its items), the new one is
    // part of that instantiation: it counts against its depth and its objects.
    static GObjectPtr CreateObject(std::string_view package, std::string_view component);
    // Whether the build in progress has run out of objects: it is refused as a whole, with one
    // error naming it, so what its parts fail to make after that needs no report of its own.
    static bool BuildRunOut();

    UIPackage(std::string name, std::vector<std::filesystem::path> folders, nlohmann::json manifest);

    const std::string& Name() const { return name_; }
    GObjectPtr Create(std::string_view component);
    // The layout of a component, or nullptr.
    const nlohmann::json* ComponentData(std::string_view component);
    void SetComponentData(std::string name, nlohmann::json data);

    // A picture by name: a PNG in the package's folders, a PNG anywhere among the resources,
    // then an entry of package.json (the resource PNG it names, else its shapes); nullptr when
    // none.
    const Picture* FindPicture(std::string_view name);

    // Builds one element of a layout node (a child entry of a component).
    GObjectPtr BuildNode(const nlohmann::json& node, BuildContext& context);

  private:
    GObjectPtr BuildComponent(std::string_view component);

    std::string name_;
    std::vector<std::filesystem::path> folders_;
    nlohmann::json manifest_;
    std::map<std::string, nlohmann::json, std::less<>> components_;
    std::map<std::string, std::optional<Picture>, std::less<>> pictures_;
};

// Width and height from a PNG file's header; none for anything that is not a PNG.
std::optional<Vec2> ReadPngSize(const std::filesystem::path& file);

}  // namespace engine::ui
