// Crash capture against the stand-in library: which log messages become reports, how their
// type, reason and trace are found, and the unhandled-exception path with real frames.
#include "game/services/pavo_crash.h"

#include <gmock/gmock.h>

#include <latch>
#include <stdexcept>
#include <thread>

#include "tests/game/services/standin.h"
#include "tests/game/support/game_fixture.h"
#include "tests/support/death_test_style.h"

namespace game::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A message written to the engine's log is taken up by the capture set up in init, split into
// type, reason and trace, and sent to the library as one call with five texts. The tests read
// those calls back in this form, with the fields in the order of the arguments. Formatting and
// trace cleaning are also tested directly, and the path of a truly uncaught exception runs in a
// process that is meant to die.
struct Report {
    std::string category, type, msg, traceback, quit;
};

class PavoCrashTest : public ::testing::Test {
  protected:
    // The capture's state is static, so Reset clears what an earlier test left, such as auto-quit,
    // before init starts it anew. lib is a member and so already exists when this body runs, and
    // it still exists when the destructor resets the capture.
    PavoCrashTest() {
        PavoCrash::Reset();
        PavoCrash::init();
    }
    ~PavoCrashTest() override { PavoCrash::Reset(); }

    std::vector<Report> Reports() {
        std::vector<Report> out;
        for (auto& c : lib.CallsOf("Pavokit_PavoCrash_reportException2")) {
            // A '|' inside the texts would split them further; the cases here have none.
            if (c.size() != 5) ADD_FAILURE() << "report with " << c.size() << " parts";
            // The failure above does not stop the function, so the list is brought to five entries
            // to keep the indexes below in range.
            c.resize(5);
            out.push_back({c[0], c[1], c[2], c[3], c[4]});
        }
        return out;
    }

    StandIn lib;
};

TEST_F(PavoCrashTest, LogMessagesBecomeReportsOfTheirTypeAndReason) {
    struct Case {
        const char* what;
        engine::LogKind kind;
        std::string text;
        const char* type;  // nullptr: no report
        std::string reason;
    };
    // A type is taken from the text before the first colon and loses its namespace. After the
    // unhandled prefix even Boom will do, but for the exception kind, component is not accepted as
    // a type: the default type is used and the whole text becomes the reason. The agent's own line
    // is skipped although it contains the unhandled prefix, or its output could be reported again.
    const Case cases[] = {
        {"unhandled, namespaced", engine::LogKind::Error,
         "Unhandled Exception: System.NullReferenceException: Object reference not set at Game.Run () "
         "[0x00000] in "
         "<filename unknown>:0",
         "NullReferenceException", "Object reference not set"},
        {"unhandled, no frame", engine::LogKind::Error, "Unhandled Exception: Boom: it broke", "Boom",
         "it broke"},
        {"exception kind", engine::LogKind::Exception, "InvalidOperationException: bad state\nsecond line",
         "InvalidOperationException", "bad state\nsecond line"},
        {"exception kind, no type", engine::LogKind::Exception, "component: failed", "KestrelException",
         "component: failed"},
        {"unrecognised error", engine::LogKind::Error, "the save file is broken", "KestrelError",
         "the save file is broken"},
        {"warning", engine::LogKind::Warning, "a warning", nullptr, ""},
        {"plain message", engine::LogKind::Log, "hello", nullptr, ""},
        {"assertion", engine::LogKind::Assert, "x > 0", nullptr, ""},
        {"the agent's own line", engine::LogKind::Error, "[KestrelAgent] <Log> Unhandled Exception: A: b",
         nullptr, ""},
    };
    for (const auto& c : cases) {
        // Clears the calls of the case before, so that the count below belongs to this one.
        lib.Call<void()>("PavokitStandIn_reset");
        engine::Log::Write(c.kind, c.text);
        const auto reports = Reports();
        if (!c.type) {
            EXPECT_TRUE(reports.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0].category, "4") << c.what;
        EXPECT_EQ(reports[0].type, c.type) << c.what;
        EXPECT_EQ(reports[0].msg, c.reason) << c.what;
        EXPECT_EQ(reports[0].quit, "0") << c.what;
        // Most of these texts contain no frames, yet the trace must not be empty: the current
        // stack fills in.
        EXPECT_NE(reports[0].traceback, "") << c.what;
    }
}

