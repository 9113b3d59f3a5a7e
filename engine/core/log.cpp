#include "engine/core/log.h"

#include <boost/stacktrace.hpp>
#include <cstdio>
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

struct LogState {
    std::mutex mutex;
    std::vector<Subscriber> subscribers;
    int nextId = 1;
    bool echo = true;
    bool verbose = true;
};

void Deliver(LogKind kind, std::string_view text, bool notice);

LogState& State() {
    static LogState state;
    return state;
}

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
    std::vector<Subscriber> subscribers;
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
    if (subscribers.empty()) return;
    LogMessage message{kind, std::string(text), {}};
    for (const auto& s : subscribers) {
        if (s.wantsStackTrace && message.stackTrace.empty()) message.stackTrace = CaptureStack();
    }
    // Listeners run outside the lock so that one may log in turn.
    for (const auto& s : subscribers)
        s.listener(message);
}

}  // namespace

int Log::Subscribe(LogListener listener, bool wantsStackTrace) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    int id = state.nextId++;
    state.subscribers.push_back({id, std::move(listener), wantsStackTrace});
    return id;
}

void Log::Unsubscribe(int id) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::erase_if(state.subscribers, [id](const Subscriber& s) { return s.id == id; });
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
