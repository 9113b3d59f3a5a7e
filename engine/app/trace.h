#pragma once
// The harness trace: one JSON object per line for every event send and every log message, and,
// when frames are presented, for the first presented frame of each scene and of each named mark.
#include <cstdio>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/flow/event_args.h"

namespace engine {

class World;

class Trace {
  public:
    using EventNamer = std::function<std::string(int32_t)>;

    // path "-" writes to stdout. Check Ok() after construction.
    Trace(const std::string& path, World& world, EventNamer namer);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool Ok() const { return out_ != nullptr; }
    void OnEvent(int32_t id, const EventArgs& args);
    // `what` ("scene GameMain", "home") was first presented `sinceStart` seconds after the
    // program started.
    void OnFirstFrame(const std::string& what, double sinceStart);

  private:
    void Write(nlohmann::ordered_json line);

    World& world_;
    EventNamer namer_;
    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
    int logSubscription_ = 0;
};

}  // namespace engine
