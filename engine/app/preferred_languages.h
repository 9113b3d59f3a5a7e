#pragma once
// The system's preferred languages (SDL's preferred locales) as lower-case language codes,
// most preferred first, each once; "C" and "POSIX" name no language and are left out.
#include <string>
#include <vector>

namespace engine {

std::vector<std::string> PreferredLanguages();

}  // namespace engine
