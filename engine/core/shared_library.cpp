/*
 * Turns a bare library name into the platform's file name, loads that file with dlopen and returns
 * an owner whose destructor closes it. Open rejects a bad name first, then tries the folders in
 * order and collects what went wrong in each. Addresses from Symbol must not be used once their
 * SharedLibrary is gone.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

#include <system_error>

namespace engine {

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
        // Clears any stale message, so that the dlerror below speaks of this attempt.
        dlerror();
        // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
        // keeps the library's symbols from satisfying those of libraries loaded later.
        void* handle = dlopen(what.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            error = why ? why : ("cannot load " + what);
            return nullptr;
        }
        return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, what));
    };
    // The file name has no slash, which is what makes dlopen use the system's search.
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
        // A file that exists but does not load is noted, and the next folder still gets its turn.
        if (auto lib = open(candidate.string())) return lib;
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
