#pragma once
// Messages from the app's host (the phone activity, or a test standing in for it): a method
// name and one text, addressed to a scene object by name. The host may send from any thread;
// delivery happens on the main thread, before the components' Update, and reaches only the
// methods a component on that object has declared. Anything else is refused and logged, so a
// host cannot call into the game beyond the entry points the game chose to open.
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

class HostMessages final : public WorldService {
  public:
    using Handler = std::function<void(const std::string& text)>;

    explicit HostMessages(World& world);

    // Main thread: `receiver` takes messages named `method` sent to its object. Forgotten
    // when the component goes.
    void Accept(Component& receiver, std::string method, Handler handler);

    // Any thread.
    void Send(std::string objectName, std::string method, std::string text);

    // Main thread: delivers what was sent until now, in the order sent (the frame hook).
    void DeliverPending();

    void OnComponentDestroyed(Component& component) override;

  private:
    struct Message {
        std::string objectName, method, text;
    };
    struct Entry {
        Ref<Component> receiver;
        std::string method;
        Handler handler;
    };

    void Deliver(const Message& message);

    World& world_;
    std::mutex mutex_;
    std::vector<Message> queue_;  // guarded by mutex_
    std::vector<Entry> entries_;  // main thread only
    ScopedFrameHook hook_;
};

}  // namespace engine
