// The harness's input script on any text: parsed, then played to its end against a host that
// answers every lookup, with the events it may wait for sent along the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/input_script.h"
#include "engine/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::ScriptHost host;
    host.pointerDown = host.pointerMove = host.pointerUp = [](engine::Vec2) {};
    host.key = [](const std::string&, bool) {};
    host.app = [](const std::string&) {};
    host.locateUi = [](const std::string& path) -> std::optional<engine::ScreenRect> {
        if (path.size() % 2) return std::nullopt;
        return engine::ScreenRect{engine::Vec2(10.f, 20.f), engine::Vec2(100.f, 50.f), path.size() % 3 != 0};
    };
    host.eventNumber = [](const std::string& name) -> std::optional<int> {
        if (name.empty() || name.size() > 20) return std::nullopt;
        return int(name.size());
    };
    engine::InputScript script(engine::ParseInputScript(text), std::move(host));
    // Bounded whatever the script's times say: 2000 frames of 1/60 s, with an event each frame.
    for (int frame = 0; frame < 2000 && !script.Finished(); ++frame) {
        const double now = frame / 60.0;
        script.OnEvent(frame % 24, now);
        script.Update(now);
    }
    return 0;
}
