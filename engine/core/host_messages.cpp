/*
 * Carries texts from any thread to handlers on scene objects. Send only queues under the mutex;
 * the Input-step hook later takes the whole queue and resolves target and handlers for each
 * message, so the state at delivery decides, not the state at sending.
 */
#include "engine/core/host_messages.h"

#include "engine/core/log.h"

namespace engine {
namespace {
// Ahead of the UI stage's touch handling, so that a result lands before this frame's Update.
constexpr int kHostMessagesOrder = -100;
}  // namespace

HostMessages::HostMessages(World& world)
    : world_(world),
      hook_(world, FrameStep::Input, kHostMessagesOrder, "HostMessages", [this] { DeliverPending(); }) {}

void HostMessages::Accept(Component& receiver, std::string method, Handler handler) {
    entries_.push_back({Ref<Component>(&receiver), std::move(method), std::move(handler)});
}

void HostMessages::Send(std::string objectName, std::string method, std::string text) {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void HostMessages::DeliverPending() {
    // Swapping keeps the lock short and lets a handler call Send without deadlock; what it sends
    // waits for the next delivery.
    std::vector<Message> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (const auto& message : batch)
        Deliver(message);
}

void HostMessages::Deliver(const Message& message) {
    SceneObject* target = world_.Find(message.objectName);
    if (!target) {
        Log::Error("Host message \"" + message.method + "\" refused: no active object \"" +
                   message.objectName + "\"");
        return;
    }
    // Copied: a handler may accept further methods or destroy its receiver.
    std::vector<Handler> handlers;
    // Every matching entry runs, in the order accepted. A receiver that is disabled does not
    // match, so its message is refused rather than kept for later.
    for (const auto& e : entries_) {
        Component* c = e.receiver.Get();
        if (c && c->Owner() == target && c->IsActiveAndEnabled() && e.method == message.method)
            handlers.push_back(e.handler);
    }
    if (handlers.empty()) {
        Log::Error("Host message \"" + message.method + "\" refused: \"" + message.objectName +
                   "\" has no entry point of that name");
        return;
    }
    for (const auto& h : handlers)
        world_.Guard("host message " + message.method, [&] { h(message.text); });
}

void HostMessages::OnComponentDestroyed(Component& component) {
    std::erase_if(entries_, [&](const Entry& e) {
        Component* c = e.receiver.Get();
        // Entries whose receiver is already gone are swept out as well.
        return !c || c == &component;
    });
}

}  // namespace engine
