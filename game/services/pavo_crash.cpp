#include "game/services/pavo_crash.h"

#include <cxxabi.h>
#include <re2/re2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "game/services/pavo_utils.h"

namespace game {
namespace {

PavoEntry<void(int32_t, const char*)> printLogEntry{"Pavokit_PavoCrash_printLog"};
PavoEntry<void(const char*)> setUserSceneTagEntry{"Pavokit_PavoCrash_setUserSceneTag"};
PavoEntry<void(int32_t, const char*, const char*, const char*)> reportExceptionEntry{
    "Pavokit_PavoCrash_reportException"};
PavoEntry<void(int32_t, const char*, const char*, const char*, int32_t)> reportException2Entry{
    "Pavokit_PavoCrash_reportException2"};

// Atomic because the unhandled-exception notice arrives on whichever thread failed.
std::atomic<bool> g_isInitialized{false};
// Set by sendReport after an uncaught report with auto quit on; while it is set, the log and
// terminate paths report nothing more.
std::atomic<bool> g_uncaughtAutoReportOnce{false};
std::atomic<bool> g_autoQuitApplicationAfterReport{false};
// The least priority that is reported without being asked for. It is compared by number, so the
// order of the LogPriority values matters.
constexpr LogPriority kAutoReportLogLevel = LogPriority::Error;

// Guards the three registration fields below; a subscription of 0 means there is none.
std::mutex g_registerMutex;
int g_logSubscription = 0;
std::terminate_handler g_previousTerminate = nullptr;
bool g_terminateInstalled = false;

// A report that logs (a missing entry point, say) must not report itself.
thread_local bool t_reporting = false;

// A fixed list of ASCII blanks: the result does not depend on the locale, and bytes of UTF-8 text
// that are negative as char are simply not blank.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// One pass from left to right; the inserted text is not searched again, so a replacement may
// contain the pattern.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty pattern matches everywhere without moving on, and the loop would never end.
    if (from.empty()) return;
    std::string out;
    out.reserve(s.size());
    size_t start = 0;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, start)) {
        out.append(s, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(s, start, std::string::npos);
    s.swap(out);
}

// Changes ASCII letters only, one byte for one byte, so a position found in the lowered copy is
// valid in the original. PathForTrace and CleanStackTrace rely on that.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool Contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
}

// Index above 0, as the rules say: a match at the very start does not count.
bool FoundAfterStart(size_t index) {
    return index != std::string::npos && index > 0;
}

// `known` tells the caller whether the kind was one of the cases; the value returned for any other
// kind is only a filler.
LogPriority PriorityOf(engine::LogKind kind, bool& known) {
    known = true;
    switch (kind) {
        case engine::LogKind::Error:
            return LogPriority::Error;
        case engine::LogKind::Assert:
            return LogPriority::Assert;
        case engine::LogKind::Warning:
            return LogPriority::Warn;
        case engine::LogKind::Log:
            return LogPriority::Debug;
        case engine::LogKind::Exception:
            return LogPriority::Exception;
    }
    known = false;
    return LogPriority::Log;
}

// Log text from a native library or a broken file is bytes, not always UTF-8: in RE2's UTF-8
// mode a match ends at the first invalid byte, and a report would lose the rest of its reason or
// its type. The patterns' own text is ASCII, so reading bytes as Latin-1 matches them the same.
RE2::Options BytePatternOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_dot_nl(true);
    return options;
}

const RE2& ExceptionPattern() {
    static const RE2 pattern(R"(^(?P<errorType>\S+):\s*(?P<errorMessage>.*))", BytePatternOptions());
    return pattern;
}

const RE2& UnhandledPattern() {
    static const RE2 pattern(R"(^Unhandled\s+Exception:\s*(?P<exceptionName>\S+):\s*(?P<exceptionDetail>.*))",
                             BytePatternOptions());
    return pattern;
}

// The demangler returns a malloc'ed buffer, hence std::free as the deleter. A name it cannot read
// comes back as it was.
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Splits at "::" outside (), <>, [] and {}.
std::vector<std::string> SplitScope(std::string_view name) {
    std::vector<std::string> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == '>' || c == ']' || c == '}') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            parts.emplace_back(name.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    parts.emplace_back(name.substr(start));
    return parts;
}

std::string SimpleName(std::string_view qualified) {
    return Trim(SplitScope(Trim(qualified)).back());
}

