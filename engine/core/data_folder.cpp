#include "engine/core/data_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

fs::path DataFolder::DefaultPath(std::string_view appFolder) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / appFolder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share" / appFolder;
    return fs::temp_directory_path() / appFolder;
}

std::optional<std::string> DataFolder::ReadAllText(std::string_view fileName) const {
    std::error_code ec;
    if (!fs::is_regular_file(root_ / fileName, ec)) return std::nullopt;  // a folder is no file
    std::ifstream in(root_ / fileName, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

bool DataFolder::Exists(std::string_view fileName) const {
    std::error_code ec;
    return fs::exists(root_ / fileName, ec);
}

bool DataFolder::WriteAllText(std::string_view fileName, std::string_view text) const {
    std::error_code ec;
    fs::create_directories(root_, ec);
    const fs::path target = root_ / fileName;
    const fs::path temp = root_ / (std::string(fileName) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("cannot write " + target.string() + ": " + std::strerror(errno));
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
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool DataFolder::Rename(std::string_view fileName, std::string_view newName) const {
    std::error_code ec;
    fs::rename(root_ / fileName, root_ / newName, ec);
    return !ec;
}

}  // namespace engine
