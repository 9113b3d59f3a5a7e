#pragma once
// `legrace --help`: the options, then what they refer to on this machine: the scenes there are to
// start in, the input script's verbs and where the progress is kept.
#include <string>

#include "engine/app/app_options.h"

namespace legrace {

// `options` as parsed and named by the game; `assetsDir` is the built-in resource root.
std::string HelpText(const engine::AppOptions& options, const std::string& assetsDir);

}  // namespace legrace