// Commas inside brackets do not split: "int, std::map<a, b>" gives two parameters. An empty list
// gives none, because a blank last part is left out.
std::vector<std::string> SplitParameters(std::string_view list) {
    std::vector<std::string> params;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == '>' || c == ']' || c == '}') --depth;
        if (depth == 0 && c == ',') {
            params.push_back(Trim(list.substr(start, i - start)));
            start = i + 1;
        }
    }
    const std::string last = Trim(list.substr(start));
    if (!last.empty()) params.push_back(last);
    return params;
}

// "ns::Type::method(int, std::string const&) const" -> "Type.method (int, string const&) ".
std::string DescribeFunction(const std::string& function) {
    std::string name = Trim(function);
    // Trailing qualifiers have to go first, since the parameter list below is recognised by a ')'
    // at the very end.
    for (const char* suffix : {" const", " volatile", " &&", " &", " noexcept"})
        while (name.size() > std::string_view(suffix).size() && name.ends_with(suffix))
            name = Trim(name.substr(0, name.size() - std::string_view(suffix).size()));
    std::string params;
    bool hasParams = false;
    if (!name.empty() && name.back() == ')') {
        int depth = 0;
        // Walks back from the last ')' to the bracket that opens it, so "X::operator()(int)" loses
        // only "(int)". For "f(int)" the match is at 1 and the size is 6, so the parameters are
        // the 3 characters from 2 on.
        for (size_t i = name.size(); i-- > 0;) {
            if (name[i] == ')' || name[i] == '>') ++depth;
            if (name[i] == '(' || name[i] == '<') --depth;
            if (depth == 0) {
                params = name.substr(i + 1, name.size() - i - 2);
                name = name.substr(0, i);
                hasParams = true;
                break;
            }
        }
    }
    // A template's return type comes first in its name: keep what follows the last blank
    // outside brackets, unless that blank belongs to an operator's name.
    int depth = 0;
    size_t blank = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == '>' || c == ']' || c == '}') --depth;
        // In "void (anonymous namespace)::f" only the blank after "void" counts, as the other one
        // is inside brackets.
        if (depth == 0 && c == ' ') blank = i;
    }
    if (blank != std::string::npos && !name.substr(0, blank).ends_with("operator"))
        name = name.substr(blank + 1);
    // Only the last two parts of the name are kept, the type or namespace and the function; a name
    // without a scope stands alone.
    const std::vector<std::string> scope = SplitScope(name);
    std::string out =
        scope.size() >= 2 ? Trim(scope[scope.size() - 2]) + "." + Trim(scope.back()) : Trim(name);
    std::vector<std::string> list = hasParams ? SplitParameters(params) : std::vector<std::string>{};
    // A lone "void" is another way to write an empty list.
    if (list.size() == 1 && list[0] == "void") list.clear();
    if (list.empty()) return out + " () ";
    out += " (";
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + SimpleName(list[i]);
    return out + ") ";
}

// Frames of the capture itself and of the runtime's unwinder: never the reporter's concern.
// Matched anywhere in the name, since unoptimised builds name templates with their return type
// first ("void std::__invoke_impl<...>").
bool IsMachinery(const std::string& function) {
    static const char* const markers[] = {
        "boost::stacktrace",
        "engine::CaptureStackFrames",
        "engine::Log::",
        "game::PavoCrash::",
        "(anonymous namespace)::OnTerminate",
        "std::function<",
        "std::_Function_handler",
        "std::__invoke",
        "__cxa_",
        "__gxx_personality",
        "_Unwind_",
        "__cxxabiv1",
        "std::terminate",
        "std::rethrow_exception",
        "std::__terminate",
        "std::__exception_ptr",
    };
    for (const char* m : markers)
        if (function.find(m) != std::string::npos) return true;
    return false;
}

// Cuts the path down to its assets folder, whatever the case: "C:\proj\Assets\a.cpp" becomes
// "/Assets/a.cpp". The search without the leading slash comes second, so that "MyAssets/a.cpp"
// still becomes "Assets/a.cpp". A path with no such folder keeps its full length.
std::string PathForTrace(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string lower = Lower(path);
    size_t cut = lower.find("/assets/");
    if (!FoundAfterStart(cut)) cut = lower.find("assets/");
    if (FoundAfterStart(cut)) path = path.substr(cut);
    return path;
}

