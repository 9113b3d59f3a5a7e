#pragma once
// How the service bindings reach the native library "pavokit": each entry point is resolved by
// name at its first call and kept. A missing library or entry point is logged once, and the
// binding then returns its default, so a desktop without the library plays on. Every text goes
// to the library as valid UTF-8 that ends at its one NUL: the phone library converts text
// strictly, and the texts we send include log lines and messages we never wrote.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// `text` as valid UTF-8: each ill-formed sequence (its longest start that could still have been
// well formed, as Unicode recommends) becomes U+FFFD, and so does every NUL, which would
// otherwise end the text early on the library's side. `nulInside` says whether there was one.
std::string ToNativeUtf8(std::string_view text, bool* nulInside = nullptr);
// Whether `text` can go to the library as it is.
bool IsNativeUtf8(std::string_view text);

// One text argument for the duration of one call. A text that needs no repair is passed without
// a copy; a NUL inside a text is logged (with the entry's name, never the text), since it always
// means a caller's mistake.
class NativeText {
  public:
    NativeText(const std::string& text, const char* entry);
    NativeText(std::string_view text, const char* entry);
    NativeText(const char* text, const char* entry);
    NativeText(const NativeText&) = delete;
    NativeText& operator=(const NativeText&) = delete;
    operator const char*() const { return text_; }

  private:
    void Repair(std::string_view text, const char* entry);
    std::string repaired_;
    const char* text_;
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
        if (Fn fn = Get()) return fn(Pass<A>(std::forward<B>(args))...);
        if constexpr (!std::is_void_v<R>) return R{};
    }

    // The entry's answer, or none when it cannot be reached (for answers whose default means
    // something).
    template <class... B>
    std::optional<R> Try(B&&... args) requires(!std::is_void_v<R>) {
        if (Fn fn = Get()) return fn(Pass<A>(std::forward<B>(args))...);
        return std::nullopt;
    }

  private:
    // A text parameter takes the game's string and gets its checked form, which lives until the
    // call's full expression ends; every other argument goes through unchanged.
    template <class P, class B>
    decltype(auto) Pass(B&& arg) {
        if constexpr (std::is_same_v<P, const char*>) {
            static_assert(std::is_convertible_v<B, std::string_view>, "a text argument must be a text");
            return NativeText(std::forward<B>(arg), name_);
        } else {
            return std::forward<B>(arg);
        }
    }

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
