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

namespace {
// Enough of a name to recognise it in the log.
std::string Shown(const std::string& name) {
    constexpr size_t kShown = 64;
    if (name.size() <= kShown) return name;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "... (" + std::to_string(name.size()) + " bytes)";
}
}  // namespace

bool HostMessages::Send(std::string objectName, std::string method, std::string text) {
    std::string why;
    if (objectName.size() > kMaxNameBytes || method.size() > kMaxNameBytes) {
        why = "Host message \"" + Shown(method) + "\" refused: a name longer than " +
              std::to_string(kMaxNameBytes) + " bytes";
    } else if (text.size() > kMaxTextBytes) {
        why = "Host message \"" + method + "\" refused: its text is longer than " +
              std::to_string(kMaxTextBytes) + " bytes";
    } else {
        const size_t bytes = objectName.size() + method.size() + text.size();
        std::lock_guard lock(mutex_);
        if (queue_.size() < kMaxQueued && queuedBytes_ + bytes <= kMaxQueuedBytes) {
            queuedBytes_ += bytes;
            queue_.push_back({std::move(objectName), std::move(method), std::move(text)});
            return true;
        }
        why = "Host message \"" + method + "\" refused: " + std::to_string(queue_.size()) +
              " messages are waiting for delivery";
    }
    Refuse(why);
    return false;
}

size_t HostMessages::Refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

void HostMessages::Refuse(const std::string& why) {
    size_t n;
    {
        std::lock_guard lock(mutex_);
        n = ++refused_;
    }
    if (n <= size_t(kLoggedRefusals)) Log::Error(why);
    if (n == size_t(kLoggedRefusals)) Log::Warning("further refused host messages are counted, not logged");
}

void HostMessages::DeliverPending() {
    std::vector<Message> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
        queuedBytes_ = 0;
    }
    for (const auto& message : batch)
        Deliver(message);
}

void HostMessages::Deliver(const Message& message) {
    SceneObject* target = world_.Find(message.objectName);
    if (!target) {
        Refuse("Host message \"" + message.method + "\" refused: no active object \"" + message.objectName +
               "\"");
        return;
    }
    // Copied: a handler may accept further methods or destroy its receiver.
    std::vector<Handler> handlers;
    for (const auto& e : entries_) {
        Component* c = e.receiver.Get();
        if (c && c->Owner() == target && c->IsActiveAndEnabled() && e.method == message.method)
            handlers.push_back(e.handler);
    }
    if (handlers.empty()) {
        Refuse("Host message \"" + message.method + "\" refused: \"" + message.objectName +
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
