#pragma once
// The global bus of integer event numbers. Handlers run synchronously in registration order;
// a handler equal to one already registered (same object, same method) is not added twice.
// A handler that unregisters during a delivery does not stop it, and one registered during a
// delivery is called in that same delivery. Main thread only.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/world_service.h"
#include "engine/flow/event_args.h"

namespace engine {

using EventHandlerFn = std::function<void(int32_t, const EventArgs&)>;

// Identity of a handler: its object, its class and its method.
struct HandlerKey {
    const void* owner = nullptr;
    std::type_index type = typeid(void);
    std::array<unsigned char, 16> method{};
    bool operator==(const HandlerKey&) const = default;
};

class EventBus final : public WorldService {
  public:
    template <class T>
    static HandlerKey KeyOf(T* owner, void (T::*method)(int32_t, const EventArgs&)) {
        static_assert(sizeof(method) <= 16);
        HandlerKey key{owner, typeid(T), {}};
        std::memcpy(key.method.data(), &method, sizeof(method));
        return key;
    }

    template <class T>
    void Register(int32_t id, T* owner, void (T::*method)(int32_t, const EventArgs&)) {
        Register(id, KeyOf(owner, method),
                 [owner, method](int32_t n, const EventArgs& a) { (owner->*method)(n, a); });
    }
    template <class T>
    void Unregister(int32_t id, T* owner, void (T::*method)(int32_t, const EventArgs&)) {
        Unregister(id, KeyOf(owner, method));
    }

    void Register(int32_t id, const HandlerKey& key, EventHandlerFn fn);
    void Unregister(int32_t id, const HandlerKey& key);
    // Removes every handler of this owner, for every number.
    void UnregisterOwner(const void* owner);

    void Send(int32_t id, const EventArgs& args = {});
    template <class... A>
    void SendArgs(int32_t id, A&&... args) {
        Send(id, MakeArgs(std::forward<A>(args)...));
    }

    size_t HandlerCount(int32_t id) const;
    // The bus keeps plain pointers to its handlers' objects; one left registered by a component
    // would be called after the component is freed, and would hide a newcomer at the same
    // address from registering.
    void OnComponentDestroyed(Component& component) override;
    // Sees every send before its delivery (the harness trace).
    void SetSendObserver(std::function<void(int32_t, const EventArgs&)> observer) {
        observer_ = std::move(observer);
    }
    const std::function<void(int32_t, const EventArgs&)>& SendObserver() const { return observer_; }

  private:
    struct Entry {
        HandlerKey key;
        EventHandlerFn fn;
        bool removed = false;
    };
    struct List {
        std::vector<std::shared_ptr<Entry>> entries;
        int delivering = 0;
        bool anyRemoved = false;  // entries marked removed and not yet erased
    };
    void Prune(List& list);

    std::unordered_map<int32_t, List> lists_;
    std::function<void(int32_t, const EventArgs&)> observer_;
};

}  // namespace engine
