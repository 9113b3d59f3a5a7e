#pragma once
// The stand-in service library, as the tests reach it: the bindings are pointed at the folder
// it is built into, and its control functions (PavokitStandIn_*) are resolved from the same
// loaded copy, so the tests read the very journal the bindings write into.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/shared_library.h"
#include "game/services/pavo_ads.h"
#include "game/services/pavo_games.h"
#include "game/services/pavo_utils.h"

namespace game::testing {

// Declared without a body, so that a signature which is not a plain function type fails to
// compile.
template <class Signature>
struct ResultOf;
template <class R, class... P>
struct ResultOf<R(P...)> {
    using type = R;
};

class StandIn {
  public:
    // A failed open is reported but does not stop the test body; later calls then add failures and
    // return default values. The search path is set before the bindings are reset, so that their
    // next use looks in this folder.
    StandIn() {
        std::string error;
        library_ = engine::SharedLibrary::Open(PavoUtils::PAVOKIT_LIB, {LEGRACE_NATIVE_STANDIN_DIR}, error);
        if (!library_) ADD_FAILURE() << "stand-in library: " << error;
        Call<void()>("PavokitStandIn_reset");
        PavoUtils::SetLibrarySearchPath({LEGRACE_NATIVE_STANDIN_DIR});
        PavoAds::Reset();
        PavoGames::Reset();
    }
    // The library is cleared first, while it is still loaded; the handle is released only after
    // this body ends.
    ~StandIn() {
        Call<void()>("PavokitStandIn_reset");
        PavoAds::Reset();
        PavoGames::Reset();
        PavoUtils::SetLibrarySearchPath({});
    }
    // A copy would have its own destructor and reset the shared library while the original is
    // still in use.
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // The cast is unchecked: the signature has to match the library's function exactly, parameter
    // types included. The result type must be default-constructible, as an absent function yields
    // an empty value.
    template <class Signature, class... A>
    typename ResultOf<Signature>::type Call(const char* name, A... args) {
        auto* fn = library_ ? reinterpret_cast<Signature*>(library_->Symbol(name)) : nullptr;
        if (!fn) ADD_FAILURE() << "stand-in has no " << name;
        using R = typename ResultOf<Signature>::type;
        if constexpr (std::is_void_v<R>) {
            if (fn) fn(args...);
        } else {
            return fn ? fn(args...) : R{};
        }
    }

    std::vector<std::string> Journal() {
        std::vector<std::string> lines;
        const int count = Call<int()>("PavokitStandIn_journalCount");
        for (int i = 0; i < count; ++i) {
            // The first call passes no buffer and only asks for the length. The second gets one
            // byte more for the terminator, which the resize then cuts off.
            const int length = Call<int(int, char*, int)>("PavokitStandIn_journalLine", i, nullptr, 0);
            std::string line(size_t(length) + 1, '\0');
            Call<int(int, char*, int)>("PavokitStandIn_journalLine", i, line.data(), length + 1);
            line.resize(size_t(length));
            lines.push_back(std::move(line));
        }
        return lines;
    }
    // The calls of one entry point, each as its "|"-separated arguments.
    std::vector<std::vector<std::string>> CallsOf(const std::string& entry) {
        std::vector<std::vector<std::string>> calls;
        for (const auto& line : Journal()) {
            std::vector<std::string> parts;
            size_t start = 0;
            // For "entry|3|BOTTOM" the loop cuts off "entry" and "3", and the tail after the last
            // bar becomes the final part. With the name removed, the result is {"3", "BOTTOM"}; a
            // line without a bar gives an empty argument list.
            for (size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', start)) {
                parts.push_back(line.substr(start, bar - start));
                start = bar + 1;
            }
            parts.push_back(line.substr(start));
            if (parts[0] != entry) continue;
            parts.erase(parts.begin());
            calls.push_back(std::move(parts));
        }
        return calls;
    }

    void SetAnswer(const char* entry, int value) {
        Call<void(const char*, int)>("PavokitStandIn_setAnswer", entry, value);
    }
    void SetText(const char* key, const std::string& value) {
        Call<void(const char*, const char*)>("PavokitStandIn_setText", key, value.c_str());
    }
    void SetUnterminated(bool on) { Call<void(int)>("PavokitStandIn_setUnterminated", int(on)); }
    void SetEcho(bool on) { Call<void(int)>("PavokitStandIn_setEcho", int(on)); }
    // Flags cross the library boundary as ints, so each bool is converted here. The last one asks
    // for the callback to come from another thread.
    void FireAdResult(bool success, int key, bool otherThread = false) {
        Call<void(int, int, int)>("PavokitStandIn_fireAdResult", int(success), key, int(otherThread));
    }
    void FireAdClose(bool reward, int key, bool otherThread = false) {
        Call<void(int, int, int)>("PavokitStandIn_fireAdClose", int(reward), key, int(otherThread));
    }
    void FireListener(const char* which, int arg = 0, bool otherThread = false) {
        Call<void(const char*, int, int)>("PavokitStandIn_fireListener", which, arg, int(otherThread));
    }
    void RequestAppThread(int threads, int times) {
        Call<void(int, int)>("PavokitStandIn_requestAppThread", threads, times);
    }

  private:
    // Null when opening failed, which the call helper checks each time.
    std::unique_ptr<engine::SharedLibrary> library_;
};

}  // namespace game::testing
