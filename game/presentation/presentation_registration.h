#pragma once
// The presentation component types a template may name: "CameraFollow", "BgCtrl" and
// "AudioManager". The
// engine's render components they work with come with engine::RegisterEngineComponents.

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterPresentationComponents(engine::ComponentRegistry& registry);

}  // namespace game
