#pragma once
// Runs a shell command line that starts the game binary and collects what it printed: its exit
// code, its standard output, and the lines of that output that are JSON objects (the trace).
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace legrace::testing {

struct RunResult {
    int exitCode = -1;  // -1 when the command could not start or did not exit normally
    std::string out;
    std::vector<nlohmann::json> trace;
};

inline RunResult RunCommand(const std::string& command) {
    RunResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.is_object()) run.trace.push_back(j);
    }
    return run;
}

}  // namespace legrace::testing
