#include "apps/legrace/help.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/app/input_script.h"
#include "engine/core/data_folder.h"
#include "game/boot/bootstrap.h"
#include "game/core/game_mgr.h"

namespace legrace {
namespace {

namespace fs = std::filesystem;

constexpr size_t kWidth = 94;  // the width of the option lines above

// The scene files under the resource root, so the list is never behind the assets.
std::vector<std::string> SceneNames(const fs::path& root) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(root / "scenes", error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string HelpText(const engine::AppOptions& options, const std::string& assetsDir) {
    std::string text = engine::CommandLineHelp();
    text += "\n";
    text += engine::InputScriptHelp();

    const fs::path root = options.assetsDir.empty() ? fs::path(assetsDir) : fs::path(options.assetsDir);
    text += "\nscenes (--scene NAME) in " + (root / "scenes").string() + ":\n";
    const std::vector<std::string> scenes = SceneNames(root);
    if (scenes.empty()) text += "  none found\n";
    std::string line;
    for (size_t i = 0; i < scenes.size(); ++i) {
        std::string item = scenes[i] + (scenes[i] == game::kStartScene ? " (the start, by default)" : "");
        item += i + 1 < scenes.size() ? "," : "";
        if (!line.empty() && line.size() + 1 + item.size() > kWidth) {
            text += "  " + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    if (!line.empty()) text += "  " + line + "\n";

    const fs::path data = options.dataDir.empty() ? engine::DataFolder::DefaultPath(options.dataFolderName)
                                                  : fs::path(options.dataDir);
    text += "\nprogress (level, gold, skins) is kept in " + (data / game::GameMgr::kSaveFileName).string() +
            "\n  (another folder with --data-dir DIR; delete the file to start again)\n";
    return text;
}

}  // namespace legrace
