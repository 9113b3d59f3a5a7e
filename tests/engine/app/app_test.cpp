// The main loop, headless, driven the way the harness drives it.
#include "engine/app/app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/data_folder.h"
#include "engine/core/resources.h"
#include "engine/flow/event_bus.h"
#include "engine/flow/timers.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::Probe;

// Gives each test a folder named after it and a log recorder. A test builds its App from Options,
// calls Prepare, then either lets Run do everything or calls Start and RunFrame itself to step in
// between frames.
class AppTest : public ::testing::Test {
  protected:
    AppTest() {
        dir = fs::temp_directory_path() /
              ("legrace-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The journal is shared between tests, so it is emptied on both sides of each one.
        testing::Journal().clear();
    }
    ~AppTest() override {
        fs::remove_all(dir);
        testing::Journal().clear();
    }

    // A frame of 0.1 s turns the times in the tests into frame counts: 0.8 s is eight frames.
    // Tests add their own limits and files to this base.
    AppOptions Options() {
        AppOptions o;
        o.headless = true;
        o.frameDt = 0.1;
        o.dataDir = (dir / "data").string();
        return o;
    }
    // A start scene of one object with a probe.
    static void Prepare(App& app) {
        // Has to run before the scene is started, because the Boot template names the Probe type
        // and is only built then.
        testing::RegisterTestComponents(app.GetWorld().Registry());
        app.GetWorld().Resources().AddTemplate(
            "Boot", nlohmann::json::parse(
                        R"([{"name": "Boot", "components": [{"type": "Probe", "label": "boot"}]}])"));
        // The first function gives the names for the trace, the second the numbers for script
        // anchors such as @Ping. Only 5 has a name; other numbers appear as digits, and other
        // names are unknown.
        app.SetEventNames([](int32_t id) { return id == 5 ? std::string("Ping") : std::to_string(id); },
                          [](const std::string& name) -> std::optional<int32_t> {
                              if (name == "Ping") return 5;
                              return std::nullopt;
                          });
    }
    // Valid only once the scene has been built; before that there is no /Boot to find.
    static Probe* BootProbe(App& app) { return app.GetWorld().Find("/Boot")->GetComponent<Probe>(); }
    // The stream is closed by the end of the statement, so the app can read the whole file from
    // the returned path.
    std::string WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    std::vector<nlohmann::json> ReadLines(const std::string& name) {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir / name);
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    fs::path dir;
    // Records for the whole test, across all the apps it builds.
    testing::LogRecorder log;
};

TEST_F(AppTest, RunsFixedFramesUntilTheFrameOrTimeLimit) {
    // Seven frames alone, then 1.0 s at 0.1 s a frame for ten. With both limits the nearer one
    // wins: 0.5 s is reached after five frames, long before twenty.
    for (const auto& [frames, seconds, expected] :
         {std::tuple<std::optional<long>, std::optional<double>, long>{7, std::nullopt, 7},
          {std::nullopt, 1.0, 10},
          {20, 0.5, 5}}) {
        AppOptions o = Options();
        o.frames = frames;
        o.seconds = seconds;
        App app(o);
        Prepare(app);
        EXPECT_EQ(app.Run("Boot"), 0);
        EXPECT_EQ(app.GetWorld().Time().FrameCount(), expected);
        // Adding 0.1 again and again drifts a little, so the time is compared with a tolerance.
        EXPECT_NEAR(app.GetWorld().Time().RealtimeSinceStartup(), 0.1 * double(expected), 1e-9);
        EXPECT_EQ(BootProbe(app)->updates, expected);
        EXPECT_FALSE(BootProbe(app)->quit);  // a limit is not a quit
        EXPECT_EQ(app.GetWorld().Data().Path(), dir / "data");
        // No window size was given, so the headless screen is 1920 high and not the 960 of the
        // default window.
        EXPECT_EQ(app.GetWorld().Input().ScreenHeight(), 1920);
    }
}

TEST_F(AppTest, ScriptedAppEventsReachComponentsAndQuitEndsTheRun) {
    AppOptions o = Options();
    o.frames = 100;
    o.inputFile = WriteFile("input.txt",
                            "0.2 app pause\n"
                            "0.3 app resume\n"
                            "0.4 app focus-lost\n"
                            "0.42 app low-memory\n"
                            "0.45 key down A\n"
                            "@Ping+0.2 app quit\n");
    testing::LogRecorder log;
    App app(o);
    Prepare(app);
    bool keySeen = false;
    ASSERT_TRUE(app.Start("Boot"));
    Probe* boot = BootProbe(app);
    boot->onUpdate = [&](Probe& self) {
        keySeen = keySeen || self.GetWorld().Input().KeyDown(Key::A);
        if (self.updates == 8) self.GetWorld().Service<EventBus>().Send(5);
    };
    while (!app.QuitRequested() && app.GetWorld().Time().FrameCount() < 100)
        app.RunFrame();
    EXPECT_EQ(boot->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(boot->focuses, (std::vector<bool>{false}));
    EXPECT_TRUE(keySeen);
    EXPECT_TRUE(log.Contains(LogKind::Log, "low memory: freed 0 KiB")) << "a headless run holds no picture";
    EXPECT_TRUE(boot->quit);
    // Ping goes out in frame 8, which ends at 0.8 s; the quit comes 0.2 s later.
    EXPECT_EQ(app.GetWorld().Time().FrameCount(), 10);
}

TEST_F(AppTest, ScriptPixelsCountFromTheTopLeftAndTheEngineFromTheBottomLeft) {
    AppOptions o = Options();
    o.windowSizeGiven = true;
    o.windowWidth = 540;
    o.windowHeight = 960;
    o.inputFile = WriteFile("input.txt",
                            "0 pointer down 100 60\n"
                            "0.1 pointer up 100 60\n"
                            "0.3 tap UIMain/n29\n");
    App app(o);
    Prepare(app);
    // The element is given from the top left: its middle is at 250, 420, which the engine sees as
    // 250, 540 on a screen 960 high. In the same way the script's y of 60 becomes 900.
    app.SetUiLocator([](const std::string& path) -> std::optional<ScreenRect> {
        if (path == "UIMain/n29") return ScreenRect{{200, 400}, {100, 40}, true};
        return std::nullopt;
    });
    ASSERT_TRUE(app.Start("Boot"));
    const Input& input = app.GetWorld().Input();
    std::vector<std::string> frames;
    // Frames begin at 0, 0.1, 0.2 s and so on, so the tap at 0.3 presses in the fourth frame and
    // releases in the fifth. The position stays after a release.
    for (int i = 0; i < 6; ++i) {
        app.RunFrame();
        const Vec2 p = input.PointerPosition();
        frames.push_back(std::string(input.PointerDown() ? "down"
                                     : input.PointerUp() ? "up"
                                                         : "-") +
                         " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    EXPECT_THAT(frames, ::testing::ElementsAre("down 100,900", "up 100,900", "- 100,900", "down 250,540",
                                               "up 250,540", "- 250,540"));
}

TEST_F(AppTest, WritesTheTraceAndTheStateDump) {
    AppOptions o = Options();
    o.frames = 3;
    o.traceFile = (dir / "trace.jsonl").string();
    o.dumpStateFile = (dir / "state.json").string();
    {
        // The block destroys the app before its files are read, so the trace and the dump are
        // complete.
        App app(o);
        Prepare(app);
        app.SetStateDump([](nlohmann::json& state) { state["level"] = 7; });
        // At half speed a frame adds 0.05 s of game time, so the timer of 0.15 s fires in frame 3.
        // Counted in real time it would fire in frame 2.
        app.GetWorld().Time().SetTimeScale(0.5f);
        app.GetWorld().Service<Timers>().After(0.15, [&] {
            app.GetWorld().Service<EventBus>().SendArgs(5, int32_t(1));
            Log::Warning("from a timer");
        });
        EXPECT_EQ(app.Run("Boot"), 0);
    }
    const auto trace = ReadLines("trace.jsonl");
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0]["type"], "event");
    EXPECT_EQ(trace[0]["name"], "Ping");
    EXPECT_EQ(trace[0]["frame"], 3);
    EXPECT_EQ(trace[0]["args"], nlohmann::json::parse("[1]"));
    EXPECT_EQ(trace[1]["msg"], "from a timer");
    const auto state = ReadLines("state.json");
    ASSERT_EQ(state.size(), 1u);
    // The app adds the time scale itself, next to what the callback wrote, and puts the dump on a
    // single line.
    EXPECT_EQ(state[0], nlohmann::json::parse(R"({"level": 7, "timeScale": 0.5})"));
}

