// The template and scene loader on any text: parsed as a resource file is, then instantiated,
// cloned and loaded as a scene, with another template it may embed (or itself).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace {

enum class Mode { Walk, Run };

// Fields of every kind a template may set.
struct Tunables : engine::Component {
    int count = 1;
    float speed = 2.f;
    bool flag = false;
    std::string label = "x";
    engine::Vec3 offset{0.f};
    std::vector<float> steps;
    std::vector<std::string> names;
    Mode mode = Mode::Walk;
    uint8_t small = 3;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::SetEchoToStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json parsed = engine::ParseJsonText(text, "Fuzz.json");
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return 0;

    engine::World world;
    world.Registry()
        .Register<Tunables>("Tunables")
        .Field("count", &Tunables::count)
        .Field("speed", &Tunables::speed)
        .Field("flag", &Tunables::flag)
        .Field("label", &Tunables::label)
        .Field("offset", &Tunables::offset)
        .Field("steps", &Tunables::steps)
        .Field("names", &Tunables::names)
        .Field("mode", &Tunables::mode)
        .Field("small", &Tunables::small);
    world.Resources().AddTemplate(
        "Part", nlohmann::json::parse(R"({"name": "Part", "components": [{"type": "Tunables", "count": 4}],
                                          "children": [{"name": "Tip", "transform": {"position": [0, 1, 0]}}]})"));
    world.Resources().AddTemplate("Fuzz", std::move(parsed));
    if (engine::SceneObject* made = world.Instantiate("Fuzz")) {
        engine::SceneObject* copy = world.Clone(*made);
        for (size_t i = 0; i < made->ChildCount() && i < 4; ++i)
            world.Clone(*made->Child(i), copy);
        world.Destroy(made);
    }
    world.LoadScene("Fuzz");
    for (engine::SceneObject* root : world.RootObjects())
        world.Clone(*root);
    world.Tick(0.02);
    return 0;
}
