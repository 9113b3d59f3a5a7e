#pragma once
// Messages from the app's host (the phone activity, or a test standing in for it): a method
// name and one text, addressed to a scene object by name. The host may send from any thread;
// delivery happens on the main thread, before the components' Update, and reaches only the
// methods a component on that object has declared. Anything else is refused, so a host cannot
// call into the game beyond the entry points the game chose to open. The host is outside the
// game's control: the queue, the names and the texts are bounded, and refusals are logged only
// for the first few (each error line may become a crash report with a stack capture).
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

    // A host that sends faster than frames deliver is dropped from, not grown for.
    static constexpr size_t kMaxQueued = 256;
    static constexpr size_t kMaxQueuedBytes = 4u << 20;
    static constexpr size_t kMaxNameBytes = 256;       // object and method names
    static constexpr size_t kMaxTextBytes = 1u << 20;  // the one text argument
    static constexpr int kLoggedRefusals = 5;

    explicit HostMessages(World& world);

    // Main thread: `receiver` takes messages named `method` sent to its object. Forgotten
    // when the component goes.
    void Accept(Component& receiver, std::string method, Handler handler);

    // Any thread. False (and nothing queued) when the message is refused at once: names or
    // text past their bounds, or a full queue.
    bool Send(std::string objectName, std::string method, std::string text);

    // Every refusal so far, logged or not.
    size_t Refused() const;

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
    void Refuse(const std::string& why);

    World& world_;
    mutable std::mutex mutex_;
    std::vector<Message> queue_;  // guarded by mutex_
    size_t queuedBytes_ = 0;      // guarded by mutex_
    size_t refused_ = 0;          // guarded by mutex_
    std::vector<Entry> entries_;  // main thread only
    ScopedFrameHook hook_;
};

}  // namespace engine
