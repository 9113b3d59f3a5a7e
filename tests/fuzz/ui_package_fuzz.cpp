// The UI package loader on any text: read as a package's component file is, then built, with
// a second component it may embed (or itself).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_stage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json parsed = engine::ParseJsonText(text, "Main.json");
    if (parsed.is_discarded() || !parsed.is_object()) return 0;
    engine::World world;
    world.Service<engine::ui::UIStage>();
    std::map<std::string, nlohmann::json> components;
    components["Main"] = std::move(parsed);
    components["Part"] = nlohmann::json::parse(
        R"({"kind": "component", "size": [100, 40], "children": [{"kind": "text", "name": "t", "text": "hi"},
            {"kind": "graph", "name": "g", "shape": "rect", "fill": "#FF0000"}]})");
    engine::ui::UIPackage::AddPackage("Fuzz", std::move(components));
    if (auto made = engine::ui::UIPackage::CreateObject("Fuzz", "Main")) {
        world.Service<engine::ui::UIStage>().Root()->AddChild(made);
        world.Tick(1.0 / 60.0);
        world.Tick(1.0 / 60.0);
    }
    return 0;
}
