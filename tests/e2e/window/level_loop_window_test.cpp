// A first level played in a real window with real X pointer events (xdotool), as a player's
// mouse would: press start on the home screen, draw legs on the pad, race, claim the reward,
// and reach level 2. The game's script only reports where the screens put their elements
// ("locate"); every touch comes from outside the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An element's place in window pixels, x and y being its top-left corner, as one locate report
// gives it. It stays unreachable unless the report ends in the exact word "reachable".
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool reachable = false;
};

// Runs the command through the shell and gives back all it wrote to standard output. A pipe that
// can't be opened gives an empty string, the same as a command that printed nothing, so callers
// judge by the text alone.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        // Waits for the command to end, which keeps successive pointer actions in order.
        pclose(pipe);
    }
    return out;
}

// Runs the game as a child process and talks to it through files in dir_: input.txt goes in,
// trace.jsonl is polled while the game runs, and state.json is read once it has stopped. Start has
// to come before the waiting and pointer methods.
class LevelLoopWindowTest : public ::testing::Test {
  protected:
    // The process id keeps test processes running side by side out of each other's folders;
    // clearing first removes what an earlier process with the same id may have left.
    LevelLoopWindowTest() {
        dir_ = fs::temp_directory_path() / ("legrace-window-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    // Also runs when an ASSERT leaves the test early. The child is killed and waited for before
    // the folder goes, so it can't write there during the removal.
    ~LevelLoopWindowTest() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }

    void Start(const std::string& script) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the child starts.
        std::ofstream(dir_ / "input.txt") << script;
        pid_ = fork();
        if (pid_ == 0) {
            // Named strings, because execl takes bare pointers that must stay valid until the
            // call.
            const std::string data = (dir_ / "data").string(), input = (dir_ / "input.txt").string(),
                              trace = (dir_ / "trace.jsonl").string(), dump = (dir_ / "state.json").string();
            execl(LEGRACE_BINARY, LEGRACE_BINARY, "--window", "540x960", "--seed", "11", "--level", "1",
                  "--data-dir", data.c_str(), "--input", input.c_str(), "--trace", trace.c_str(),
                  "--dump-state", dump.c_str(), "--seconds", "240", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stream buffers
            // copied from the test process; the parent then sees a child that has ended.
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
    }

    // Reads the whole trace again on each call. The game may be in the middle of a line, and such
    // a half line fails to parse without throwing, is skipped, and turns up whole in a later call.
    // A trace that doesn't exist yet gives no lines.
    std::vector<nlohmann::json> Trace() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir_ / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.is_object()) lines.push_back(std::move(j));
        }
        return lines;
    }

    // The next "locate PATH" report of the run not taken yet, waiting for it up to `seconds`.
    std::optional<Rect> NextLocate(const std::string& path, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            // A path not asked for before starts at 0 in taken_, so its first report is sought;
            // after a retry the count moves the search past the reports of earlier attempts.
            if (std::optional<Rect> r = FindLocate(path, taken_[path] + 1)) {
                ++taken_[path];
                return r;
            }
            if (Exited()) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    // The n-th (from 1) report of PATH in the trace so far.
    std::optional<Rect> FindLocate(const std::string& path, int nth) const {
        // The space at the end keeps UIGame/n8 from matching a report of UIGame/n80.
        const std::string prefix = "locate " + path + " ";
        int seen = 0;
        for (const auto& line : Trace()) {
            if (line.value("type", "") != "log") continue;
            const std::string msg = line.value("msg", "");
            // The count goes up only for lines that start with the prefix, since the right side of
            // || isn't evaluated otherwise.
            if (msg.rfind(prefix, 0) != 0 || ++seen < nth) continue;
            Rect r;
            std::istringstream in(msg.substr(prefix.size()));
            std::string reach;
            in >> r.x >> r.y >> r.w >> r.h >> reach;
            r.reachable = reach == "reachable";
            return r;
        }
        return std::nullopt;
    }

    // `rebuildOnly`: only LoadScene sends that lay out a new level ([true]), not retries.
    bool WaitForEvent(const std::string& name, size_t count, double seconds, bool rebuildOnly = false) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            // Counts from the start of the trace, not from the call, so `count` is a total for the
            // whole run: attempt 2 waits for the second MatchPre, and an event sent before the
            // call counts too.
            size_t seen = 0;
            for (const auto& line : Trace())
                if (line.value("type", "") == "event" && line.value("name", "") == name &&
                    (!rebuildOnly || line["args"] == nlohmann::json::array({true})))
                    ++seen;
            if (seen >= count) return true;
            if (Exited()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Asks without blocking whether the child has ended. The id is dropped once the child is
    // reaped, so no later signal can hit another process that was given the same number. With no
    // child it answers true, which ends the waits at once after a failed fork.
    bool Exited() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        return false;
    }

    // Finds the window on first use and keeps its id. An empty result isn't kept, so the next call
    // searches again.
    std::string Window() {
        if (window_.empty()) {
            std::string id =
                Shell("xdotool search --sync --onlyvisible --name 'Leg Race' 2>/dev/null | head -n 1");
            // The id goes into the middle of another shell command, where a line break would cut
            // that command in two.
            while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
                id.pop_back();
            window_ = id;
        }
        return window_;
    }

    // Moves and acts in one xdotool call, so the button changes at the new place. An empty action
    // only moves. Positions count from the window's corner and are cut to whole pixels.
    void Pointer(const std::string& action, float x, float y) {
        char command[256];
        std::snprintf(command, sizeof command, "xdotool mousemove --window %s %d %d %s", Window().c_str(),
                      static_cast<int>(x), static_cast<int>(y), action.c_str());
        Shell(command);
    }

    void Click(const Rect& r) {
        Pointer("mousedown 1", r.x + r.w / 2, r.y + r.h / 2);
        // Holds the button for about five frames at sixty a second, so press and release don't
        // fall together.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        Pointer("mouseup 1", r.x + r.w / 2, r.y + r.h / 2);
    }

    // A long bar across most of the pad, dragged over about half a second.
    void Drag(const Rect& pad) {
        // For a pad at x 0 and 1000 wide the bar runs from 100 to 900 at half height, in twelve
        // steps of about 67 pixels. The last step lands on x1, where the button is released.
        const float y = pad.y + pad.h * 0.5f;
        const float x0 = pad.x + pad.w * 0.1f, x1 = pad.x + pad.w * 0.9f;
        Pointer("mousedown 1", x0, y);
        for (int i = 1; i <= 12; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            Pointer("", x0 + (x1 - x0) * static_cast<float>(i) / 12.f, y);
        }
        Pointer("mouseup 1", x1, y);
    }

    // Asks the game to end and reads its dump only after it has gone, so the file is no longer
    // being written. A missing or broken dump gives a discarded value, which isn't an object.
    nlohmann::json StopAndDump() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        std::ifstream in(dir_ / "state.json");
        nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
        return state;
    }

    fs::path dir_;
    // The child's id, or -1 before the start and once it has been reaped.
    pid_t pid_ = -1;
    std::string window_;
    // How many reports of each path NextLocate has already handed out.
    std::map<std::string, int> taken_;
};

