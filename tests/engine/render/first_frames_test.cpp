// The trace's first-frame lines, on which start-up time is judged: one for the first presented
// frame of every scene and of every mark, in a real window on SDL's offscreen driver.
#include "engine/app/first_frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/app/sdl_platform.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(FirstFramesTest, EachSceneAndEachMarkGetsOneLineAtItsFirstPresentedFrame) {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const fs::path dir = fs::temp_directory_path() / ("legrace-first-frames-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppOptions options;
    options.windowWidth = 64;
    options.windowHeight = 64;
    options.frames = 8;
    options.traceFile = (dir / "trace.jsonl").string();
    options.dataDir = (dir / "data").string();
    std::string error;
    auto platform = SdlPlatform::Create(options, &error);
    ASSERT_NE(platform, nullptr) << error;
    const double before = SecondsSinceProgramStart();
    {
        App app(options, std::move(platform));
        World& world = app.GetWorld();
        const auto scene = nlohmann::json::parse(R"([{"name": "Thing"}])");
        world.Resources().AddTemplate("One", scene);
        world.Resources().AddTemplate("Two", scene);
        // Frame 3 asks for "Two", which is swapped in at the end of frame 4 and shown from frame 5;
        // frame 6 names two moments and frame 7 one of them again.
        ScopedFrameHook hook(world, FrameStep::Flow, 0, "test", [&] {
            const long frame = world.Time().FrameCount();
            if (frame == 3) world.LoadSceneAsync("Two");
            if (frame == 6) {
                world.Service<FirstFrameMarks>().Mark("home");
                world.Service<FirstFrameMarks>().Mark("shop");
            }
            if (frame == 7) world.Service<FirstFrameMarks>().Mark("home");
        });
        ASSERT_EQ(app.Run("One"), 0);
    }
    const double after = SecondsSinceProgramStart();

    std::vector<nlohmann::json> lines;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["type"] == "first-frame") lines.push_back(j);
    }
    fs::remove_all(dir);
    const struct {
        const char* what;
        int frame;
    } expected[] = {{"scene One", 1}, {"scene Two", 5}, {"home", 6}, {"shop", 6}, {"home", 7}};
    ASSERT_EQ(lines.size(), std::size(expected));
    double previous = before;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["what"], expected[i].what);
        EXPECT_EQ(lines[i]["frame"], expected[i].frame);
        const double since = lines[i]["sinceStart"].get<double>();
        EXPECT_GE(since, previous);
        EXPECT_LE(since, after);
        previous = since;
    }
}

}  // namespace
}  // namespace engine
