#pragma once
// Weak references with a generation check: code that may outlive a scene object or component
// holds a Ref and asks it whether its target still exists, never a raw pointer across frames.
#include <cstdint>
#include <type_traits>

namespace engine {

// Base of everything a Ref may point at. Each instance owns a slot in a process-wide table;
// destroying it bumps the slot's generation, which invalidates every Ref to it.
class Trackable {
  public:
    Trackable();
    virtual ~Trackable();
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;

    uint32_t RefSlot() const { return slot_; }
    uint32_t RefGeneration() const { return generation_; }

    static bool IsAlive(uint32_t slot, uint32_t generation);
    // Reached through a Ref to nothing: logs an assertion and aborts.
    [[noreturn]] static void DereferencedDeadRef(bool wasSet);

  private:
    uint32_t slot_;
    uint32_t generation_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            ptr_ = target;
            slot_ = target->RefSlot();
            generation_ = target->RefGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    // The target, or nullptr once it has been destroyed.
    T* Get() const { return ptr_ && Trackable::IsAlive(slot_, generation_) ? ptr_ : nullptr; }
    // Going through a ref whose target is gone is a bug in the caller, and in release builds
    // too it must stop there rather than read freed or null memory; check with Get() first.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Expired() const { return Get() == nullptr; }
    // Whether this ref was ever given a target, alive or not.
    bool IsSet() const { return ptr_ != nullptr; }

    // Two refs are equal when they name the same target instance (alive or not).
    bool operator==(const Ref& other) const {
        return ptr_ == other.ptr_ && slot_ == other.slot_ && generation_ == other.generation_;
    }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    T* Checked() const {
        T* target = Get();
        if (!target) Trackable::DereferencedDeadRef(ptr_ != nullptr);
        return target;
    }

    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
