#pragma once
// The engine log: every message goes to each subscribed listener (the trace among them) and to
// stderr. On a player's console plain messages are diagnostics nobody there asked for, so a quiet
// console (SetVerbose(false)) shows only notices, warnings, errors, assertions and exceptions.
// Thread-safe, so crash capture and worker threads may log too.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogKind { Log, Warning, Error, Assert, Exception };

std::string_view LogKindName(LogKind kind);

struct LogMessage {
    LogKind kind;
    std::string text;
    std::string stackTrace;  // empty unless a listener asked for it
};

using LogListener = std::function<void(const LogMessage&)>;

class Log {
  public:
    // A message longer than this is cut (on a character boundary) and says how long it was:
    // a megabyte of text from a file or a host must not become a megabyte in every listener.
    static constexpr size_t kMaxLineBytes = 256u << 10;

    static void Info(std::string_view text);
    // A plain message that the console shows even when quiet: what the player asked for, or
    // what a bug report needs. Listeners see it as any plain message.
    static void Notice(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Assert(bool condition, std::string_view text);
    static void Exception(std::string_view text);
    static void Write(LogKind kind, std::string_view text);

    // wantsStackTrace: capturing a trace costs far more than the message itself, so only
    // listeners that will show or send it pay for it.
    static int Subscribe(LogListener listener, bool wantsStackTrace = false);
    static void Unsubscribe(int id);

    // Tests silence stderr to keep expected-error output out of their logs.
    static void SetEchoToStderr(bool echo);
    // Whether stderr shows plain messages too (the start value, for tools and tests).
    static void SetVerbose(bool verbose);
};

}  // namespace engine
