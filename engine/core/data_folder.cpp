#include "engine/core/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

bool SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot flush a folder at all (EINVAL); there is nothing more to do there.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// A file-size limit (ulimit -f) otherwise kills the program with SIGXFSZ in the middle of a
// write; ignored, the write fails with EFBIG like one on a full disk, and the old file stays.
void IgnoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}

constexpr const char* kLockName = ".lock";

}  // namespace

struct DataFolder::LockFile {
    int fd = -1;
    ~LockFile() {
        if (fd >= 0) ::close(fd);  // closing lets go of the lock
    }
};

bool DataFolder::Lock(std::string* why) {
    if (lock_) return true;
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    std::error_code ec;
    fs::create_directories(root_, ec);
    const fs::path path = root_ / kLockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot open " + path.string() + ": " + std::strerror(errno));
    auto file = std::make_shared<LockFile>();
    file->fd = fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return fail("another running program holds " + path.string());
        return fail("cannot lock " + path.string() + ": " + std::strerror(errno));
    }
    lock_ = std::move(file);
    return true;
}

int DataFolder::RemoveStaleTemporaries(std::string_view fileName) const {
    if (!lock_) return 0;
    const std::string prefix = std::string(fileName) + ".tmp";
    int removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(root_, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code kind;
        // A link goes, never what it points to; a folder in the way is left for a person.
        if (it->is_directory(kind) && !it->is_symlink(kind)) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

fs::path DataFolder::DefaultPath(std::string_view appFolder) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / appFolder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share" / appFolder;
    return fs::temp_directory_path() / appFolder;
}

FileRead DataFolder::Read(std::string_view fileName) const {
    const fs::path path = root_ / fileName;
    FileRead result;
    auto fail = [&](std::string why) {
        result.status = FileRead::Status::Unreadable;
        result.error = std::move(why);
        result.text.clear();
        return result;
    };
    // Non-blocking so that a FIFO in the file's place cannot hang the start; regular files
    // ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Nothing by that name, a link to nothing, or not even a folder to hold it: no progress
        // there to lose.
        if (errno == ENOENT || errno == ENOTDIR) return result;
        return fail(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? "a folder is in its place" : "it is not a regular file");
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(std::strerror(err));
        }
        result.text.append(buffer, size_t(n));
    }
    ::close(fd);
    result.status = FileRead::Status::Read;
    return result;
}

std::optional<std::string> DataFolder::ReadAllText(std::string_view fileName) const {
    FileRead read = Read(fileName);
    if (read.status != FileRead::Status::Read) return std::nullopt;
    return std::move(read.text);
}

bool DataFolder::Exists(std::string_view fileName) const {
    std::error_code ec;
    return fs::exists(root_ / fileName, ec);
}

bool DataFolder::WriteAllText(std::string_view fileName, std::string_view text) const {
    std::error_code ec;
    fs::create_directories(root_, ec);
    IgnoreFileSizeSignal();
    const fs::path target = root_ / fileName;
    // A name of this write's own, created new: whatever sits at any other name (a link planted
    // there, another program's half-written temporary) is never opened, followed or truncated.
    static std::atomic<unsigned> serial{0};
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = root_ / (std::string(fileName) + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(serial.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        Log::Error("cannot write " + target.string() + ": " + std::strerror(errno) +
                   " (the previous file is kept)");
        return false;
    }
    size_t written = 0;
    bool ok = true;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += size_t(n);
    }
    const int err = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        Log::Error("cannot write " + target.string() + ": " + std::strerror(err ? err : errno) +
                   " (the previous file is kept)");
        ::unlink(temp.c_str());
        return false;
    }
    // The rename lives in the folder, not in the file: until the folder reaches the disk, a
    // power cut can bring the previous file back.
    if (!SyncFolder(root_)) {
        Log::Error("wrote " + target.string() + " but cannot flush its folder: " + std::strerror(errno) +
                   " (a power cut may bring the previous file back)");
        return false;
    }
    return true;
}

bool DataFolder::Rename(std::string_view fileName, std::string_view newName, std::error_code* error) const {
    const fs::path from = root_ / fileName;
    const fs::path to = root_ / newName;
    auto done = [&](int err) {
        if (error) *error = std::error_code(err, std::generic_category());
        return err == 0;
    };
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return done(0);
    // Only a file system that does not know the flag falls through to the check below.
    if (errno != EINVAL && errno != ENOSYS) return done(errno);
#endif
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return done(EEXIST);
    if (std::rename(from.c_str(), to.c_str()) != 0) return done(errno);
    return done(0);
}

}  // namespace engine
