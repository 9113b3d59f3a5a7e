#pragma once
// Event arguments: a small typed variant. A handler reads them by index and type; a missing
// element or a wrong type reads as none.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine {

// A game value carried by pointer (the caller keeps ownership), with a description for traces.
struct BoxedArg {
    std::any pointer;  // holds T*
    std::function<nlohmann::json()> describe;
};

using Points = std::vector<Vec3>;
using EventArg =
    std::variant<std::monostate, bool, int32_t, float, std::string, Ref<SceneObject>, Points, BoxedArg>;

template <class T>
BoxedArg Box(T* value, std::function<nlohmann::json()> describe = {}) {
    return BoxedArg{std::any(value), std::move(describe)};
}

// The few arguments of most sends live inside the object: a runner announcing its position
// every frame must not cost a heap allocation. Longer lists go to the heap.
class EventArgs {
  public:
    static constexpr size_t kInline = 3;

    EventArgs() = default;
    explicit EventArgs(std::vector<EventArg> items) {
        if (items.size() <= kInline) {
            for (auto& item : items)
                Push(std::move(item));
        } else {
            more_ = std::move(items);
            size_ = more_.size();
        }
    }

    EventArgs(const EventArgs&) = default;
    EventArgs& operator=(const EventArgs&) = default;
    // A moved-from list is empty, never a count without its items.
    EventArgs(EventArgs&& other) noexcept
        : inline_(std::move(other.inline_)),
          more_(std::move(other.more_)),
          size_(std::exchange(other.size_, 0)) {}
    EventArgs& operator=(EventArgs&& other) noexcept {
        inline_ = std::move(other.inline_);
        more_ = std::move(other.more_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    const EventArg& operator[](size_t i) const {
        static const EventArg none;
        return i < size_ ? Data()[i] : none;
    }
    std::span<const EventArg> Items() const { return {Data(), size_}; }

    std::optional<bool> Bool(size_t i) const { return Read<bool>(i); }
    std::optional<int32_t> Int(size_t i) const { return Read<int32_t>(i); }
    std::optional<float> Float(size_t i) const { return Read<float>(i); }
    std::optional<std::string> Text(size_t i) const { return Read<std::string>(i); }
    const Points* PointList(size_t i) const { return std::get_if<Points>(&(*this)[i]); }
    SceneObject* Object(size_t i) const {
        auto* ref = std::get_if<Ref<SceneObject>>(&(*this)[i]);
        return ref ? ref->Get() : nullptr;
    }
    template <class T>
    T* Boxed(size_t i) const {
        auto* boxed = std::get_if<BoxedArg>(&(*this)[i]);
        if (!boxed) return nullptr;
        auto* p = std::any_cast<T*>(&boxed->pointer);
        return p ? *p : nullptr;
    }

  private:
    template <class... A>
    friend EventArgs MakeArgs(A&&... args);

    const EventArg* Data() const { return more_.empty() ? inline_.data() : more_.data(); }
    // Only while building, before the inline slots are full.
    void Push(EventArg item) { inline_[size_++] = std::move(item); }

    template <class T>
    std::optional<T> Read(size_t i) const {
        if (auto* v = std::get_if<T>(&(*this)[i])) return *v;
        return std::nullopt;
    }
    std::array<EventArg, kInline> inline_{};
    std::vector<EventArg> more_;
    size_t size_ = 0;
};

inline EventArg ToEventArg(bool v) {
    return v;
}
inline EventArg ToEventArg(int32_t v) {
    return v;
}
inline EventArg ToEventArg(float v) {
    return v;
}
inline EventArg ToEventArg(std::string v) {
    return v;
}
inline EventArg ToEventArg(const char* v) {
    return std::string(v);
}
inline EventArg ToEventArg(SceneObject* v) {
    return Ref<SceneObject>(v);
}
inline EventArg ToEventArg(Ref<SceneObject> v) {
    return v;
}
inline EventArg ToEventArg(Points v) {
    return v;
}
inline EventArg ToEventArg(BoxedArg v) {
    return v;
}

template <class... A>
EventArgs MakeArgs(A&&... args) {
    if constexpr (sizeof...(A) <= EventArgs::kInline) {
        EventArgs out;
        (out.Push(ToEventArg(std::forward<A>(args))), ...);
        return out;
    } else {
        return EventArgs(std::vector<EventArg>{ToEventArg(std::forward<A>(args))...});
    }
}

// JSON for traces: objects by name, boxed values by their description, points as arrays.
nlohmann::json DescribeArg(const EventArg& arg);

}  // namespace engine
