#include "engine/ui/ui_package.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_component.h"
#include "engine/ui/g_graph.h"
#include "engine/ui/g_image.h"
#include "engine/ui/g_label.h"
#include "engine/ui/g_list.h"
#include "engine/ui/g_loader.h"
#include "engine/ui/g_movie_clip.h"
#include "engine/ui/g_progress_bar.h"
#include "engine/ui/g_text_field.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_stage.h"

namespace engine::ui {

namespace fs = std::filesystem;

namespace {

// Depth counts from 0 and both tests use "greater than", so level 24 is still built and level 25
// is refused.
constexpr int kMaxDepth = 24;
// Without its extension, because ComponentData compares it with component names: the manifest file
// is not to be read as a layout.
constexpr const char* kManifest = "package";

template <class T>
GObjectPtr Make() {
    return std::make_shared<T>();
}

// The build in progress on this thread. A list makes its items through CreateObject while its
// own layout is being built; without this each item would start from depth 0 with a fresh
// budget, and an item that holds a list of itself would recurse until the stack runs out.
struct ActiveBuild {
    int depth;
    BuildBudget* budget;
};
thread_local ActiveBuild* activeBuild = nullptr;

// Makes a build the active one for its lifetime, and puts back the one before it however the
// build ends, so that nothing of it outlives the build.
class BuildScope {
  public:
    // previous_ takes the old pointer before the body replaces it. activeBuild then points into
    // this object, so scopes must end in the reverse of the order they began, as locals do, and
    // must not be copied.
    BuildScope(int depth, BuildBudget* budget) : build_{depth, budget}, previous_(activeBuild) {
        activeBuild = &build_;
    }
    ~BuildScope() { activeBuild = previous_; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

  private:
    ActiveBuild build_;
    ActiveBuild* previous_;
};

void ReportTooDeep(BuildBudget* budget, const std::string& package) {
    // One report per instantiation: a component that contains itself reaches the limit on
    // every one of its branches.
    if (budget && budget->reportedTooDeep) return;
    // Without a budget the package stands in for the component, and nothing remembers the report,
    // so each such call logs.
    const std::string who =
        budget && !budget->component.empty() ? "UI component " + budget->component : "UI package " + package;
    Log::Error(who +
               ": components nest too deep (a component that contains itself?); the deepest are left out");
    if (budget) budget->reportedTooDeep = true;
}

// Every kind a layout may name; package_format.md lists the same.
constexpr std::pair<std::string_view, GObjectPtr (*)()> kKinds[] = {
    {"component", &Make<GComponent>}, {"button", &Make<GButton>},
    {"label", &Make<GLabel>},         {"progressBar", &Make<GProgressBar>},
    {"list", &Make<GList>},           {"graph", &Make<GGraph>},
    {"image", &Make<GImage>},         {"text", &Make<GTextField>},
    {"loader", &Make<GLoader>},       {"movieclip", &Make<GMovieClip>}};

// Names must match exactly. An unknown kind gives nullptr and no log; the callers report it, since
// they know where it was named.
GObjectPtr MakeObject(std::string_view kind) {
    for (const auto& [name, make] : kKinds)
        if (name == kind) return make();
    return nullptr;
}

std::optional<nlohmann::json> ReadJsonFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    nlohmann::json data = ParseJsonText(text.str(), file.string(), &error);
    if (data.is_discarded()) {
        Log::Error("UI package file " + error);
        return std::nullopt;
    }
    return data;
}

// Splits "Pkg/Name" into its package and name; a plain name stays in `package`.
std::pair<std::string, std::string> SplitName(std::string_view name, const std::string& package) {
    // Only the first slash splits: "A/B/C" is component "B/C" of package "A".
    const size_t slash = name.find('/');
    if (slash == std::string_view::npos) return {package, std::string(name)};
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

}  // namespace

// Reads just the first 24 bytes: the signature at 0, the chunk name at 12, the width at 16 and the
// height at 20. A shorter file fails the read. Numbers are big-endian, so the bytes 0, 0, 1, 44
// mean 1 * 256 + 44 = 300.
std::optional<Vec2> ReadPngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(signature, signature + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return std::nullopt;
    const auto be = [&](int at) {
        return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 |
               uint32_t(h[at + 3]);
    };
    return Vec2(float(be(16)), float(be(20)));
}

UIPackage::UIPackage(std::string name, std::vector<fs::path> folders, nlohmann::json manifest)
    : name_(std::move(name)), folders_(std::move(folders)), manifest_(std::move(manifest)) {}

// Packages are held by the current world's UIStage, so the answer depends on which world is
// current.
UIPackage* UIPackage::GetByName(std::string_view name) {
    auto& packages = World::Current().Service<UIStage>().Packages();
    auto it = packages.find(name);
    return it == packages.end() ? nullptr : it->second.get();
}

UIPackage* UIPackage::AddPackage(std::string_view name) {
    if (UIPackage* existing = GetByName(name)) return existing;
    std::vector<fs::path> folders;
    nlohmann::json manifest = nlohmann::json::object();
    for (const fs::path& root : World::Current().Resources().Roots()) {
        // With an error code the filesystem calls report a failure as false and do not throw, so a
        // root that cannot be read is passed over.
        std::error_code ec;
        const fs::path folder = root / "ui" / std::string(name);
        if (!fs::is_directory(folder, ec)) continue;
        // Added before the manifest is looked for: a folder without package.json is still a
        // package. The order of the roots is kept, and later searches take the first folder that
        // has a file.
        folders.push_back(folder);
        const fs::path file = folder / (std::string(kManifest) + ".json");
        if (!fs::exists(file, ec)) continue;
        auto data = ReadJsonFile(file);
        if (!data || !data->is_object()) {
            Log::Error("UI package " + std::string(name) + ": " + file.string() + " is not a JSON object");
            continue;
        }
        // Later roots add pictures; the first root's wins where both have one.
        for (const auto& [key, value] : data->items()) {
            // The merge goes one level deep. If the first root has pictures a and the second has a
            // and b, the result is the first root's a, whole, plus the second's b. Where the two
            // values are not both objects, the first stays.
            if (!manifest.contains(key))
                manifest[key] = value;
            else if (manifest[key].is_object() && value.is_object())
                for (const auto& [k, v] : value.items())
                    if (!manifest[key].contains(k)) manifest[key][k] = v;
        }
    }
    if (folders.empty()) {
        Log::Error("UI package not found: " + std::string(name));
        return nullptr;
    }
    auto package = std::make_unique<UIPackage>(std::string(name), std::move(folders), std::move(manifest));
    // Taken before the move, since the map owns the package from then on.
    UIPackage* raw = package.get();
    World::Current().Service<UIStage>().Packages()[std::string(name)] = std::move(package);
    return raw;
}

// Unlike the overload above, this does not look for an existing package: it replaces one of the
// same name, so pointers to the earlier one must not be used afterwards. With no folders, its
// layouts come from the given components, while pictures may still come from the manifest or the
// world's resources.
UIPackage* UIPackage::AddPackage(std::string name, std::map<std::string, nlohmann::json> components,
                                 nlohmann::json manifest) {
    auto package = std::make_unique<UIPackage>(name, std::vector<fs::path>{}, std::move(manifest));
    for (auto& [component, data] : components)
        package->SetComponentData(component, std::move(data));
    UIPackage* raw = package.get();
    World::Current().Service<UIStage>().Packages()[name] = std::move(package);
    return raw;
}

// Does not load a package that is missing, whereas BuildNode adds one on demand.
GObjectPtr UIPackage::CreateObject(std::string_view package, std::string_view component) {
    UIPackage* p = GetByName(package);
    if (!p) {
        Log::Error("UI package not added: " + std::string(package));
        return nullptr;
    }
    return p->Create(component);
}

// Nested builds share the outermost budget, so the answer is the same at whatever depth it is
// asked. Outside a build it is false.
bool UIPackage::BuildRunOut() {
    return activeBuild && activeBuild->budget && activeBuild->budget->exceeded;
}

// Overwrites a layout already read, and also a remembered miss. A running build reads its layout
// through a pointer into this map, so the layout being built must not be replaced.
void UIPackage::SetComponentData(std::string name, nlohmann::json data) {
    components_[std::move(name)] = std::move(data);
}

const nlohmann::json* UIPackage::ComponentData(std::string_view component) {
    // A stored null is a remembered miss, so a file added after the first lookup is not noticed.
    if (auto it = components_.find(component); it != components_.end())
        return it->second.is_object() ? &it->second : nullptr;
    nlohmann::json data;  // stays null when missing, so the search runs once
    if (component != kManifest) {
        for (const fs::path& folder : folders_) {
            const fs::path file = folder / (std::string(component) + ".json");
            std::error_code ec;
            if (!fs::exists(file, ec)) continue;
            auto parsed = ReadJsonFile(file);
            if (!parsed || !parsed->is_object()) {
                Log::Error("UI package " + name_ + ": " + file.string() + " is not a JSON object");
                // A broken file ends the search: a good one in a later folder does not take its
                // place, and the miss is remembered.
                break;
            }
            data = std::move(*parsed);
            break;
        }
    }
    // The returned pointer stays valid while other layouts are loaded, because a std::map does not
    // move its entries. BuildComponent relies on this, holding one layout while its children load
    // theirs.
    auto& slot = components_[std::string(component)];
    slot = std::move(data);
    return slot.is_object() ? &slot : nullptr;
}

GObjectPtr UIPackage::Create(std::string_view component) {
    return BuildComponent(component);
}

GObjectPtr UIPackage::BuildComponent(std::string_view component) {
    const nlohmann::json* def = ComponentData(component);
    if (!def) {
        Log::Error("UI component not found: " + name_ + "/" + std::string(component));
        return nullptr;
    }
    std::string kind = "component";
    json::ReadString(*def, "kind", kind);
    GObjectPtr object = MakeObject(kind);
    if (!object) {
        Log::Error("UI component " + name_ + "/" + std::string(component) + " has the unknown kind \"" +
                   kind + "\"");
        return nullptr;
    }
    // Inside another build this one is a part of it; only the outermost build refuses the
    // whole when the budget runs out, so that one error names the component at fault.
    const ActiveBuild* outer = activeBuild;
    const int depth = outer ? outer->depth + 1 : 0;
    BuildBudget own;
    BuildBudget* budget = outer && outer->budget ? outer->budget : &own;
    if (budget == &own) own.component = name_ + "/" + std::string(component);
    if (budget->exceeded) return nullptr;
    if (depth > kMaxDepth) {
        ReportTooDeep(budget, name_);
        return nullptr;
    }
    if (++budget->objects > kMaxObjectsPerInstance) {
        budget->exceeded = true;
        return nullptr;
    }
    object->name_ = std::string(component);
    object->resourceName_ = std::string(component);
    object->packageName_ = name_;
    json::SourceScope source(name_ + "/" + std::string(component));
    BuildScope scope(depth, budget);
    BuildContext context{this, nullptr, depth, budget};
    if (auto* com = object->As<GComponent>()) {
        BuildContext inner{this, com, depth, budget};
        com->ConstructFromDefinition(*def, inner);
    }
    const auto refused = [&] {
        if (budget != &own || !own.exceeded) return false;
        Log::Error("UI component " + own.component + " builds more than " +
                   std::to_string(kMaxObjectsPerInstance) +
                   " objects (does it embed itself more than once?); it is not built");
        return true;
    };
    if (refused()) return nullptr;
    object->SetupBase(*def, context);
    object->Setup(*def, context);
    if (refused()) return nullptr;  // a list of its own kind may have filled its items
    return object;
}

GObjectPtr UIPackage::BuildNode(const nlohmann::json& node, BuildContext& context) {
    if (!node.is_object()) {
        Log::Warning("UI package " + name_ + ": a child that is not an object was skipped");
        return nullptr;
    }
    BuildBudget* budget = context.budget;
    // Once refused, the rest of the instantiation is skipped, not built to be thrown away.
    if (budget && budget->exceeded) return nullptr;
    if (context.depth > kMaxDepth) {
        ReportTooDeep(budget, name_);
        return nullptr;
    }
    std::string src, kind;
    json::ReadString(node, "src", src);
    json::ReadString(node, "kind", kind);

    UIPackage* source = this;
    std::string resource;
    const nlohmann::json* def = &node;
    std::optional<json::SourceScope> sourceScope;  // a child made from another layout reads that one
    if (!src.empty()) {
        auto [packageName, componentName] = SplitName(src, name_);
        source = packageName == name_ ? this : GetByName(packageName);
        if (!source) source = AddPackage(packageName);
        def = source ? source->ComponentData(componentName) : nullptr;
        if (!def) {
            Log::Error("UI component not found: " + packageName + "/" + componentName + " (used by " + name_ +
                       ")");
            return nullptr;
        }
        resource = componentName;
        kind = "component";
        json::ReadString(*def, "kind", kind);
        sourceScope.emplace(packageName + "/" + componentName);
    } else if (kind.empty()) {
        kind = "component";
    }

    GObjectPtr object = MakeObject(kind);
    if (!object) {
        std::string name;
        json::ReadString(node, "name", name);
        Log::Warning("UI package " + name_ + ": " + name + " has the unknown kind \"" + kind + "\"");
        return nullptr;
    }
    if (budget && ++budget->objects > kMaxObjectsPerInstance) {
        budget->exceeded = true;
        return nullptr;
    }
    object->resourceName_ = resource;
    object->packageName_ = source->name_;
    // A list among what follows makes its items at this depth, against this budget.
    BuildScope scope(context.depth, budget);
    if (auto* com = object->As<GComponent>()) {
        BuildContext inner{source, com, context.depth + 1, budget};
        com->ConstructFromDefinition(*def, inner);
        // A component's own layout may give it look settings too; the instance's win.
        if (def != &node) {
            object->SetupBase(*def, inner);
            object->name_.clear();
        }
    }
    object->SetupBase(node, context);
    object->Setup(node, context);
    object->SetupGears(node, context);
    return object;
}

// Each name is searched once and the result kept, misses included. The pointer stays valid as more
// pictures are added, because map entries do not move.
const Picture* UIPackage::FindPicture(std::string_view name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second ? &*it->second : nullptr;
    std::optional<Picture> found;
    const std::string file = std::string(name) + ".png";
    std::error_code ec;
    for (const fs::path& folder : folders_) {
        if (!fs::exists(folder / file, ec)) continue;
        // A file whose size cannot be read still counts as found, with size zero; DrawPicture then
        // uses the size of the box.
        found =
            Picture{Picture::Kind::File, folder / file, ReadPngSize(folder / file).value_or(Vec2(0.f)), {}};
        break;
    }
    if (!found) {
        if (auto path = World::Current().Resources().Find(name, ".png"))
            found = Picture{Picture::Kind::File, *path, ReadPngSize(*path).value_or(Vec2(0.f)), {}};
    }
    if (!found) {
        // The manifest comes last, so a PNG of the same name, in the package or among the
        // resources, hides its entry.
        const auto* pictures = json::Member(manifest_, "pictures");
        const auto* entry = pictures ? json::Member(*pictures, name) : nullptr;
        // An entry may stand for a picture of the resources under another name, and draw its
        // shapes only where that picture is missing (a build without generated pictures).
        std::string alias;
        if (entry && json::ReadString(*entry, "picture", alias)) {
            if (auto path = World::Current().Resources().Find(alias, ".png"))
                found = Picture{Picture::Kind::File, *path, ReadPngSize(*path).value_or(Vec2(0.f)), {}};
        }
        if (!found && entry && entry->is_object()) {
            Picture p;
            p.kind = Picture::Kind::Shapes;
            Vec2 hi(0.f);
            if (const auto* shapes = json::Member(*entry, "shapes"); shapes && shapes->is_array()) {
                for (const auto& s : *shapes) {
                    ShapeCmd cmd;
                    if (!ReadShape(s, cmd)) {
                        Log::Warning("UI package " + name_ + ": picture " + std::string(name) +
                                     " has an unknown shape");
                        // Only the unknown shape is dropped; the rest of the picture is kept.
                        continue;
                    }
                    if (const auto* r = json::Member(s, "rect")) json::ToRect(*r, cmd.rect);
                    // Grows to the farthest right and bottom edges: shapes ending at (40, 10) and
                    // (20, 30) give 40 by 30. An explicit size read below takes its place.
                    hi = glm::max(hi, Vec2(cmd.rect.x + cmd.rect.width, cmd.rect.y + cmd.rect.height));
                    p.shapes.push_back(cmd);
                }
            }
            p.size = hi;
            json::ReadVec2(*entry, "size", p.size);
            // An entry with no usable shapes is still found, with an empty list, so it is not
            // reported as missing.
            found = std::move(p);
        }
    }
    auto& slot = pictures_[std::string(name)];
    slot = std::move(found);
    return slot ? &*slot : nullptr;
}

}  // namespace engine::ui