// Log text from a native library or a broken file is bytes: a report keeps what it can, and
// what reaches the library is valid UTF-8 (each ill-formed sequence one U+FFFD).
TEST_F(PavoCrashTest, AMessageThatIsNotUtf8IsParsedAsBytesAndReportedWhole) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        engine::LogKind kind;
        std::string text;
        std::string type, reason;
    };
    const Case cases[] = {
        {"invalid bytes in the reason", engine::LogKind::Exception, "IOException: bad \xFF\xC3 tail after",
         "IOException", "bad " + R + R + " tail after"},
        {"invalid bytes before the type", engine::LogKind::Exception,
         "\xFF\xFE"
         "Exception: boom",
         R + R + "Exception", "boom"},
        {"an invalid byte in a namespaced type", engine::LogKind::Error,
         "Unhandled Exception: System.IO\xFF"
         "Exception: it broke at A.B ()",
         "IO" + R + "Exception", "it broke"},
        {"valid text beside a cut-short sequence", engine::LogKind::Error,
         "Unhandled Exception: Boom: caf\xC3\xA9 \xE2\x82 end", "Boom", "caf\xC3\xA9 " + R + " end"},
        {"a NUL inside", engine::LogKind::Error, std::string("broken\0save file", 16), "KestrelError",
         "broken" + R + "save file"},
    };
    for (const auto& c : cases) {
        lib.Call<void()>("PavokitStandIn_reset");
        engine::Log::Write(c.kind, c.text);
        const auto reports = Reports();
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0].type, c.type) << c.what;
        EXPECT_EQ(reports[0].msg, c.reason) << c.what;
        const auto printed = lib.CallsOf("Pavokit_PavoCrash_printLog");
        ASSERT_EQ(printed.size(), 1u) << c.what;
        EXPECT_THAT(printed[0][1], HasSubstr(c.type + " " + c.reason)) << c.what;
    }
}

TEST_F(PavoCrashTest, ErrorsLoggedAtOnceOnManyThreadsEndTheAppWithOneReport) {
    PavoCrash::setAutoQuitApplicationAfterReport(true);
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&start, i] {
            start.arrive_and_wait();
            engine::Log::Error("worker " + std::to_string(i) + " failed");
        });
    for (auto& t : threads)
        t.join();
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].quit, "1");
    EXPECT_EQ(lib.CallsOf("Pavokit_PavoCrash_printLog").size(), 1u);
    engine::Log::Error("later");
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(PavoCrashTest, AnUnhandledExceptionsFramesJoinTheTraceOnLinesOfTheirOwn) {
    engine::Log::Error(
        "Unhandled Exception: System.Exception: lost at Game.Race.Step (Single dt) [0x00000] in <filename "
        "unknown>:0 "
        "at Game.Race.Update () [0x00000] in <filename unknown>:0");
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].type, "Exception");
    EXPECT_EQ(reports[0].msg, "lost");
    // Each frame begins at an " at " and loses its offset and file part. The exact comparison also
    // shows that the current stack is not added when the message brings frames of its own.
    EXPECT_EQ(reports[0].traceback, "Game.Race.Step (Single dt)\nGame.Race.Update ()\n");
}

TEST_F(PavoCrashTest, ALuaErrorKeepsItsTracebackApart) {
    engine::Log::Error(
        "Unhandled Exception: XLua.LuaScriptException: main.lua:3: attempt to call nil stack traceback: [C]: "
        "in ? "
        "[string \"main.lua\"]:3: in main");
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].type, "LuaScriptException");
    // The space before the traceback stays, and so do the colons, because the reason is not
    // cleaned. In the trace each colon becomes a dot, so "[C]: in ?" turns into "[C]. in ?".
    EXPECT_EQ(reports[0].msg, "main.lua:3: attempt to call nil ");  // cut before the traceback
    EXPECT_THAT(reports[0].traceback, HasSubstr("[C]. in ?\n[string \"main.lua\"].3. in main\n"));
}

// A parser that recursed for each character could run out of stack on a text this long, so the
// length itself is part of the test.
TEST_F(PavoCrashTest, A200KilobyteErrorIsReportedWhole) {
    std::string detail;
    while (detail.size() < 200 * 1024)
        detail += "line of a very long failure message\n";
    engine::Log::Error("Unhandled Exception: System.Exception: " + detail + " at Game.Deep ()");
    engine::Log::Exception("HugeException: " + detail);
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].type, "Exception");
    // detail ends in a line break. Before a frame it is kept; in the second report, which has no
    // frame, it is trimmed, hence one character less.
    EXPECT_EQ(reports[0].msg, detail);  // everything before the frame
    EXPECT_THAT(reports[0].traceback, HasSubstr("Game.Deep ()"));
    EXPECT_EQ(reports[1].type, "HugeException");
    EXPECT_EQ(reports[1].msg.size(), detail.size() - 1);  // trimmed of its last line break
}

