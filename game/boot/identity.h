#pragma once
// What the platform shows and stores under the game's name.
#include "engine/app/app_options.h"

namespace game {

inline constexpr const char* kWindowTitle = "Leg Race";
inline constexpr const char* kDataFolderName = "LegRace";
// The UI's font families, all drawn with the one CJK face.
inline constexpr const char* kFontFamilies[] = {"PangMenZhengDao", "黑体"};

// Before the window opens: it takes its title from the options.
inline void NameTheApp(engine::AppOptions& options) {
    options.windowTitle = kWindowTitle;
    options.dataFolderName = kDataFolderName;
}

}  // namespace game