void OnTerminate() {
    // current_exception is null when terminate was called with no exception in flight; the report
    // is then skipped.
    PavoCrash::onUnhandledException(std::current_exception());
    std::terminate_handler previous;
    {
        // The lock covers only the read. The earlier handler runs outside it, as it may well not
        // return.
        std::lock_guard lock(g_registerMutex);
        previous = g_previousTerminate;
    }
    // Calling this handler again from here would recurse without end. The abort below is needed
    // because a terminate handler must not return.
    if (previous && previous != &OnTerminate) previous();
    std::abort();
}

}  // namespace

const char* LogPriorityName(LogPriority priority) {
    switch (priority) {
        case LogPriority::Log:
            return "Log";
        case LogPriority::Debug:
            return "Debug";
        case LogPriority::Info:
            return "Info";
        case LogPriority::Warn:
            return "Warn";
        case LogPriority::Assert:
            return "Assert";
        case LogPriority::Error:
            return "Error";
        case LogPriority::Exception:
            return "Exception";
    }
    return "Log";
}

// The flag is set last, so messages that arrive during registration are ignored, and a failed
// registration leaves reporting off. Calling it again adds no second subscription or handler.
void PavoCrash::init() {
    try {
        registerExceptionHandler();
        g_isInitialized = true;
    } catch (...) {
        // Crash capture that fails to start leaves the game as it was.
    }
}

bool PavoCrash::isInitialized() {
    return g_isInitialized;
}

bool PavoCrash::autoQuitApplicationAfterReport() {
    return g_autoQuitApplicationAfterReport;
}

void PavoCrash::setAutoQuitApplicationAfterReport(bool quit) {
    g_autoQuitApplicationAfterReport = quit;
}

// Fills "{0}", "{1}" and so on, with doubled braces for literal ones: "{0} {{1}} {9}" with the
// single argument "a" gives "a {1} {9}". Inserted arguments are not scanned, so braces in them
// stay as they are.
std::string PavoCrash::Format(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Doubled braces are tested before placeholders; otherwise the second '{' of a pair could
        // open one.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            const size_t close = format.find('}', i);
            if (close != std::string::npos && close > i + 1) {
                const std::string digits = format.substr(i + 1, close - i - 1);
                // Only digits, and at most five of them, reach stoi, so it can neither throw nor
                // overflow.
                if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 6) {
                    const size_t index = size_t(std::stoi(digits));
                    if (index < args.size()) {
                        out += args[index];
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += c;  // an unknown placeholder stays as written
    }
    return out;
}

void PavoCrash::printLog(LogPriority priority, const std::string& format,
                         const std::vector<std::string>& args) {
    if (format.empty()) return;
    const std::string text = Format(format, args);
    printLogEntry(int32_t(priority), text);
}

void PavoCrash::setUserSceneTag(const std::string& userSceneTag) {
    setUserSceneTagEntry(userSceneTag);
}

void PavoCrash::reportException(const std::string& type, const std::string& msg,
                                const std::string& traceback) {
    reportExceptionEntry(TYPE_SCRIPT_CRASH, type, msg, traceback);
}

void PavoCrash::registerExceptionHandler() {
    std::lock_guard lock(g_registerMutex);
    if (g_logSubscription == 0) {
        // No trace with every message: a report takes the current one itself, and only the
        // messages that are reported pay for it.
        g_logSubscription = engine::Log::Subscribe(
            [](const engine::LogMessage& m) { onLogCallbackHandler(m.text, m.stackTrace, m.kind); });
    }
    // The earlier handler is stored under the lock that OnTerminate takes to read it, so a thread
    // failing at this moment waits for the stored value.
    if (!g_terminateInstalled) {
        g_previousTerminate = std::set_terminate(&OnTerminate);
        g_terminateInstalled = true;
    }
}

// The terminate handler stays installed and marked so: installing it again would record it as its
// own predecessor. With the init flag off it reports nothing and only passes on to the earlier
// handler.
void PavoCrash::Reset() {
    std::lock_guard lock(g_registerMutex);
    if (g_logSubscription != 0) engine::Log::Unsubscribe(g_logSubscription);
    g_logSubscription = 0;
    g_isInitialized = false;
    g_uncaughtAutoReportOnce = false;
    g_autoQuitApplicationAfterReport = false;
}

// The cheap tests come first, as this runs for each message of the log. What passes goes on as
// uncaught with an empty name, so reportLog derives the name and applies the threshold.
void PavoCrash::onLogCallbackHandler(const std::string& condition, const std::string& stackTrace,
                                     engine::LogKind type) {
    if (t_reporting) return;
    if (!g_isInitialized) return;
    if (!condition.empty() && Contains(condition, "[KestrelAgent] <Log>")) return;
    if (g_uncaughtAutoReportOnce) return;
    bool known = false;
    const LogPriority priority = PriorityOf(type, known);
    if (!known) return;
    reportLog(priority, "", condition, stackTrace, true);
}

void PavoCrash::onUnhandledException(std::exception_ptr exception) {
    if (!exception || t_reporting) return;
    try {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            // Only the base type itself: derived exceptions are the program's own to handle.
            if (typeid(e) != typeid(std::exception)) return;
            if (g_isInitialized && !g_uncaughtAutoReportOnce)
                reportExceptionObject(e, engine::CaptureStackFrames(), "", true);
        } catch (...) {
            // Not an exception of the base type at all.
        }
    } catch (...) {
        // The process is ending anyway; a failing report must not end it differently.
#ifndef NDEBUG
        engine::Log::Error("KestrelAgent: Failed to report uncaught exception");
#endif
    }
}