TEST_F(PavoCrashTest, AReportWithoutATraceTakesTheCurrentStackOfRealFrames) {
    engine::Log::Error("the save file is broken");
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& trace = reports[0].traceback;
    // The test looks for its own name in the trace, so renaming it means changing this text. The
    // frames need symbols, and the file name needs debug information in the build.
    EXPECT_THAT(trace, HasSubstr("AReportWithoutATraceTakesTheCurrentStackOfRealFrames"));
    EXPECT_THAT(trace, HasSubstr("pavo_crash_test.cpp"));
    // The dot matters: it matches the capture's own methods but not the PavoCrashTest in this
    // test's frame.
    EXPECT_THAT(trace, Not(HasSubstr("PavoCrash.")));  // not the capture's own frames
    EXPECT_THAT(trace, Not(HasSubstr("Log.")));
    EXPECT_THAT(trace, Not(HasSubstr("CaptureStackFrames")));
}

TEST_F(PavoCrashTest, EachReportIsAlsoPrintedInTheLibrarysLog) {
    engine::Log::Error("Unhandled Exception: Boom: it broke at A.B ()");
    const auto printed = lib.CallsOf("Pavokit_PavoCrash_printLog");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0][0], "5");
    // The printed text joins type and reason with a space and puts the trace between two rows of
    // asterisks. The trace ends in a line break of its own, so an empty line comes before the last
    // row.
    EXPECT_THAT(printed[0][1], ::testing::StartsWith("ReportException: Boom it broke\n*********\n"));
    EXPECT_THAT(printed[0][1], ::testing::EndsWith("A.B ()\n\n*********"));
}

TEST_F(PavoCrashTest, NothingIsReportedBeforeInitAndAutoQuitStopsReportingAfterItsReport) {
    // Undoes the init of the fixture, so the first error meets a capture that is not listening.
    PavoCrash::Reset();
    engine::Log::Error("before init");
    EXPECT_TRUE(Reports().empty());

    PavoCrash::init();
    engine::Log::Error("first");
    engine::Log::Error("second");
    ASSERT_EQ(Reports().size(), 2u);  // auto-quit off: every error is reported

    PavoCrash::setAutoQuitApplicationAfterReport(true);
    engine::Log::Error("fatal");
    engine::Log::Error("after the fatal one");
    const auto reports = Reports();
    // The two earlier reports plus the fatal one. The error after it adds nothing, because with
    // auto-quit on, the first report ends the reporting. The process itself runs on here, and the
    // flag goes to the library as 1.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2].msg, "fatal");
    EXPECT_EQ(reports[2].quit, "1");
}

// A runtime_error is a std::exception as well, so catching by the base type would report too much;
// the exact type has to be compared. A thrown int and an empty pointer must be passed over without
// a fault.
TEST_F(PavoCrashTest, OnlyAnExceptionOfExactlyTheBaseTypeIsReportedAsUnhandled) {
    struct Case {
        const char* what;
        std::exception_ptr exception;
        bool reported;
    };
    const Case cases[] = {
        {"base type", std::make_exception_ptr(std::exception()), true},
        {"derived", std::make_exception_ptr(std::runtime_error("derived")), false},
        {"not an exception class", std::make_exception_ptr(42), false},
        {"none", nullptr, false},
    };
    for (const auto& c : cases) {
        lib.Call<void()>("PavokitStandIn_reset");
        PavoCrash::onUnhandledException(c.exception);
        const auto reports = Reports();
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u) << c.what;
        if (!c.reported) continue;
        EXPECT_EQ(reports[0].type, "exception");
        EXPECT_EQ(reports[0].msg, "std::exception");
        // The exception was made in this test and did not come up through the game, so the trace
        // is that of the test itself.
        EXPECT_THAT(reports[0].traceback,
                    HasSubstr("OnlyAnExceptionOfExactlyTheBaseTypeIsReportedAsUnhandled"));
    }
}

