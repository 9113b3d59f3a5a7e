/*
 * Fills an Api by asking SDL for every listed entry point by name, giving up at the first missing
 * one, then reads the version string to tell OpenGL ES from desktop OpenGL.
 */
#include "engine/render/gl_api.h"

#include <SDL.h>

namespace engine::gl {

bool Load(Api& api, std::string& missing) {
#define LEGRACE_GL_LOAD(type, name)                                       \
    api.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!api.name) {                                                      \
        missing = "gl" #name;                                             \
        return false;                                                     \
    }
    LEGRACE_GL_FUNCTIONS(LEGRACE_GL_LOAD)
#undef LEGRACE_GL_LOAD
    // The context's own version string says what it is, whatever was asked for.
    const char* version = reinterpret_cast<const char*>(api.GetString(GL_VERSION));
    // Searching backwards from position 0 can match only at the start; a null version string
    // counts as desktop.
    api.es = version && std::string(version).rfind("OpenGL ES", 0) == 0;
    return true;
}

}  // namespace engine::gl
