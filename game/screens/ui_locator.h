#pragma once
// The harness's view of the screens: where a UI path ("UIMain/n29", "TipBox/n1") lies on the
// screen for scripted taps and strokes, and which panels and windows are shown for the state
// dump.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/app/app.h"
#include "engine/app/input_script.h"

namespace game {

// The path starts with a panel class or a window's content component, then child names. The
// rectangle is in screen pixels from the top left; `reachable` tells whether a touch at its
// middle would reach it now. None when the path names nothing that exists.
std::optional<engine::ScreenRect> LocateUiElement(const std::string& path);

// Makes the app's scripted taps and strokes find UI elements through LocateUiElement.
void InstallUiLocator(engine::App& app);

// Adds "panels" {class: shown} and "windows" {content: shown} for what exists.
void DumpScreenState(nlohmann::json& state);

}  // namespace game
