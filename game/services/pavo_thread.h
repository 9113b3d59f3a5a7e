#pragma once
// Posting work to the engine's main thread from any thread. An action posted on the main thread
// runs at once; from elsewhere it is queued and a hidden dispatch component runs the queue, in
// the order posted, once a frame. The queue and the main thread are the process's (a posting
// thread knows no world); each world that init() is called in has its own dispatch component.
#include <functional>

#include "engine/core/component.h"

namespace game {

class MainThreadDispatcher {
  public:
    using Action = std::function<void()>;

    // Takes the calling thread as the main thread (a worker thread is refused) and makes sure
    // a dispatch component exists.
    static void init();
    static void sendMessage(Action action);
    // Whether something is queued.
    static bool allowDispatch();
    // Runs what is queued now, outside the lock; an action that throws drops the rest of its
    // batch, and the throw reaches the caller.
    static void dispatchMessage();
    static bool IsMainThread();

    // Forgets the main thread, the current world's dispatch component and anything queued.
    static void Reset();
};

// The dispatch component, on an object of its own named "MainThreadDispatchHelper".
class MainThreadDispatchHelper : public engine::Component {
  protected:
    void Update() override;
};

class PavoThread {
  public:
    static void init() { MainThreadDispatcher::init(); }
    static void post(MainThreadDispatcher::Action action) {
        MainThreadDispatcher::sendMessage(std::move(action));
    }
};

}  // namespace game
