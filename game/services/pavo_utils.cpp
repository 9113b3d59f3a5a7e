/*
 * Opens the service library on first need and looks up entry points in it, with one lock over the
 * state that all bindings share. A new search path drops the library and raises the generation,
 * which sends each PavoEntry back to Resolve at its next call.
 */
#include "game/services/pavo_utils.h"

#include <memory>
#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/core/shared_library.h"

namespace game {
namespace {

struct LibraryState {
    std::mutex mutex;
    std::vector<std::filesystem::path> folders;
    std::unique_ptr<engine::SharedLibrary> library;
    // Set before the opening attempt, so a failure is not repeated, or warned about, at every
    // entry until the search path is set again.
    bool tried = false;
    std::set<std::string> missingLogged;
};

LibraryState& State() {
    static LibraryState state;
    return state;
}

// Starts at 1 because a PavoEntry starts at 0: its first call always sees a difference and
// resolves.
std::atomic<uint64_t> g_generation{1};

}  // namespace

void PavoUtils::SetLibrarySearchPath(std::vector<std::filesystem::path> folders) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.folders = std::move(folders);
    s.library.reset();
    s.tried = false;
    s.missingLogged.clear();
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t PavoUtils::Generation() {
    return g_generation.load(std::memory_order_acquire);
}

void* PavoUtils::Resolve(const char* entry) {
    auto& s = State();
    void* fn = nullptr;
    std::string warning, error;
    {
        std::lock_guard lock(s.mutex);
        if (!s.library && !s.tried) {
            s.tried = true;
            std::string why;
            s.library = engine::SharedLibrary::Open(PAVOKIT_LIB, s.folders, why);
            if (!s.library)
                warning = std::string("pavokit: the service library is not available (") + why + ")";
        }
        if (s.library) {
            fn = s.library->Symbol(entry);
            // insert reports true only for a name not seen before, which limits the error to one
            // per entry.
            if (!fn && s.missingLogged.insert(entry).second)
                error = std::string("pavokit: no entry point ") + entry + " in " + s.library->Where();
        }
    }
    // Outside the lock: crash capture listens to the log and may call into the library again.
    if (!warning.empty()) engine::Log::Warning(warning);
    if (!error.empty()) engine::Log::Error(error);
    return fn;
}

}  // namespace game
