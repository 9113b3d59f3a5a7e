#include "engine/core/log.h"

#include <boost/stacktrace.hpp>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

struct Subscriber {
    int id;
    LogListener listener;
    bool wantsStackTrace;
};

using Subscribers = std::vector<Subscriber>;

struct LogState {
    std::mutex mutex;
    // Replaced whole by Subscribe and Unsubscribe, so that a message takes the list as it is
    // without copying it (a line is logged in frames that must not allocate).
    std::shared_ptr<const Subscribers> subscribers = std::make_shared<const Subscribers>();
    int nextId = 1;
    bool echo = true;
    bool verbose = true;
};

void Deliver(LogKind kind, std::string_view text, bool notice);

// Built on first use, so code that logs during static initialization finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

// The message handed to listeners, one per message being delivered on this thread (a listener
// may log in turn): its text keeps its storage from one line to the next.
class MessageInUse {
  public:
    MessageInUse() {
        if (depth_ == pool_.size()) pool_.push_back(std::make_unique<LogMessage>());
        message_ = pool_[depth_++].get();
    }
    ~MessageInUse() {
        // A rare long line must not keep its storage for good.
        constexpr size_t kKeptBytes = 4096;
        if (message_->text.capacity() > kKeptBytes) std::string().swap(message_->text);
        if (message_->stackTrace.capacity() > kKeptBytes) std::string().swap(message_->stackTrace);
        message_->stackTrace.clear();
        --depth_;
    }
    MessageInUse(const MessageInUse&) = delete;
    MessageInUse& operator=(const MessageInUse&) = delete;
    LogMessage& operator*() const { return *message_; }

  private:
    static thread_local std::vector<std::unique_ptr<LogMessage>> pool_;
    static thread_local size_t depth_;
    LogMessage* message_;
};

thread_local std::vector<std::unique_ptr<LogMessage>> MessageInUse::pool_;
thread_local size_t MessageInUse::depth_ = 0;

std::string CaptureStack() {
    std::ostringstream out;
    // Skip the frames of the log itself.
    out << boost::stacktrace::stacktrace(3, 32);
    return out.str();
}

std::string Bounded(std::string_view text) {
    size_t cut = Log::kMaxLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

}  // namespace

std::string_view LogKindName(LogKind kind) {
    switch (kind) {
        case LogKind::Log:
            return "log";
        case LogKind::Warning:
            return "warning";
        case LogKind::Error:
            return "error";
        case LogKind::Assert:
            return "assertion";
        case LogKind::Exception:
            return "exception";
    }
    return "log";
}

void Log::Info(std::string_view text) {
    Write(LogKind::Log, text);
}
void Log::Notice(std::string_view text) {
    Deliver(LogKind::Log, text, true);
}
void Log::Warning(std::string_view text) {
    Write(LogKind::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogKind::Error, text);
}
void Log::Exception(std::string_view text) {
    Write(LogKind::Exception, text);
}
void Log::Assert(bool condition, std::string_view text) {
    if (!condition) Write(LogKind::Assert, text);
}

void Log::Write(LogKind kind, std::string_view text) {
    Deliver(kind, text, false);
}

namespace {

void Deliver(LogKind kind, std::string_view text, bool notice) {
    std::string cut;
    if (text.size() > Log::kMaxLineBytes) {
        cut = Bounded(text);
        text = cut;
    }
    auto& state = State();
    std::shared_ptr<const Subscribers> subscribers;
    bool echo;
    {
        std::lock_guard lock(state.mutex);
        subscribers = state.subscribers;
        echo = state.echo && (state.verbose || notice || kind != LogKind::Log);
    }
    if (echo) {
        std::fprintf(stderr, "[%.*s] %.*s\n", int(LogKindName(kind).size()), LogKindName(kind).data(),
                     int(text.size()), text.data());
    }
    if (subscribers->empty()) return;
    const MessageInUse inUse;
    LogMessage& message = *inUse;
    message.kind = kind;
    message.text.assign(text);
    for (const auto& s : *subscribers) {
        if (s.wantsStackTrace && message.stackTrace.empty()) message.stackTrace = CaptureStack();
    }
    // Listeners run outside the lock so that one may log in turn.
    for (const auto& s : *subscribers)
        s.listener(message);
}

}  // namespace

int Log::Subscribe(LogListener listener, bool wantsStackTrace) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    int id = state.nextId++;
    auto next = std::make_shared<Subscribers>(*state.subscribers);
    next->push_back({id, std::move(listener), wantsStackTrace});
    state.subscribers = std::move(next);
    return id;
}

void Log::Unsubscribe(int id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto next = std::make_shared<Subscribers>(*state.subscribers);
    std::erase_if(*next, [id](const Subscriber& s) { return s.id == id; });
    state.subscribers = std::move(next);
}

void Log::SetEchoToStderr(bool echo) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = echo;
}

void Log::SetVerbose(bool verbose) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.verbose = verbose;
}

}  // namespace engine
