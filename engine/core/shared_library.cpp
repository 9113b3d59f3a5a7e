#include "engine/core/shared_library.h"

#include <dlfcn.h>

#include <system_error>

namespace engine {

namespace {

// Whether `file` (already resolved) lies inside one of the absolute folders, each resolved too.
bool InsideAny(const std::filesystem::path& file, const std::vector<std::filesystem::path>& dirs) {
    for (const auto& dir : dirs) {
        if (!dir.is_absolute()) continue;
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(dir, ec);
        if (ec) continue;
        auto f = file.begin();
        bool inside = true;
        for (auto d = real.begin(); d != real.end(); ++d, ++f) {
            if (f == file.end() || *f != *d) {
                inside = false;
                break;
            }
        }
        if (inside && f != file.end()) return true;
    }
    return false;
}

}  // namespace

SharedLibrary::~SharedLibrary() {
    if (handle_) dlclose(handle_);
}

bool SharedLibrary::IsPlainName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string SharedLibrary::FileName(std::string_view name) {
#if defined(__APPLE__)
    return "lib" + std::string(name) + ".dylib";
#else
    return "lib" + std::string(name) + ".so";
#endif
}

std::unique_ptr<SharedLibrary> SharedLibrary::Open(std::string_view name,
                                                   const std::vector<std::filesystem::path>& searchDirs,
                                                   std::string& error) {
    error.clear();
    if (!IsPlainName(name)) {
        error = "refused library name \"" + std::string(name) + "\": not a bare library name";
        return nullptr;
    }
    const std::string file = FileName(name);
    auto open = [&](const std::string& what) -> std::unique_ptr<SharedLibrary> {
        dlerror();
        void* handle = dlopen(what.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = why ? why : ("cannot load " + what);
            return nullptr;
        }
        return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, what));
    };
    if (searchDirs.empty()) return open(file);

    std::string tried;
    for (const auto& dir : searchDirs) {
        if (!dir.is_absolute()) {
            tried += " (refused relative folder \"" + dir.string() + "\")";
            continue;
        }
        const std::filesystem::path candidate = dir / file;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(candidate, ec)) {
            tried += " " + candidate.string();
            continue;
        }
        // A link in a trusted folder may point anywhere: what loads is the file it resolves to,
        // and that file must itself lie in a trusted folder. The resolved path is what is
        // opened, so the link cannot be swapped between the check and the load.
        const std::filesystem::path real = std::filesystem::canonical(candidate, ec);
        if (ec || !InsideAny(real, searchDirs)) {
            tried += " " + candidate.string() + " (refused: it resolves to " +
                     (ec ? std::string("nothing") : real.string()) + ", outside the trusted folders)";
            continue;
        }
        if (auto lib = open(real.string())) return lib;
        tried += " " + candidate.string() + " (" + error + ")";
    }
    error = file + " not found in the library search path:" + tried;
    return nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

}  // namespace engine
