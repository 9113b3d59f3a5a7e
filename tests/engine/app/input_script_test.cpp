#include "engine/app/input_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// One line of script and what the parser should make of it. A refused line needs only the first
// two fields. `words` counts the command and its arguments, without the time or a comment: "3 key
// down A # the A key" has three.
struct ParseCase {
    const char* text;
    bool accepted;
    double time = 0;
    const char* anchor = "";
    size_t words = 0;
};

TEST(InputScriptParser, ReadsBothTimeFormsAndReportsBadLines) {
    const ParseCase cases[] = {
        {"2.5 pointer down 540 1500", true, 2.5, "", 4},
        {"  3 key down A   # the A key", true, 3.0, "", 3},
        {"@LoadScene+2.5 tap UIMain/n29", true, 2.5, "LoadScene", 2},
        {"@MatchPre tap UIMain/n29", true, 0.0, "MatchPre", 2},
        {"@MatchPre+4.6 stroke 0.6 @UIGame/n8 0.1 0.5 0.5 0.8", true, 4.6, "MatchPre", 7},
        {"0 app pause", true, 0.0, "", 2},
        {"@+2 tap X", false},
        {"@LoadScene+ tap X", false},
        {"@LoadScene+soon tap X", false},
        {"@LoadScene+-1 tap X", false},
        {"-1 key down A", false},
        {"abc key down A", false},
        {"2.5", false},
        {"2.5 # nothing to do", false},
        {"nan key down A", false},
        {"inf key down A", false},
    };
    for (const auto& c : cases) {
        const ParsedScript s = ParseInputScript(std::string("# a header\n\n") + c.text + "\n");
        if (!c.accepted) {
            EXPECT_TRUE(s.lines.empty()) << c.text;
            ASSERT_EQ(s.errors.size(), 1u) << c.text;
            EXPECT_EQ(s.errors[0].rfind("line 3:", 0), 0u) << s.errors[0];
            continue;
        }
        EXPECT_TRUE(s.errors.empty()) << c.text;
        ASSERT_EQ(s.lines.size(), 1u) << c.text;
        EXPECT_EQ(s.lines[0].lineNumber, 3);
        EXPECT_DOUBLE_EQ(s.lines[0].time, c.time) << c.text;
        EXPECT_EQ(s.lines[0].anchorEvent, c.anchor) << c.text;
        EXPECT_EQ(s.lines[0].words.size(), c.words) << c.text;
    }
}

TEST(InputScriptParser, BadLinesAreSkippedAndTheRestKept) {
    // The second line is an error and the last, a comment, is neither a line nor an error. The
    // key-up keeps its number 3 from the text although it is the second one kept.
    const ParsedScript s = ParseInputScript("1 key down A\nbad line\n2 key up A\n   # just a comment\n");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[1].lineNumber, 3);
    EXPECT_EQ(s.errors.size(), 1u);
}

// Plays a script against a host that writes down what it is asked to do, frame by frame.
class ScriptRun : public ::testing::Test {
  protected:
    static constexpr double kDt = 0.1;

    ScriptRun() {
        host.pointerDown = [this](Vec2 p) { Record("down", p); };
        host.pointerMove = [this](Vec2 p) { Record("move", p); };
        host.pointerUp = [this](Vec2 p) { Record("up", p); };
        host.key = [this](const std::string& k, bool down) { Record("key " + k + (down ? " down" : " up")); };
        host.app = [this](const std::string& what) { Record("app " + what); };
        host.window = [this](int w, int h) {
            Record("window " + std::to_string(w) + "x" + std::to_string(h));
        };
        host.eventNumber = [](const std::string& name) -> std::optional<int> {
            if (name == "LoadScene") return 8;
            if (name == "MatchPre") return 14;
            return std::nullopt;
        };
        host.locateUi = [](const std::string& path) -> std::optional<ScreenRect> {
            if (path == "UIMain/n29") return ScreenRect{{100, 200}, {200, 100}, true};
            if (path == "UIGame/n8") return ScreenRect{{0, 1000}, {1000, 500}, true};
            if (path == "UIWin/covered") return ScreenRect{{10, 10}, {20, 20}, false};
            return std::nullopt;
        };
    }

