#pragma once
// The platform a command line asks for: none (headless), or a window; a screenshot run without
// a display draws off screen instead. Also settles what the options leave to the platform.
#include <memory>
#include <string>

#include "engine/app/app_options.h"
#include "engine/app/platform.h"

namespace engine {

struct OpenedPlatform {
    std::unique_ptr<Platform> platform;  // nullptr: headless (the App makes its own)
    bool ok = true;
    std::string error;  // why no window opened, with what to do instead
};

// May end a screenshot run on the frame it captures (when no time or frame limit was given).
OpenedPlatform OpenPlatform(AppOptions& options);

}  // namespace engine