void PavoCrash::reportLog(LogPriority priority, const std::string& name, const std::string& message,
                          std::string stackTrace, bool uncaught) {
    // Priority Log is not reported even on request. The threshold in the next line holds only for
    // automatic reports, so a caller may report a warning by hand.
    if (!g_isInitialized || priority == LogPriority::Log) return;
    if (uncaught && int32_t(priority) < int32_t(kAutoReportLogLevel)) return;

    std::string errorType, errorMessage;
    if (!message.empty()) {
        try {
            if (priority == LogPriority::Exception && Contains(message, "Exception")) {
                std::string type, text;
                if (RE2::PartialMatch(message, ExceptionPattern(), &type, &text)) {
                    errorType = Trim(type);
                    errorMessage = Trim(text);
                }
            } else if (priority == LogPriority::Error && message.starts_with("Unhandled Exception:")) {
                std::string exceptionName, exceptionDetail;
                if (RE2::PartialMatch(message, UnhandledPattern(), &exceptionName, &exceptionDetail)) {
                    const std::string detail = Trim(exceptionDetail);
                    const std::string fullName = Trim(exceptionName);
                    // Only the part after the last dot is kept: "System.IO.IOException" becomes
                    // "IOException".
                    const size_t dot = fullName.rfind('.');
                    errorType = FoundAfterStart(dot) ? fullName.substr(dot + 1) : fullName;
                    // The detail may hold the trace on the same line: "disk full at A.B () at C.D
                    // ()" gives the message "disk full" and a trace with "A.B ()" and "C.D ()" on
                    // lines of their own.
                    const size_t at = detail.find(" at ");
                    if (FoundAfterStart(at)) {
                        errorMessage = detail.substr(0, at);
                        std::string rest = detail.substr(at + 3);
                        ReplaceAll(rest, " at ", "\n");
                        ReplaceAll(rest, "in <filename unknown>:0", "");
                        ReplaceAll(rest, "[0x00000]", "");
                        // The added text makes the trace non-empty, so sendReport takes no capture
                        // of its own. A leading line break does no harm, since CleanStackTrace
                        // drops empty lines.
                        stackTrace = stackTrace + "\n" + Trim(rest);
                    } else {
                        errorMessage = detail;
                    }
                    // A Lua error replaces the message found above. From "main.lua:3: bad stack
                    // traceback: [C]: in f [string]: in g" the message keeps what precedes "stack
                    // traceback:", and each " [" of the rest starts a new trace line.
                    const size_t traceback = detail.find("stack traceback:");
                    if (errorType == "LuaScriptException" && Contains(detail, ".lua") &&
                        FoundAfterStart(traceback)) {
                        errorMessage = detail.substr(0, traceback);
                        // 16 is the length of "stack traceback:".
                        std::string lua = detail.substr(traceback + 16);
                        ReplaceAll(lua, " [", " \n[");
                        stackTrace = stackTrace + "\n" + Trim(lua);
                    }
                }
            }
        } catch (...) {
            // What was found so far is used.
        }
    }
    // Text that fitted neither form is reported whole.
    const std::string reason = errorMessage.empty() ? message : errorMessage;
    std::string reportName = name;
    // The name given by the caller wins, then the type found in the text, then a general one such
    // as "KestrelError". It is not left empty, as sendReport drops reports without a name.
    if (reportName.empty())
        reportName = errorType.empty() ? std::string("Kestrel") + LogPriorityName(priority) : errorType;
    sendReport(uncaught, reportName, reason, std::move(stackTrace));
}