    // Runs frames 0..frames-1 at times frame * dt; events[frame] are sent during that frame.
    void Run(const std::string& text, int frames, std::map<int, std::vector<int>> events = {}) {
        InputScript script(ParseInputScript(text), host);
        // These come before the first Update, at time 0, as if sent while the scene loads.
        for (const int e : startEvents)
            script.OnEvent(e, 0.0);
        for (int f = 0; f < frames; ++f) {
            // Record stamps each call with this time. Multiplying instead of adding keeps rounding
            // errors from piling up.
            now = f * kDt;
            script.Update(now);
            for (const int e : events[f])
                script.OnEvent(e, now + kDt);  // sends happen inside the frame, once time has moved on
        }
        finished = script.Finished();
    }
    void Record(const std::string& what, std::optional<Vec2> p = std::nullopt) {
        char buffer[160];
        if (p)
            std::snprintf(buffer, sizeof buffer, "%.1f %s %g %g", now, what.c_str(), p->x, p->y);
        else
            std::snprintf(buffer, sizeof buffer, "%.1f %s", now, what.c_str());
        calls.push_back(buffer);
    }

    ScriptHost host;
    double now = 0;
    // Has to be filled before Run is called.
    std::vector<int> startEvents;
    std::vector<std::string> calls;
    bool finished = false;
    testing::LogRecorder log;
};

TEST_F(ScriptRun, AbsoluteLinesRunInTheFrameTheirTimeIsReached) {
    // The line for 1.25 falls between two frames and so runs at 1.3, together with the line due
    // then. Lines of the same frame keep their order.
    Run("0.5 pointer down 540 1500\n"
        "0.5 pointer move 600 1500\n"
        "1.0 pointer up 700 1500\n"
        "1.25 key down A\n"
        "1.3 key up A\n"
        "1.5 app pause\n",
        30);
    EXPECT_THAT(calls, ElementsAre("0.5 down 540 1500", "0.5 move 600 1500", "1.0 up 700 1500",
                                   "1.3 key A down", "1.3 key A up", "1.5 app pause"));
    EXPECT_TRUE(finished);
}

TEST_F(ScriptRun, AnEventLineAnchorsToTheNextSendAfterThePreviousLinesMoment) {
    Run("1.0 key down A\n"
        "@LoadScene+0.5 key up A\n"
        "@LoadScene+0.2 app pause\n"
        "@Nowhere+1 app resume\n"
        "@MatchPre app focus-lost\n",
        60,
        {{3, {8}},       // before the first line's moment: too early
         {19, {8}},      // at 2.0: the key goes up at 2.5
         {22, {8}},      // at 2.3, before 2.5: too early for the third line
         {29, {14, 8}},  // at 3.0: the third line pauses at 3.2
         {35, {14}}});   // the unknown event is skipped; this anchors the last line
    // The MatchPre of frame 29 is sent at 3.0, before the third line's moment at 3.2, so the last
    // line waits for the one of frame 35, sent at 3.6.
    EXPECT_THAT(calls, ElementsAre("1.0 key A down", "2.5 key A up", "3.2 app pause", "3.6 app focus-lost"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "unknown event Nowhere"));
    EXPECT_TRUE(finished);
}

TEST_F(ScriptRun, AnEventSentBeforeTheFirstFrameAnchorsTheFirstLine) {
    startEvents = {8};  // sent while the start scene loads
    // There is no previous line to wait for, so the send at time 0 counts and the pause comes at
    // 1.0.
    Run("@LoadScene+1 app pause\n", 20);
    EXPECT_THAT(calls, ElementsAre("1.0 app pause"));
}

TEST_F(ScriptRun, AStrokeGoesDownMovesEveryFrameAlongThePathAndGoesUp) {
    // The first stroke covers 500 pixels in 0.4 s, so 125 in each frame of 0.1 s. The second turns
    // a corner halfway and spends 0.2 s on each side. The last frame moves to the end point before
    // it releases.
    Run("1.0 stroke 0.4 300 1400 800 1400\n"
        "2.0 stroke 0.4 0 0 100 0 100 100\n",
        30);
    EXPECT_THAT(
        calls, ElementsAre("1.0 down 300 1400", "1.1 move 425 1400", "1.2 move 550 1400", "1.3 move 675 1400",
                           "1.4 move 800 1400", "1.4 up 800 1400", "2.0 down 0 0", "2.1 move 50 0",
                           "2.2 move 100 0", "2.3 move 100 50", "2.4 move 100 100", "2.4 up 100 100"));
}

