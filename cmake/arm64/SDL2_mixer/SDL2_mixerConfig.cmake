# SDL2_mixer for the arm64 cross build: the header of the amd64 development package (the same
# file for every architecture) and the arm64 runtime library, which is all Debian lets stand
# beside the amd64 development package.
set(SDL2_mixer_FOUND TRUE)
set(_legrace_mixer_header /usr/include/SDL2/SDL_mixer.h)
find_library(_legrace_mixer_library NAMES SDL2_mixer-2.0.so.0 libSDL2_mixer-2.0.so.0
  PATHS /usr/lib/aarch64-linux-gnu NO_DEFAULT_PATH)
if(NOT EXISTS ${_legrace_mixer_header} OR NOT _legrace_mixer_library)
  set(SDL2_mixer_FOUND FALSE)
  set(SDL2_mixer_NOT_FOUND_MESSAGE
    "needs ${_legrace_mixer_header} (libsdl2-mixer-dev) and the arm64 libSDL2_mixer-2.0.so.0 "
    "(libsdl2-mixer-2.0-0:arm64): run scripts/install-deps-arm64.sh")
  return()
endif()
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer SHARED IMPORTED)
  set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES
    IMPORTED_LOCATION ${_legrace_mixer_library}
    IMPORTED_SONAME libSDL2_mixer-2.0.so.0
    INTERFACE_INCLUDE_DIRECTORIES /usr/include/SDL2)
endif()
