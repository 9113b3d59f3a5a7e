// The crash-message parser on any text: a log message and its stack trace (split at the first
// NUL byte) become a report, with no native library to send it to; cleaning a trace and
// formatting a message never fail either.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/services/pavo_crash.h"
#include "game/services/pavo_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::Log::SetEchoToStderr(false);
        game::PavoUtils::SetLibrarySearchPath({"/nonexistent-folder-for-fuzzing"});
        return true;
    }();
    (void)ready;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string message = input.substr(0, nul);
    const std::string trace = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    game::PavoCrash::CleanStackTrace(trace);
    game::PavoCrash::Format(message, {"a", trace.substr(0, 16)});
    // Started afresh for each input: a report of an uncaught error stops every later one.
    game::PavoCrash::Reset();
    game::PavoCrash::init();
    game::PavoCrash::reportLog(game::LogPriority::Error, "", message, trace, false);
    game::PavoCrash::reportLog(game::LogPriority::Exception, "Fuzz", message, trace, false);
    game::PavoCrash::onLogCallbackHandler(message, trace, engine::LogKind::Exception);
    game::PavoCrash::Reset();
    return 0;
}
