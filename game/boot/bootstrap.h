#pragma once
// Wires the game into an engine app: its component types and layers, its event names for the
// trace and the input script, its part of the state dump, and the harness's testing aids.
#include "engine/app/app.h"

namespace game {

inline constexpr const char* kStartScene = "Init";

void InstallGame(engine::App& app);

}  // namespace game
