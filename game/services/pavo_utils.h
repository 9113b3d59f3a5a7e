#pragma once
// How the service bindings reach the native library "pavokit": each entry point is resolved by
// name at its first call and kept. A missing library or entry point is logged once, and the
// binding then returns its default, so a desktop without the library plays on.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

class PavoUtils {
  public:
    static constexpr const char* PAVOKIT_LIB = "pavokit";

    // Where the library is looked for: absolute folders, and only those (relative ones are
    // refused). Empty, the start value: the system's own search, as on a phone, where the
    // library ships beside the game. Forgets the library and every resolved entry point.
    static void SetLibrarySearchPath(std::vector<std::filesystem::path> folders);

    // Any thread. nullptr when the library or the entry point is missing.
    static void* Resolve(const char* entry);
    // Bumped whenever resolved entry points must be looked up again.
    static uint64_t Generation();
};

template <class Signature>
class PavoEntry;

template <class R, class... A>
class PavoEntry<R(A...)> {
  public:
    using Fn = R (*)(A...);
    constexpr explicit PavoEntry(const char* name) : name_(name) {}

    Fn Get() {
        const uint64_t generation = PavoUtils::Generation();
        if (generation_.load(std::memory_order_acquire) == generation)
            return fn_.load(std::memory_order_acquire);
        Fn fn = reinterpret_cast<Fn>(PavoUtils::Resolve(name_));
        fn_.store(fn, std::memory_order_release);
        generation_.store(generation, std::memory_order_release);
        return fn;
    }

    // The entry's answer, or R's default when it cannot be reached.
    template <class... B>
    R operator()(B&&... args) {
        if (Fn fn = Get()) return fn(std::forward<B>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

  private:
    const char* name_;
    std::atomic<uint64_t> generation_{0};
    std::atomic<Fn> fn_{nullptr};
};

// A text result: the library writes into a buffer of `size` bytes; only those bytes are read,
// NUL or not, since a library that forgets the NUL must not make us read past the buffer.
template <class F>
std::string ReadTextResult(int size, F&& fill) {
    std::vector<char> buffer(size_t(size > 0 ? size : 0) + 1, '\0');
    fill(buffer.data(), size);
    size_t length = 0;
    while (length < size_t(size) && buffer[length] != '\0')
        ++length;
    return std::string(buffer.data(), length);
}

inline int32_t PavoBool(bool b) {
    return b ? 1 : 0;
}

}  // namespace game