// The same kinds of failure show as false from Start and as exit code 1 from Run.
TEST_F(AppTest, StartFailsOnAMissingSceneScriptOrTraceFolder) {
    {
        App app(Options());
        Prepare(app);
        EXPECT_FALSE(app.Start("Nowhere"));
    }
    {
        AppOptions o = Options();
        o.inputFile = (dir / "missing.txt").string();
        App app(o);
        Prepare(app);
        EXPECT_EQ(app.Run("Boot"), 1);
    }
    {
        AppOptions o = Options();
        // The folder in this path doesn't exist, and the app has to refuse it rather than create
        // it.
        o.traceFile = (dir / "no-such-folder" / "trace.jsonl").string();
        App app(o);
        Prepare(app);
        EXPECT_FALSE(app.Start("Boot"));
    }
    {
        AppOptions o = Options();
        o.scene = "Boot";  // --scene wins over the start-up scene
        o.frames = 1;
        App app(o);
        Prepare(app);
        EXPECT_EQ(app.Run("Nowhere"), 0);
    }
    EXPECT_TRUE(log.Contains(LogKind::Error, "cannot read the input script"));
    EXPECT_TRUE(log.Contains(LogKind::Error, "cannot open the trace file"));
}

TEST_F(AppTest, AStartSceneThatBuildsNoObjectsFailsAndSaysWhich) {
    // Four ways to end up with nothing: an empty list, an object with an empty list, a single
    // prefab without a list, and a list whose entries both fail, one for its unknown template and
    // one for being a number.
    const std::pair<const char*, nlohmann::json> scenes[] = {
        {"Empty", nlohmann::json::array()},
        {"Hollow", nlohmann::json::parse(R"({"objects": []})")},
        {"APrefab", nlohmann::json::parse(R"({"name": "Prop"})")},
        {"AllBroken", nlohmann::json::parse(R"([{"template": "Nowhere"}, 7])")},
    };
    for (const auto& [name, data] : scenes) {
        SCOPED_TRACE(name);
        AppOptions o = Options();
        // Ends the run after three frames should a scene start after all, so the test can't hang.
        o.frames = 3;
        App app(o);
        Prepare(app);
        app.GetWorld().Resources().AddTemplate(name, data);
        EXPECT_EQ(app.Run(name), 1);
        // The failure comes before the first frame.
        EXPECT_EQ(app.GetWorld().Time().FrameCount(), 0);
        EXPECT_TRUE(log.Contains(LogKind::Error, "the start scene " + std::string(name) + " has no objects"));
    }
}

}  // namespace
}  // namespace engine
