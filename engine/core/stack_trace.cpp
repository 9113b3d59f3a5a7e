/*
 * Captures the calling thread's stack with Boost.Stacktrace and copies each frame's name, source
 * file and line into plain structs, so callers need no Boost types.
 */
#include "engine/core/stack_trace.h"

#include <boost/stacktrace.hpp>

namespace engine {

std::vector<StackFrame> CaptureStackFrames(int skip, int maxDepth) {
    std::vector<StackFrame> frames;
    // Zero or negative depth gives an empty list.
    if (maxDepth <= 0) return frames;
    // +1: this function's own frame.
    const boost::stacktrace::stacktrace trace(std::size_t(skip < 0 ? 0 : skip) + 1, std::size_t(maxDepth));
    frames.reserve(trace.size());
    for (const auto& frame : trace) {
        StackFrame f;
        f.function = frame.name();
        f.file = frame.source_file();
        f.line = int(frame.source_line());
        frames.push_back(std::move(f));
    }
    return frames;
}

}  // namespace engine
