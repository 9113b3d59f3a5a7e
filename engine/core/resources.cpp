#include "engine/core/resources.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// JSON resources come from these folders only: UI packages keep their own files apart.
bool IsJsonFolder(const fs::path& relative) {
    // An empty path has no first element to dereference.
    const std::string top = relative.begin() == relative.end() ? "" : relative.begin()->string();
    return top == "prefabs" || top == "scenes" || top == "config";
}

}  // namespace

void Resources::AddRoot(fs::path root) {
    roots_.push_back(std::move(root));
    indexed_ = false;
}

void Resources::BuildIndex() const {
    index_.clear();
    for (const auto& root : roots_) {
        std::error_code ec;
        // The error_code overloads do not throw, so a root that does not exist is simply skipped.
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file()) continue;
            const fs::path& p = it->path();
            const std::string ext = p.extension().string();
            // The iterator's paths start with the root: a lexical relative path needs no file system
            // calls (fs::relative resolves every component of every file, a readlink each).
            if (ext == ".json" && !IsJsonFolder(p.lexically_relative(root))) continue;
            // Folders are not part of the key: prefabs/enemies/boss.json under a root is found as
            // boss.json.
            const std::string key = p.stem().string() + ext;
            // emplace keeps an existing entry, so the root added first wins over later ones. The
            // path comparison below avoids a warning when the same root was added twice.
            auto [pos, inserted] = index_.emplace(key, p);
            if (!inserted && pos->second != p) {
                Log::Warning("resource " + key + " exists twice; using " + pos->second.string());
            }
        }
    }
    indexed_ = true;
}

std::optional<fs::path> Resources::Find(std::string_view name, std::string_view extension) const {
    if (!indexed_) BuildIndex();
    auto it = index_.find(std::string(name) + std::string(extension));
    // A file created after the scan is not found until AddRoot causes a new one.
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    auto path = Find(name, ".json");
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Resources::AddTemplate(std::string name, nlohmann::json data) {
    // The name is copied here because it is still needed as the key. An entry of the same name is
    // replaced, while holders of the old template keep it alive through their shared_ptr.
    auto t = std::make_shared<Template>(name, std::move(data));
    templates_[std::move(name)] = std::move(t);
}

std::vector<std::string> Resources::JsonNamesWithPrefix(std::string_view prefix) const {
    if (!indexed_) BuildIndex();
    constexpr std::string_view kJson = ".json";
    std::set<std::string, std::less<>> names;
    for (auto it = index_.lower_bound(prefix); it != index_.end() && it->first.starts_with(prefix); ++it)
        if (it->first.ends_with(kJson) && it->first.size() - kJson.size() >= prefix.size())
            names.insert(it->first.substr(0, it->first.size() - kJson.size()));
    for (auto it = templates_.lower_bound(prefix); it != templates_.end() && it->first.starts_with(prefix);
         ++it)
        names.insert(it->first);
    return {names.begin(), names.end()};
}

std::shared_ptr<const Template> Resources::LoadTemplate(std::string_view name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    auto text = LoadText(name);
    if (!text) {
        Log::Error("template not found: " + std::string(name));
        return nullptr;
    }
    const auto path = Find(name, ".json");
    const std::string file = path ? path->filename().string() : std::string(name);
    std::string error;
    nlohmann::json data = ParseJsonText(*text, file, &error);
    if (data.is_discarded()) {
        Log::Error("template " + std::string(name) + " is not valid JSON: " + error);
        return nullptr;
    }
    if (!(data.is_object() || data.is_array())) {
        Log::Error("template " + std::string(name) + " is not valid JSON: " + file +
                   " holds neither an object nor an array");
        return nullptr;
    }
    auto t = std::make_shared<Template>(std::string(name), std::move(data));
    templates_.emplace(std::string(name), t);
    return t;
}

}  // namespace engine
