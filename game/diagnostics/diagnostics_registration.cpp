/*
 * Registers the three preview components under their names, pairing each field's text name with a
 * member pointer. The compiler checks the pointer but not the text, so a renamed member needs its
 * string looked at by hand.
 */
#include "game/diagnostics/diagnostics_registration.h"

#include "engine/core/component_registry.h"
#include "game/diagnostics/runner_preview.h"
#include "game/diagnostics/screen_preview.h"
#include "game/diagnostics/track_preview.h"

namespace game {

void RegisterDiagnosticsComponents(engine::ComponentRegistry& registry) {
    // RunnerPreview reads these only in Start, so later changes have no effect.
    registry.Register<RunnerPreview>("RunnerPreview")
        .Field("skin", &RunnerPreview::skin)
        .Field("stroke", &RunnerPreview::stroke)
        .Field("run", &RunnerPreview::run);
    // Which fields matter depends on mode: tip serves only toast, skin only getskin, and taps and
    // tapEvery only chest.
    registry.Register<ScreenPreview>("ScreenPreview")
        .Field("mode", &ScreenPreview::mode)
        .Field("progress", &ScreenPreview::progress)
        .Field("tip", &ScreenPreview::tip)
        .Field("background", &ScreenPreview::background)
        .Field("level", &ScreenPreview::level)
        .Field("gold", &ScreenPreview::gold)
        .Field("taps", &ScreenPreview::taps)
        .Field("tapEvery", &ScreenPreview::tapEvery)
        .Field("skin", &ScreenPreview::skin);
    registry.Register<TrackPreview>("TrackPreview")
        .Field("level", &TrackPreview::level)
        .Field("flySeconds", &TrackPreview::flySeconds)
        .Field("sideView", &TrackPreview::sideView)
        .Field("raceView", &TrackPreview::raceView)
        .Field("cameraHeight", &TrackPreview::cameraHeight)
        .Field("cameraDistance", &TrackPreview::cameraDistance);
}

}  // namespace game