TEST_F(ScriptRun, UiPathsGiveFractionsOfTheElementAndATapReleasesInTheNextFrame) {
    // UIMain/n29 starts at 100, 200 and is 200 by 100, so a tap hits 200, 250. Fractions 0 0 and 1
    // 1 of UIGame/n8 are 0, 1000 and 1000, 1500, with 500, 1250 halfway. A covered element is
    // still tapped, but with a warning.
    Run("0.2 tap UIMain/n29\n"
        "0.5 stroke 0.2 @UIGame/n8 0 0 1 1\n"
        "1.0 pointer down @UIGame/n8 0.5 0.5\n"
        "1.5 tap UIWin/covered\n",
        20);
    EXPECT_THAT(
        calls, ElementsAre("0.2 down 200 250", "0.3 move 200 250", "0.3 up 200 250", "0.5 down 0 1000",
                           "0.6 move 500 1250", "0.7 move 1000 1500", "0.7 up 1000 1500", "1.0 down 500 1250",
                           "1.5 down 20 20", "1.6 move 20 20", "1.6 up 20 20"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "UIWin/covered is hidden or covered"));
}

TEST_F(ScriptRun, LocateLogsWhereAnElementLiesForAnOutsideDriver) {
    Run("0.1 locate UIMain/n29\n"
        "0.2 locate UIWin/covered\n"
        "0.3 locate UIMain/nowhere UIGame/n8\n",
        5);
    // Locating touches nothing in the host; the answer goes to the log alone, as path, x, y,
    // width, height and a last word. A path that isn't found gets a warning and doesn't stop the
    // next one on the same line.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.Contains(LogKind::Log, "locate UIMain/n29 100.0 200.0 200.0 100.0 reachable"));
    EXPECT_TRUE(log.Contains(LogKind::Log, "locate UIWin/covered 10.0 10.0 20.0 20.0 covered"));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "line 3: no UI element UIMain/nowhere to locate"));
    EXPECT_TRUE(log.Contains(LogKind::Log, "locate UIGame/n8 0.0 1000.0 1000.0 500.0 reachable"));
}

TEST_F(ScriptRun, AWindowLineResizesTheWindowAndABadSizeIsSkipped) {
    Run("0.1 window 1280x720\n"
        "0.2 window 768x1024\n"
        "0.3 window 0x720\n"
        "0.3 window 1280\n"
        "0.3 window 12x-4\n"
        "0.3 window 99999x720\n"
        "0.3 window 540x960 now\n"
        "0.4 window 540x960\n",
        6);
    EXPECT_THAT(calls, ElementsAre("0.1 window 1280x720", "0.2 window 768x1024", "0.4 window 540x960"));
    EXPECT_EQ(log.Count(LogKind::Warning, "window WxH"), 5);
}

TEST_F(ScriptRun, LinesThatCannotBeCarriedOutAreReportedAndSkipped) {
    // The eight lines at 0.1 each fail in their own way, such as an unknown command, a missing or
    // odd coordinate, or text in place of a number. None of them reaches the host, not even in
    // part, and the good line after them still runs.
    Run("0.1 jump\n"
        "0.1 pointer press 1 2\n"
        "0.1 pointer down 1\n"
        "0.1 tap UIMain/nowhere\n"
        "0.1 stroke soon 1 2\n"
        "0.1 stroke 0.5 1 2 3\n"
        "0.1 stroke 0.5 @UIMain/nowhere 0 0\n"
        "0.1 pointer down x 2\n"
        "0.2 key down A\n",
        5);
    EXPECT_THAT(calls, ElementsAre("0.2 key A down"));
    EXPECT_EQ(log.Count(LogKind::Warning, "input script line"), 8);
    EXPECT_TRUE(log.Contains(LogKind::Warning, "line 1: unknown command \"jump\""));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "line 4: no UI element UIMain/nowhere"));
}

}  // namespace
}  // namespace engine
