#pragma once
// The languages the user prefers, as the system reports them, most preferred first: lower-case
// language codes ("zh", "en"), without the region. The app fills it at start; empty when the
// system names none (a "C" locale). `chosen` is a language forced from outside (the command
// line), empty when none was.
#include <string>
#include <vector>

#include "engine/core/world_service.h"

namespace engine {

struct SystemLocale final : WorldService {
    std::vector<std::string> languages;
    std::string chosen;
};

}  // namespace engine
