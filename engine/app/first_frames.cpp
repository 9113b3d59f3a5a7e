#include "engine/app/first_frames.h"

#include <chrono>

namespace engine {
namespace {

// Set up with the program's other statics, before main runs.
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();

}  // namespace

double SecondsSinceProgramStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_programStart).count();
}

}  // namespace engine
