#pragma once
// The command line of the game binary: how tests, benchmarks and players start the loop.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AppOptions {
    bool headless = false;
    double frameDt = 1.0 / 60.0;
    // Given on the command line: a window then runs fixed frames too, so that a script and a
    // screenshot meet the same frames on a slow software renderer (or an emulated machine).
    bool frameDtGiven = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string inputFile;
    std::string traceFile;  // "-" for stdout
    std::string dumpStateFile;
    std::string dataDir;
    std::string assetsDir;
    std::optional<uint32_t> seed;
    std::optional<int> level;  // handed to the game as a testing aid
    // Handed to the game as a testing aid: a stand-in phone host reporting these safe-area
    // insets (screen pixels: left, top, right, bottom), as a notch or rounded corners make.
    std::optional<std::array<float, 4>> safeInsets;
    int windowWidth = 540;
    int windowHeight = 960;
    bool windowSizeGiven = false;
    std::string screenshotFile;
    double screenshotAt = 0;
    bool bot = false;
    std::string botPlan;  // a word for the game's bot (how it plays); implies bot
    std::string scene;
    std::string language;  // "zh" or "en" from --lang; empty: the system's preference
    bool showHelp = false;
    bool verbose = false;  // the console shows diagnostics too, not only what a player needs
    // Named by the game, not the command line: the window's title and the folder of its saved
    // data under the platform's per-user data folder.
    std::string windowTitle = "engine";
    std::string dataFolderName = "engine-app";
};

struct ParsedOptions {
    AppOptions options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions ParseCommandLine(const std::vector<std::string>& args);
const char* CommandLineHelp();

}  // namespace engine
