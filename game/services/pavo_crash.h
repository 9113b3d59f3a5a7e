#pragma once
// Crash capture: every error and exception message of the engine's log, and every unhandled
// exception of the base exception type, becomes a report (a type, a reason and a cleaned stack
// trace) for the native service library, which may also end the app. Capture runs on text the
// game does not control, so it must never fail on it: the message patterns run on RE2 over the
// message's bytes (it need not be UTF-8), and a failure while parsing or cleaning only makes the
// report plainer. The texts reach the library as valid UTF-8 (see NativeText).
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/stack_trace.h"

namespace game {

enum class LogPriority : int32_t {
    Log = 0,
    Debug = 1,
    Info = 2,
    Warn = 3,
    Assert = 4,
    Error = 5,
    Exception = 6
};

const char* LogPriorityName(LogPriority priority);

class PavoCrash {
  public:
    static constexpr int32_t TYPE_SCRIPT_CRASH = 4;

    static void init();
    static bool isInitialized();
    // Composite format: {0}, {1}... are replaced by args; {{ and }} are braces.
    static void printLog(LogPriority priority, const std::string& format,
                         const std::vector<std::string>& args = {});
    static void setUserSceneTag(const std::string& userSceneTag);
    static void reportException(const std::string& type, const std::string& msg,
                                const std::string& traceback);
    static void registerExceptionHandler();

    static bool autoQuitApplicationAfterReport();
    static void setAutoQuitApplicationAfterReport(bool quit);

    // The engine log's listener.
    static void onLogCallbackHandler(const std::string& condition, const std::string& stackTrace,
                                     engine::LogKind type);
    // The unhandled-exception notice: reports an exception whose type is exactly
    // std::exception, with the frames of the stack it is called on.
    static void onUnhandledException(std::exception_ptr exception);

    // The steps of a report, for the listeners above.
    static void reportLog(LogPriority priority, const std::string& name, const std::string& message,
                          std::string stackTrace, bool uncaught);
    static void reportExceptionObject(const std::exception& e, const std::vector<engine::StackFrame>& frames,
                                      const std::string& message, bool uncaught);
    static void sendReport(bool uncaught, const std::string& name, const std::string& reason,
                           std::string stackTrace);

    // One line per frame ("Type.method (param, param) (at path:line)"), skipping the frames of
    // the capture itself and of the runtime's throw and terminate machinery.
    static std::string FormatFrames(const std::vector<engine::StackFrame>& frames);
    static std::string CleanStackTrace(const std::string& stackTrace);
    static std::string Format(const std::string& format, const std::vector<std::string>& args);

    // Back to the start values; stops listening to the log.
    static void Reset();
};

}  // namespace game
