#pragma once
// Wires the game into an engine app: its component types, its event names for the trace and
// the input script, its part of the state dump, and the harness's testing aids.
#include "engine/app/app.h"
#include "engine/core/component_registry.h"

namespace game {

inline constexpr const char* kStartScene = "Init";

void RegisterGameComponents(engine::ComponentRegistry& registry);
void InstallGame(engine::App& app);

}  // namespace game
