#pragma once
// Which thread is the engine's main thread: the one that made the first world. Worker threads
// (the native service library's, a platform's) use it to know when they must hand work over.
#include <thread>

namespace engine {

class MainThread {
  public:
    // Records the calling thread unless one is recorded already.
    static void Adopt();
    static bool IsKnown();
    // False on every thread while none is known.
    static bool IsCurrent();
};

}  // namespace engine