// One line per frame, innermost first as captured. Nothing is left when no frame qualifies, and
// sendReport then writes "Empty".
std::string PavoCrash::FormatFrames(const std::vector<engine::StackFrame>& frames) {
    std::string out;
    bool leading = true;
    for (const auto& frame : frames) {
        if (frame.function.empty()) continue;  // an address alone says nothing to a reader
        // Machinery is skipped only until the first frame of the program: a "std::__invoke"
        // between two game functions stays, while the same name above them goes.
        if (leading && IsMachinery(frame.function)) continue;
        leading = false;
        if (frame.function.starts_with("__libc_start") || frame.function == "_start") continue;
        out += DescribeFunction(frame.function);
        if (!frame.file.empty() && Lower(frame.file) != "unknown")
            out += "(at " + PathForTrace(frame.file) + ":" + std::to_string(frame.line) + ")";
        out += "\n";
    }
    return out;
}

void PavoCrash::reportExceptionObject(const std::exception& e, const std::vector<engine::StackFrame>& frames,
                                      const std::string& message, bool uncaught) {
    if (!g_isInitialized) return;
    // typeid of the reference gives the type actually thrown, so a std::runtime_error is named
    // "runtime_error".
    const std::string name = SimpleName(Demangle(typeid(e).name()));
    std::string reason = e.what();
    if (!message.empty()) reason = reason + "\n***" + message;
    sendReport(uncaught, name, reason, FormatFrames(frames));
}

// Drops empty lines and those matching the filters below, and writes "A:B" as "A.B".
std::string PavoCrash::CleanStackTrace(const std::string& stackTrace) {
    std::string out;
    size_t start = 0;
    while (start <= stackTrace.size()) {
        size_t end = stackTrace.find('\n', start);
        if (end == std::string::npos) end = stackTrace.size();
        const std::string line = Trim(std::string_view(stackTrace).substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        if (line.starts_with("System.Collections.Generic.") || line.starts_with("ShimEnumerator") ||
            line.starts_with("Kestrel") || Contains(line, "..ctor"))
            continue;
        const std::string lower = Lower(line);
        const size_t at = lower.find("(at");
        const size_t assets = lower.find("/assets/");
        // Only the part before "(at" has its colons changed, so the one before the line number
        // survives: "A:B (at /home/x/Assets/s.cpp:12)" becomes "A.B (at /Assets/s.cpp:12)".
        if (FoundAfterStart(at) && FoundAfterStart(assets)) {
            std::string head = line.substr(0, at);
            std::replace(head.begin(), head.end(), ':', '.');
            out += head + "(at " + line.substr(assets);
        } else {
            std::string whole = line;
            std::replace(whole.begin(), whole.end(), ':', '.');
            out += whole;
        }
        out += "\n";
    }
    return out;
}

void PavoCrash::sendReport(bool uncaught, const std::string& name, const std::string& reason,
                           std::string stackTrace) {
    if (name.empty()) return;
    // The report that ends the app is the last one. Threads failing at once all pass the
    // listeners' early test, so the claim to be that report is one atomic step, taken before any
    // of the report's work; the flag is never cleared again for the rest of the run.
    const bool quit = uncaught && g_autoQuitApplicationAfterReport;
    if (quit && g_uncaughtAutoReportOnce.exchange(true)) return;
    const bool outer = !t_reporting;
    t_reporting = true;
    if (stackTrace.empty()) stackTrace = FormatFrames(engine::CaptureStackFrames());
    if (stackTrace.empty()) {
        stackTrace = "Empty";
    } else {
        try {
            stackTrace = CleanStackTrace(stackTrace);
        } catch (...) {
            printLog(LogPriority::Warn, "{0}", {"Error to parse the stack trace"});
        }
    }
    printLog(LogPriority::Error, "ReportException: {0} {1}\n*********\n{2}\n*********",
             {name, reason, stackTrace});
    reportException2Entry(TYPE_SCRIPT_CRASH, name, reason, stackTrace, PavoBool(quit));
    if (outer) t_reporting = false;
}

}  // namespace game
