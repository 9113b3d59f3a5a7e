#pragma once
// The calling thread's stack as frames with names and source places, for reports that want
// more than the log's ready-made text (crash capture formats frames its own way).
#include <string>
#include <vector>

namespace engine {

struct StackFrame {
    std::string function;  // demangled; empty when the symbol is unknown
    std::string file;      // empty when there is no debug information
    int line = 0;
};

// Innermost first; `skip` drops that many frames above the caller's own.
std::vector<StackFrame> CaptureStackFrames(int skip = 0, int maxDepth = 64);

}  // namespace engine