// The computer runner wins now and then, as it should: a lost race is retried, as a player
// would, up to three times.
TEST_F(LevelLoopWindowTest, StartDrawRaceClaimReachesLevelTwo) {
    constexpr int kAttempts = 3;
    std::string script;
    // One set of lines for each possible attempt. A line anchors to the next send of its event
    // after the previous line's moment, so the sets are used up one race at a time.
    for (int i = 0; i < kAttempts; ++i)
        script +=
            "@LoadScene+3 locate UIMain/n29\n"
            "@MatchPre+5.5 locate UIGame/n8\n"
            "@StartSettle+1.5 locate UIWin/n1 UIFailed/n2\n";
    Start(script);

    bool claimed = false;
    for (int attempt = 1; attempt <= kAttempts && !claimed; ++attempt) {
        const std::optional<Rect> start = NextLocate("UIMain/n29", 60);
        ASSERT_TRUE(start) << "the home screen's start button was never located";
        ASSERT_FALSE(Window().empty()) << "no window named Leg Race";
        EXPECT_TRUE(start->reachable);
        Click(*start);
        ASSERT_TRUE(WaitForEvent("MatchPre", static_cast<size_t>(attempt), 10))
            << "the start button did not start the match";

        const std::optional<Rect> pad = NextLocate("UIGame/n8", 30);
        ASSERT_TRUE(pad) << "the drawing pad was never located";
        Drag(*pad);
        ASSERT_TRUE(WaitForEvent("SetLegs", static_cast<size_t>(attempt), 10))
            << "the stroke on the pad gave no legs";
        ASSERT_TRUE(WaitForEvent("MatchStart", static_cast<size_t>(attempt), 10));
        ASSERT_TRUE(WaitForEvent("StartSettle", static_cast<size_t>(attempt), 150)) << "the race never ended";

        // One script line locates both windows; one that was never shown has no content yet
        // and is not reported, so the fail window's line is waited for only when needed.
        const std::optional<Rect> claim = NextLocate("UIWin/n1", 5);
        // After a win this looks just once, without spending five seconds on a window that isn't
        // shown; otherwise it waits for the fail window's report.
        const std::optional<Rect> retry = claim && claim->reachable
                                              ? FindLocate("UIFailed/n2", taken_["UIFailed/n2"] + 1)
                                              : NextLocate("UIFailed/n2", 5);
        if (retry && claim && claim->reachable) ++taken_["UIFailed/n2"];
        if (claim && claim->reachable) {
            Click(*claim);
            ASSERT_TRUE(WaitForEvent("GameSettle", 1, 10)) << "the claim button paid nothing";
            claimed = true;
        } else {
            ASSERT_TRUE(retry && retry->reachable) << "neither the win nor the fail window";
            Click(*retry);
        }
    }
    ASSERT_TRUE(claimed) << "lost " << kAttempts << " races in a row";
    // The first such load is level 1 and the second level 2. Retries are left out, so the count is
    // 2 however many races were lost.
    ASSERT_TRUE(WaitForEvent("LoadScene", 2, 30, true)) << "level 2 never loaded";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const nlohmann::json state = StopAndDump();
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state.value("level", 0), 2);
    EXPECT_GT(state.value("gold", 0), 0);
}

}  // namespace