TEST(PavoCrashTraceTest, CleaningTrimsSkipsAndKeepsTheAssetsPartOfPaths) {
    struct Case {
        const char* what;
        const char* in;
        const char* out;
    };
    // A path with /Assets/ is cut to begin there and keeps its line number after a colon. In other
    // frames each colon becomes a dot, so ns::Run turns into ns..Run and run.cpp:3 into run.cpp.3.
    // Blank lines and the frames of the collections, the engine and constructors are dropped, and
    // each line kept ends in a line break.
    const Case cases[] = {
        {"a frame in the assets", "  Game.Run (Single dt) (at /build/Assets/Scripts/Game.cs:12)",
         "Game.Run (Single dt) (at /Assets/Scripts/Game.cs:12)\n"},
        {"a frame elsewhere", "ns::Run () (at /src/run.cpp:3)", "ns..Run () (at /src/run.cpp.3)\n"},
        {"skipped frames",
         "System.Collections.Generic.List.Add ()\nShimEnumerator.Next ()\nKestrelEngine.Tick ()\nA..ctor "
         "()\nB.C ()",
         "B.C ()\n"},
        {"blank lines", "\n   \nA.B ()\n\n", "A.B ()\n"},
        {"(at at the start", "(at /x/assets/y.cs:1)", "(at /x/assets/y.cs.1)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PavoCrash::CleanStackTrace(c.in), c.out) << c.what;
}

TEST(PavoCrashTraceTest, FramesReadAsTypeMethodAndParameterTypes) {
    struct Case {
        engine::StackFrame frame;
        const char* line;
    };
    // A name is cut to its last two parts, so game::Race::Step becomes Race.Step, without return
    // type or trailing const. A parameter loses its leading std:: but keeps those inside its
    // template arguments. Without a file the line ends in a space, and backslashes in a path are
    // turned before it is cut at Assets.
    const Case cases[] = {
        {{"game::Race::Step(float, std::vector<int, std::allocator<int> > const&) const", "/src/race.cpp", 9},
         "Race.Step (float, vector<int, std::allocator<int> > const&) (at /src/race.cpp:9)\n"},
        {{"(anonymous namespace)::Helper()", "", 0}, "(anonymous namespace).Helper () \n"},
        {{"main", "/src/main.cpp", 3}, "main () (at /src/main.cpp:3)\n"},
        {{"void game::Pool::Take<int>(int&)", "", 0}, "Pool.Take<int> (int&) \n"},  // return type first
        {{"", "/src/x.cpp", 1}, ""},  // an address alone is dropped
        {{"x::Y::Z(int)", "C:\\game\\Assets\\z.cpp", 4}, "Y.Z (int) (at /Assets/z.cpp:4)\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PavoCrash::FormatFrames({c.frame}), c.line) << c.frame.function;
}

TEST(PavoCrashTraceTest, CompositeFormatFillsNumberedPlaces) {
    EXPECT_EQ(PavoCrash::Format("{0}-{1}-{0}", {"a", "b"}), "a-b-a");
    // Doubled braces stand for a single one, and a place with no argument or no number is left as
    // it is instead of failing.
    EXPECT_EQ(PavoCrash::Format("{{0}} {2} {x}", {"a"}), "{0} {2} {x}");
    EXPECT_EQ(PavoCrash::Format("{0}", {"{1}"}), "{1}");  // arguments are not formats
}

TEST_F(PavoCrashTest, PassThroughEntriesGetTheirTexts) {
    PavoCrash::setUserSceneTag("race");
    // A direct report goes to another entry point than a captured one and carries no quit flag.
    PavoCrash::reportException("Type", "message", "trace");
    PavoCrash::printLog(LogPriority::Info, "");  // nothing to print
    PavoCrash::printLog(LogPriority::Warn, "{0} of {1}", {"1", "2"});
    EXPECT_EQ(lib.CallsOf("Pavokit_PavoCrash_setUserSceneTag"),
              (std::vector<std::vector<std::string>>{{"race"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_PavoCrash_reportException"),
              (std::vector<std::vector<std::string>>{{"4", "Type", "message", "trace"}}));
    EXPECT_EQ(lib.CallsOf("Pavokit_PavoCrash_printLog"),
              (std::vector<std::vector<std::string>>{{"3", "1 of 2"}}));
}

// ---- the real unhandled-exception path -------------------------------------------------------

[[gnu::noinline]] void ThrowFromDeepInsideTheGame(bool base) {
    if (base) throw std::exception();
    throw std::logic_error("derived");
}

// Runs in the child process of a death test, where recorded calls would be lost, so echo makes the
// library print them for the parent to match. The throw needs a thread of its own: an exception
// that leaves a thread's function ends in std::terminate, while one thrown here could be caught by
// the test framework. The join therefore does not return.
void CrashOnAThreadOfItsOwn(bool base) {
    StandIn lib;
    lib.SetEcho(true);
    PavoCrash::Reset();
    PavoCrash::init();
    PavoCrash::setAutoQuitApplicationAfterReport(true);
    std::thread worker([base] { ThrowFromDeepInsideTheGame(base); });
    worker.join();
}

TEST(PavoCrashDeathTest, AnUncaughtBaseExceptionIsReportedWithTheFramesItWasThrownFrom) {
    GTEST_FLAG_SET(death_test_style, legrace::testing::kThreadsafeDeathTestStyle);
    EXPECT_DEATH(CrashOnAThreadOfItsOwn(true),
                 "reportException2 type=exception msg=std::exception quit=1\ntrace:\n"
                 "([^\n]*\n)*[^\n]*ThrowFromDeepInsideTheGame \\(bool\\) \\(at [^\n]*pavo_crash_test.cpp");
}

TEST(PavoCrashDeathTest, AnUncaughtDerivedExceptionIsNotReported) {
    GTEST_FLAG_SET(death_test_style, legrace::testing::kThreadsafeDeathTestStyle);
    EXPECT_DEATH(CrashOnAThreadOfItsOwn(false), Not(HasSubstr("reportException2")));
}

}  // namespace
}  // namespace game::testing
