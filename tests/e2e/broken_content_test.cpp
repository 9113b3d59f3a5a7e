// The real binary on small resource roots written by each test: a content mistake or a bad
// option must end the run with a message that names it, never hang, crash or pass in silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/support/asset_copy.h"
#include "tests/e2e/support/legrace_run.h"

namespace {

namespace fs = std::filesystem;

// With `timeout` and a shell in between, a binary that died of a signal exits 128 + the signal.
struct RunResult : legrace::testing::RunResult {
    // RunCommand reads standard output only, so the error stream travels through a file and is put
    // here afterwards. Keeping it apart lets a test ask for a message on stderr and not find it in
    // the trace by chance.
    std::string err;
};

class BrokenContentTest : public ::testing::Test {
  protected:
    // The folder is named after the running test, so different tests don't share files. It is
    // cleared first because a test process that was killed never reached the destructor and may
    // have left old resources behind.
    BrokenContentTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("legrace-e2e-content-" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        fs::create_directories(dir_ / "assets");
    }
    ~BrokenContentTest() override { fs::remove_all(dir_); }

    // A resource under the test's own root, e.g. "scenes/Arena.json".
    void Write(const std::string& relative, const std::string& text) {
        const fs::path p = dir_ / "assets" / relative;
        // An ofstream doesn't create folders: without this the open would fail quietly and the
        // test would run without its resource.
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    // The game's own assets, each file replaceable by the test.
    void UseRealAssets() { legrace::testing::LinkAssets(LEGRACE_ASSETS_DIR, dir_ / "assets"); }
    // A real asset changed by `edit`.
    void EditAsset(const std::string& relative, const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json j =
            nlohmann::json::parse(legrace::testing::ReadWhole(fs::path(LEGRACE_ASSETS_DIR) / relative));
        edit(j);
        legrace::testing::ReplaceAsset(dir_ / "assets", relative, j.dump(1));
    }

    RunResult Legrace(const std::string& args) {
        // The faults looked for here include hangs that ignore SIGTERM; a stuck run is killed
        // and fails the test instead of stalling the suite.
        const fs::path err = dir_ / "stderr.txt";
        // A run that is still going after 60 seconds ends as 128 + 9 = 137, which matches none of
        // the codes the tests expect (0, 1 or 2). The trace goes to standard output, where
        // RunCommand picks out its JSON lines. The paths are quoted, but args is not, so the shell
        // splits it into separate options.
        const std::string command = "timeout -s KILL 60 " + std::string(LEGRACE_BINARY) +
                                    " --headless --data-dir '" + (dir_ / "data").string() + "' --assets '" +
                                    (dir_ / "assets").string() + "' --trace - " + args + " 2>'" +
                                    err.string() + "'";
        // The first initializer fills the base struct and the empty braces fill err. RunCommand
        // returns only after pclose has waited for the command, so stderr.txt is complete when it
        // is read next.
        RunResult run{legrace::testing::RunCommand(command), {}};
        std::ifstream in(err);
        run.err.assign(std::istreambuf_iterator<char>(in), {});
        return run;
    }

    // Counts the matches instead of stopping at the first, so that a test can demand exactly one
    // and also fail when the same complaint is repeated.
    static int Logged(const RunResult& run, const std::string& kind, const std::string& text) {
        int n = 0;
        for (const auto& j : run.trace)
            n += j.value("type", "") == "log" && j.value("kind", "") == kind &&
                 j.value("msg", "").find(text) != std::string::npos;
        return n;
    }
    static std::string Dump(const RunResult& run) {
        std::string s = "exit " + std::to_string(run.exitCode) + "\n";
        for (const auto& j : run.trace)
            s += j.dump() + "\n";
        return s + run.err;
    }

    fs::path dir_;
};

TEST_F(BrokenContentTest, ATemplateThatEmbedsItselfTwiceIsRefusedAndTheSceneStarts) {
    Write("prefabs/Bomb.json",
          R"({"name": "Bomb", "children": [{"template": "Bomb"}, {"template": "Bomb"}]})");
    Write("scenes/Arena.json", R"([{"name": "Floor"}, {"template": "Bomb"}])");
    const RunResult run = Legrace("--scene Arena --frames 3");
    EXPECT_EQ(run.exitCode, 0) << Dump(run);
    EXPECT_EQ(Logged(run, "error", "templates nest too deeply in Bomb (in Arena)"), 1) << Dump(run);
}

// The template exists and loads under the right name but carries no components. Over five frames
// the error must appear once, so a message logged on every frame would fail here.
TEST_F(BrokenContentTest, ARunnerPreviewWithoutItsRunnerComponentSaysSoAndRuns) {
    Write("prefabs/PlayerView.json", R"({"name": "PlayerView"})");
    Write("scenes/Preview.json",
          R"([{"name": "Stage", "components": [{"type": "RunnerPreview", "run": true}]}])");
    const RunResult run = Legrace("--scene Preview --frames 5");
    EXPECT_EQ(run.exitCode, 0) << Dump(run);
    EXPECT_EQ(Logged(run, "error", "RunnerPreview: template PlayerView has no PlayerView component"), 1)
        << Dump(run);
}

TEST_F(BrokenContentTest, AFrameTimeOutsideAMillisecondToASecondIsRefusedWithTheHelp) {
    Write("scenes/Still.json", R"([{"name": "Floor"}])");
    // 1e-320 is a subnormal double, positive but almost zero, so a check for zero or below would
    // let it through. 0.0009 lies just under the lower bound and 2 above the upper one.
    for (const char* dt : {"1e-320", "1e-9", "0.0009", "2"}) {
        SCOPED_TRACE(dt);
        const RunResult run = Legrace("--scene Still --seconds 1 --frame-dt " + std::string(dt));
        EXPECT_EQ(run.exitCode, 2) << Dump(run);
        EXPECT_NE(run.err.find("--frame-dt needs seconds from 0.001 to 1"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: legrace"), std::string::npos) << run.err;
    }
    // Both ends of the range are accepted. One second takes about 1000 steps at the first value
    // and a single step at the second.
    for (const char* dt : {"0.001", "1"}) {
        SCOPED_TRACE(dt);
        EXPECT_EQ(Legrace("--scene Still --seconds 1 --frame-dt " + std::string(dt)).exitCode, 0);
    }
}

TEST_F(BrokenContentTest, AStartSceneWithNoObjectsEndsTheRunWithAnError) {
    Write("scenes/Empty.json", "[]");
    Write("prefabs/Prop.json", R"({"name": "Prop"})");
    // Empty is a scene file with an empty list, while Prop exists only under prefabs. Both must
    // end with the same error, and with code 1, not the 2 of a refused option.
    for (const char* scene : {"Empty", "Prop"}) {
        SCOPED_TRACE(scene);
        const RunResult run = Legrace("--scene " + std::string(scene) + " --frames 3");
        EXPECT_EQ(run.exitCode, 1) << Dump(run);
        EXPECT_EQ(Logged(run, "error", "the start scene " + std::string(scene) + " has no objects"), 1)
            << Dump(run);
    }
}

TEST_F(BrokenContentTest, BrokenNameListsAreNamedInTheTrace) {
    Write("scenes/Names.json", R"([{"name": "Mgr", "components": [{"type": "GameMgr"}]}])");
    // This text breaks off in the middle and is not JSON at all. NameB below parses, but its
    // entries have only the key nameA. The two mistakes need different messages, and neither may
    // stop the run.
    Write("config/NameA.json", "{\"Names\": [{\"nameA\": ");
    Write("config/NameB.json", R"({"Names": [{"nameA": "x"}]})");
    const RunResult run = Legrace("--scene Names --frames 2");
    EXPECT_EQ(run.exitCode, 0) << Dump(run);
    EXPECT_EQ(Logged(run, "error", "NameA is not a name list"), 1) << Dump(run);
    EXPECT_EQ(Logged(run, "error", "NameB has no \"nameB\" names"), 1) << Dump(run);
}

// Children of a node without the one of this name (recursively).
void DropNamed(nlohmann::json& node, const std::string& name) {
    if (!node.contains("children")) return;
    auto& children = node["children"];
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i].value("name", "") == name)
            children.erase(i);
        else
            DropNamed(children[i], name);
    }
}

TEST_F(BrokenContentTest, ARunnerTemplateThatCannotMakeARunnerEndsTheRunWithAnError) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
    };
    const Case cases[] = {
        {"no RightPoint", [](nlohmann::json& j) { DropNamed(j, "RightPoint"); }},
        {"no LeftPoint", [](nlohmann::json& j) { DropNamed(j, "LeftPoint"); }},
        {"no PlayerView component",
         [](nlohmann::json& j) {
             auto& list = j["components"];
             for (size_t i = list.size(); i-- > 0;)
                 if (list[i]["type"] == "PlayerView") list.erase(i);
         }},
        {"embeds itself",
         [](nlohmann::json& j) {
             j["children"].push_back({{"template", "PlayerView"}});
         }},
    };
    UseRealAssets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditAsset("prefabs/runner/PlayerView.json", c.edit);
        // The bot plays: with a runner half made, setting the computer's legs used to crash.
        const RunResult run = Legrace("--bot --seconds 40");
        EXPECT_EQ(run.exitCode, 1) << Dump(run);
        EXPECT_EQ(Logged(run, "error", "the game stops"), 1) << Dump(run);
        EXPECT_GE(Logged(run, "error", "PlayerView"), 1) << Dump(run);
    }
}

TEST_F(BrokenContentTest, AMainSceneThatCannotBeLoadedEndsTheRunWithAnError) {
    UseRealAssets();
    const std::string whole =
        legrace::testing::ReadWhole(fs::path(LEGRACE_ASSETS_DIR) / "scenes/GameMain.json");
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), "the main scene GameMain cannot be loaded"},
        {"no objects", "[]", "the main scene GameMain has no /GameRoot"},
        {"a root without its component", R"([{"name": "GameRoot"}])",
         "the main scene GameMain has no /GameRoot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        legrace::testing::ReplaceAsset(dir_ / "assets", "scenes/GameMain.json", c.text);
        // It used to wait in the start-up scene until the limit and exit 0.
        const RunResult run = Legrace("--seconds 30");
        EXPECT_EQ(run.exitCode, 1) << Dump(run);
        EXPECT_EQ(Logged(run, "error", c.error), 1) << Dump(run);
    }
}

}  // namespace
