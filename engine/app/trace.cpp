#include "engine/app/trace.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Trace::Trace(const std::string& path, World& world, EventNamer namer)
    : world_(world), namer_(std::move(namer)) {
    if (path == "-") {
        out_ = stdout;
    } else {
        out_ = std::fopen(path.c_str(), "w");
        ownsFile_ = out_ != nullptr;
    }
    if (!out_) return;
    logSubscription_ = Log::Subscribe([this](const LogMessage& m) {
        Write(nlohmann::ordered_json{{"frame", world_.Time().FrameCount()},
                                     {"t", world_.Time().RealtimeSinceStartup()},
                                     {"type", "log"},
                                     {"kind", std::string(LogKindName(m.kind))},
                                     {"msg", m.text}});
    });
}

Trace::~Trace() {
    if (logSubscription_) Log::Unsubscribe(logSubscription_);
    if (out_) std::fflush(out_);
    if (ownsFile_) std::fclose(out_);
}

void Trace::OnEvent(int32_t id, const EventArgs& args) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& a : args.Items())
        list.push_back(DescribeArg(a));
    Write(nlohmann::ordered_json{{"frame", world_.Time().FrameCount()},
                                 {"t", world_.Time().RealtimeSinceStartup()},
                                 {"type", "event"},
                                 {"id", id},
                                 {"name", namer_ ? namer_(id) : std::to_string(id)},
                                 {"args", std::move(list)}});
}

void Trace::OnFirstFrame(const std::string& what, double sinceStart) {
    Write(nlohmann::ordered_json{{"frame", world_.Time().FrameCount()},
                                 {"t", world_.Time().RealtimeSinceStartup()},
                                 {"type", "first-frame"},
                                 {"what", what},
                                 {"sinceStart", sinceStart}});
}

void Trace::Write(nlohmann::ordered_json line) {
    if (!out_) return;
    // Replace invalid UTF-8 rather than throw from inside a log listener.
    // One stdio call per line: stdio locks per call, so lines logged from other threads never
    // interleave.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fputs(text.c_str(), out_);
    // Readers follow the trace while the game runs (a test driving the window from outside), so
    // a line is out as soon as it is written, to a file as to a pipe.
    std::fflush(out_);
}

}  // namespace engine
