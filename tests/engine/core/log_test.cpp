#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

TEST(Log, EveryKindReachesEveryListenerUnderItsName) {
    testing::LogRecorder first, second;
    Log::Info("a");
    Log::Warning("b");
    Log::Error("c");
    Log::Assert(true, "not logged");
    Log::Assert(false, "d");
    Log::Exception("e");
    Log::Write(LogKind::Error, "f");
    // Six of the calls log, as the assertion that holds is silent. Another count stops the test
    // here, since the loop indexes the messages.
    ASSERT_EQ(first.messages.size(), 6u);
    EXPECT_EQ(second.messages.size(), 6u);
    const std::vector<std::pair<LogKind, std::string_view>> expected = {
        {LogKind::Log, "log"},          {LogKind::Warning, "warning"},     {LogKind::Error, "error"},
        {LogKind::Assert, "assertion"}, {LogKind::Exception, "exception"}, {LogKind::Error, "error"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(first.messages[i].kind, expected[i].first);
        EXPECT_EQ(LogKindName(first.messages[i].kind), expected[i].second);
        EXPECT_EQ(first.messages[i].text, std::string(1, char('a' + i)));
    }
}

TEST(Log, AQuietConsoleShowsNoticesAndProblemsButListenersGetEverything) {
    struct Case {
        bool verbose;
        std::string console;
    };
    const Case cases[] = {
        {false, "[log] asked for\n[warning] b\n[error] c\n[assertion] d\n[exception] e\n"},
        {true, "[log] diagnostic\n[log] asked for\n[warning] b\n[error] c\n[assertion] d\n[exception] e\n"},
    };
    for (const auto& c : cases) {
        testing::LogRecorder listener;
        Log::SetEchoToStderr(true);
        Log::SetVerbose(c.verbose);
        ::testing::internal::CaptureStderr();
        Log::Info("diagnostic");
        Log::Notice("asked for");
        Log::Warning("b");
        Log::Error("c");
        Log::Assert(false, "d");
        Log::Exception("e");
        const std::string console = ::testing::internal::GetCapturedStderr();
        Log::SetVerbose(true);
        Log::SetEchoToStderr(false);
        EXPECT_EQ(console, c.console) << "verbose " << c.verbose;
        ASSERT_EQ(listener.messages.size(), 6u);
        EXPECT_EQ(listener.messages[0].text, "diagnostic");
        EXPECT_EQ(listener.messages[1].kind, LogKind::Log);  // a notice is a plain message to listeners
    }
}

TEST(Log, AHugeMessageIsCutOnACharacterBoundaryAndSaysItsLength) {
    testing::LogRecorder log;
    const size_t bound = Log::kMaxLineBytes;
    std::string huge = "起";
    huge.append(size_t(10) << 20, 'x');
    Log::Error(huge);
    ASSERT_EQ(log.messages.size(), 1u);
    const std::string& text = log.messages[0].text;
    EXPECT_LE(text.size(), bound + 64);
    EXPECT_NE(text.find("(" + std::to_string(huge.size()) + " bytes in all)"), std::string::npos);
    // Cut inside a character: the line still ends in whole characters.
    std::string split(bound - 1, 'x');
    split.append("起起");
    Log::Error(split);
    EXPECT_EQ(log.messages[1].text.compare(0, bound - 1, split, 0, bound - 1), 0);
    EXPECT_EQ(log.messages[1].text.at(bound - 1), '.');
    Log::Info(std::string(bound, 'y'));  // at the bound: whole
    EXPECT_EQ(log.messages[2].text.size(), bound);
}

TEST(Log, AListenerThatAsksForStackTracesGetsThem) {
    std::string trace;
    const int id = Log::Subscribe([&](const LogMessage& m) { trace = m.stackTrace; }, true);
    Log::Error("where am I");
    Log::Unsubscribe(id);
    EXPECT_FALSE(trace.empty());
}

TEST(Log, AListenerMayLogAndUnsubscribeFromInside) {
    testing::LogRecorder recorder;
    int id = 0, calls = 0;
    // Captures id by reference, because Subscribe returns it only after the lambda is made.
    id = Log::Subscribe([&](const LogMessage& m) {
        ++calls;
        // Calls this listener again before the line below is reached. The inner call unsubscribes,
        // the outer one then does so a second time, and the later error is no longer heard.
        if (m.text == "outer") Log::Warning("inner");
        Log::Unsubscribe(id);
    });
    Log::Error("outer");
    Log::Error("after");
    EXPECT_EQ(calls, 2);  // the inner message came before it left
    EXPECT_EQ(recorder.Count(LogKind::Warning, "inner"), 1);
    EXPECT_EQ(recorder.Count(LogKind::Error), 2);
}

TEST(Log, AMessageStaysWholeForEveryListenerWhileOnesLoggedFromInsideGoBy) {
    std::vector<std::pair<LogKind, std::string>> first, second;
    const int a = Log::Subscribe([&](const LogMessage& m) {
        first.emplace_back(m.kind, m.text);
        if (m.text.starts_with("outer")) Log::Warning("inner, a longer line than the outer one was");
    });
    const int b = Log::Subscribe([&](const LogMessage& m) { second.emplace_back(m.kind, m.text); });
    const std::string huge(Log::kMaxLineBytes + 10, 'x');
    Log::Error("outer");
    Log::Info(huge);
    Log::Info("short");  // after a long line, in the same storage
    Log::Unsubscribe(a);
    Log::Unsubscribe(b);
    const std::string inner = "inner, a longer line than the outer one was";
    // Appended piece by piece: GCC 12 warns falsely about chained string additions here.
    std::string cut(Log::kMaxLineBytes, 'x');
    cut.append("... (").append(std::to_string(huge.size())).append(" bytes in all)");
    const std::vector<std::pair<LogKind, std::string>> inOrder = {
        {LogKind::Error, "outer"}, {LogKind::Warning, inner}, {LogKind::Log, cut}, {LogKind::Log, "short"}};
    EXPECT_EQ(first, inOrder);
    // The second hears the inner line first, as it is delivered whole before the outer goes on.
    const std::vector<std::pair<LogKind, std::string>> innerFirst = {
        {LogKind::Warning, inner}, {LogKind::Error, "outer"}, {LogKind::Log, cut}, {LogKind::Log, "short"}};
    EXPECT_EQ(second, innerFirst);
}

TEST(Log, ThreadsMayLogAtOnce) {
    // Atomic, since the listener may run on several threads at once: 4 threads of 200 messages
    // make 800.
    std::atomic<int> heard{0};
    const int id = Log::Subscribe([&](const LogMessage&) { ++heard; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                Log::Info("worker");
        });
    for (auto& t : threads)
        t.join();
    Log::Unsubscribe(id);
    EXPECT_EQ(heard.load(), 800);
}

}  // namespace
}  // namespace engine
