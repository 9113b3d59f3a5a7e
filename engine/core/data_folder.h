#pragma once
// The persistent data folder: whole-file text reads and writes. Writes go to a temporary file
// that is flushed and then renamed over the target, so a crash or a full disk never leaves a
// truncated file and a failed write keeps the previous one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
  public:
    // The per-user data folder of an app on this platform ($XDG_DATA_HOME/<app>, else
    // ~/.local/share/<app>); the game names its folder.
    static std::filesystem::path DefaultPath(std::string_view appFolder);

    DataFolder() : root_(DefaultPath("engine-app")) {}
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Path() const { return root_; }
    void SetPath(std::filesystem::path root) { root_ = std::move(root); }

    std::optional<std::string> ReadAllText(std::string_view fileName) const;
    bool WriteAllText(std::string_view fileName, std::string_view text) const;
    bool Exists(std::string_view fileName) const;
    // Renames fileName to newName inside the folder; returns false when that fails.
    bool Rename(std::string_view fileName, std::string_view newName) const;

  private:
    std::filesystem::path root_;
};

}  // namespace engine
