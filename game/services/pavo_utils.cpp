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

// Length of the well-formed sequence that starts at text[i], or 0 with `bad` set to the length
// of its ill-formed part: the bytes that could still have begun a well-formed sequence.
size_t SequenceAt(std::string_view text, size_t i, size_t& bad) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    bad = 1;
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range, which the lead narrows
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;  // a continuation byte, an overlong lead (C0, C1) or F5..FF
    }
    for (size_t k = 1; k < length; ++k) {
        const bool inRange =
            i + k < text.size() && byte(k) >= (k == 1 ? low : 0x80) && byte(k) <= (k == 1 ? high : 0xBF);
        if (!inRange) {
            bad = k;
            return 0;
        }
    }
    return length;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string ToNativeUtf8(std::string_view text, bool* nulInside) {
    std::string out;
    out.reserve(text.size());
    bool nul = false;
    for (size_t i = 0; i < text.size();) {
        size_t bad = 0;
        const size_t length = SequenceAt(text, i, bad);
        if (length == 1 && text[i] == '\0') {
            nul = true;
            out += kReplacement;
            i += 1;
        } else if (length > 0) {
            out.append(text, i, length);
            i += length;
        } else {
            out += kReplacement;
            i += bad;
        }
    }
    if (nulInside) *nulInside = nul;
    return out;
}

bool IsNativeUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t bad = 0;
        const size_t length = SequenceAt(text, i, bad);
        if (length == 0 || text[i] == '\0') return false;
        i += length;
    }
    return true;
}

NativeText::NativeText(const std::string& text, const char* entry) : text_(text.c_str()) {
    if (!IsNativeUtf8(text)) Repair(text, entry);
}

NativeText::NativeText(std::string_view text, const char* entry) {
    Repair(text, entry);  // a view has no NUL of its own to end it
}

NativeText::NativeText(const char* text, const char* entry) : text_(text ? text : "") {
    if (!IsNativeUtf8(text_)) Repair(text_, entry);
}

void NativeText::Repair(std::string_view text, const char* entry) {
    bool nul = false;
    repaired_ = ToNativeUtf8(text, &nul);
    text_ = repaired_.c_str();
    if (nul)
        engine::Log::Warning(std::string("pavokit: a text for ") + entry +
                             " held a NUL; it goes with U+FFFD in its place");
}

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
