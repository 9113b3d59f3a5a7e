#include "engine/app/preferred_languages.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

namespace engine {

std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    for (const SDL_Locale* l = locales; l->language; ++l) {
        std::string code = l->language;
        std::transform(code.begin(), code.end(), code.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (code.empty() || code == "c" || code == "posix") continue;
        if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(std::move(code));
    }
    SDL_free(locales);
    return out;
}

}  // namespace engine
