#pragma once
// The persistent data folder: whole-file text reads and writes. Writes go to a temporary file
// that is flushed and then renamed over the target, and the folder is flushed after the rename,
// so a crash, a power cut, a full disk or a file-size limit never leaves a truncated file, never
// brings an older one back, and a failed write keeps the previous one. Each write's temporary
// is a new file of its own name (never a link, never shared with another writer), and one
// running program at a time may own the folder (Lock).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

// What a whole-file read found. A file that is there but cannot be read is not the same as no
// file: whoever owns it may still want it, so callers must not take it for a first start.
struct FileRead {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string text;   // the whole file, when Read
    std::string error;  // why the read failed, when Unreadable
};

class DataFolder {
  public:
    // The per-user data folder of an app on this platform ($XDG_DATA_HOME/<app>, else
    // ~/.local/share/<app>); the game names its folder.
    static std::filesystem::path DefaultPath(std::string_view appFolder);

    DataFolder() : root_(DefaultPath("engine-app")) {}
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Path() const { return root_; }
    // A new path lets go of the lock on the old one.
    void SetPath(std::filesystem::path root) {
        lock_.reset();
        root_ = std::move(root);
    }

    // Makes this program the folder's one owner until it ends or the path changes (an advisory
    // lock on a file in it, let go of by the system even when the program is killed). False,
    // with the reason, when another running program owns it. True again when already owned.
    bool Lock(std::string* why = nullptr);
    bool Locked() const { return lock_ != nullptr; }
    // Removes what earlier writes of fileName left behind when they were cut short (a kill
    // between creating the temporary and the rename). Only for the folder's owner: another
    // program's temporaries may still be being written. Returns how many went.
    int RemoveStaleTemporaries(std::string_view fileName) const;

    // A folder, a device or a link loop in the file's place reads as Unreadable, never blocks.
    FileRead Read(std::string_view fileName) const;
    // The text when the file could be read; nullopt both when it is missing and unreadable.
    std::optional<std::string> ReadAllText(std::string_view fileName) const;
    bool WriteAllText(std::string_view fileName, std::string_view text) const;
    bool Exists(std::string_view fileName) const;
    // Renames fileName to newName inside the folder, never replacing anything already called
    // newName (that fails with std::errc::file_exists); returns false when it fails.
    bool Rename(std::string_view fileName, std::string_view newName, std::error_code* error = nullptr) const;

  private:
    struct LockFile;
    std::filesystem::path root_;
    std::shared_ptr<LockFile> lock_;
};

}  // namespace engine
