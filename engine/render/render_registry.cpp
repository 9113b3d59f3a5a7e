#include "engine/render/render_registry.h"

#include <memory>
#include <unordered_map>

namespace engine {

RenderRegistry& RenderRegistry::Of(const World& world) {
    // Entries outlive their worlds harmlessly: a world disables every component as it dies,
    // which empties its lists, so a later world at the same address starts clean.
    static std::unordered_map<const World*, std::unique_ptr<RenderRegistry>> registries;
    auto& slot = registries[&world];
    if (!slot) slot = std::make_unique<RenderRegistry>();
    return *slot;
}

}  // namespace engine
