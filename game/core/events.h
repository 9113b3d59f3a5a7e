/*
 * Wraps the current world's event bus so that callers pass EventID values instead of raw numbers.
 * Each call looks the bus up anew through World::Current(), so subscribing and unsubscribing must
 * happen under the same world to reach the same bus.
 */
#pragma once
// The game's view of the world's event bus, keyed by EventID.
#include "engine/core/world.h"
#include "engine/flow/event_bus.h"
#include "game/core/event_id.h"

namespace game {

inline engine::EventBus& Bus() {
    return engine::World::Current().Service<engine::EventBus>();
}

inline void Send(EventID id, const engine::EventArgs& args = {}) {
    Bus().Send(int32_t(id), args);
}

template <class... A>
void SendArgs(EventID id, A&&... args) {
    Bus().Send(int32_t(id), engine::MakeArgs(std::forward<A>(args)...));
}

template <class T>
void Subscribe(EventID id, T* owner, void (T::*method)(int32_t, const engine::EventArgs&)) {
    Bus().Register(int32_t(id), owner, method);
}

template <class T>
void Unsubscribe(EventID id, T* owner, void (T::*method)(int32_t, const engine::EventArgs&)) {
    Bus().Unregister(int32_t(id), owner, method);
}

}  // namespace game
