/*
 * Runs a trace against a test world and then reads back the file it wrote, one JSON object to a
 * line. Each test uses a file named after itself, which the fixture deletes before and after the
 * test. Wherever the output is read, the trace lives in an inner block, so that it is destroyed
 * before the file is opened. Events reach it either through the bus's send observer or by a direct
 * OnEvent call, while log messages arrive without any wiring by the test.
 */
#include "engine/app/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/flow/event_bus.h"
#include "tests/engine/support/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ordered = nlohmann::ordered_json;

class TraceTest : public testing::WorldTest {
  protected:
    TraceTest() {
        path = fs::temp_directory_path() /
               ("legrace-trace-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".jsonl");
        fs::remove(path);
    }
    ~TraceTest() override { fs::remove(path); }

    // Parsing throws on a malformed line, so a broken line fails the test by itself. A missing
    // file gives the same empty list as an empty one.
    std::vector<ordered> Lines() {
        std::vector<ordered> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(ordered::parse(line));
        return lines;
    }
    // ordered_json keeps keys in the order they were written, so comparing this list also checks
    // the order within a line.
    static std::vector<std::string> Keys(const ordered& j) {
        std::vector<std::string> keys;
        for (const auto& [k, _] : j.items())
            keys.push_back(k);
        return keys;
    }

    fs::path path;
};

TEST_F(TraceTest, EveryEventSendAndLogMessageIsOneJsonLine) {
    {
        // The lookup knows only id 8; any other id gets "?", which the second event relies on.
        Trace trace(path.string(), world,
                    [](int32_t id) { return id == 8 ? std::string("LoadScene") : "?"; });
        ASSERT_TRUE(trace.Ok());
        world.Service<EventBus>().SetSendObserver(
            [&](int32_t id, const EventArgs& args) { trace.OnEvent(id, args); });
        SceneObject* runner = world.CreateObject("Player1");
        Step(3);
        world.Service<EventBus>().SendArgs(8, true);
        // Mixes argument kinds: points come out as nested arrays and the scene object as its name,
        // "Player1".
        world.Service<EventBus>().SendArgs(11, Points{{1, 2, 3}}, runner, "金币", 2.5f, int32_t(4));
        Log::Error("something \"quoted\"\nbroke");
        Log::Warning(std::string("bad utf-8 \xff"));
        // The observer holds a reference to the trace, and the bus outlives it, so it is removed
        // before the block ends.
        world.Service<EventBus>().SetSendObserver(nullptr);
    }
    const auto lines = Lines();
    // Two sends and two log messages. The line break inside the quoted message has to be escaped,
    // or it would split that line in two.
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::string> eventKeys{"frame", "t", "type", "id", "name", "args"};
    const std::vector<std::string> logKeys{"frame", "t", "type", "kind", "msg"};

    EXPECT_EQ(Keys(lines[0]), eventKeys);
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_NEAR(lines[0]["t"].get<double>(), 0.3, 1e-9);
    EXPECT_EQ(lines[0]["type"], "event");
    EXPECT_EQ(lines[0]["id"], 8);
    EXPECT_EQ(lines[0]["name"], "LoadScene");
    EXPECT_EQ(lines[0]["args"], ordered::parse("[true]"));

    EXPECT_EQ(lines[1]["name"], "?");
    EXPECT_EQ(lines[1]["args"], ordered::parse(R"([[[1,2,3]], "Player1", "金币", 2.5, 4])"));

    EXPECT_EQ(Keys(lines[2]), logKeys);
    EXPECT_EQ(lines[2]["type"], "log");
    EXPECT_EQ(lines[2]["kind"], "error");
    EXPECT_EQ(lines[2]["msg"], "something \"quoted\"\nbroke");
    EXPECT_EQ(lines[3]["kind"], "warning");  // invalid text is replaced, not thrown on
}

TEST_F(TraceTest, StopsListeningToTheLogWhenClosedAndReportsAFileItCannotOpen) {
    { Trace trace(path.string(), world, nullptr); }
    Log::Error("after the trace");
    EXPECT_TRUE(Lines().empty());

    Trace nowhere("/nonexistent-dir/trace.jsonl", world, nullptr);
    EXPECT_FALSE(nowhere.Ok());
    nowhere.OnEvent(1, {});  // harmless
}

TEST_F(TraceTest, LinesLoggedFromSeveralThreadsStayWhole) {
    {
        Trace trace(path.string(), world, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([t] {
                // The texts end in 0 to 49 x's, so lines of different lengths compete and a torn
                // one is likely to fail parsing.
                for (int i = 0; i < 300; ++i)
                    Log::Info("worker " + std::to_string(t) + " says " + std::string(size_t(i % 50), 'x'));
            });
        for (auto& t : threads)
            t.join();
    }
    std::ifstream in(path);
    int lines = 0;
    // With exceptions turned off, a bad line comes back as discarded and can be shown in the
    // failure message.
    for (std::string line; std::getline(in, line); ++lines)
        ASSERT_FALSE(ordered::parse(line, nullptr, false).is_discarded()) << line;
    // 4 threads times 300 messages.
    EXPECT_EQ(lines, 1200);
}

TEST_F(TraceTest, WithoutNamesEventsAreNamedByNumber) {
    {
        Trace trace(path.string(), world, nullptr);
        trace.OnEvent(23, {});
    }
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "23");
    EXPECT_EQ(lines[0]["args"], ordered::array());
}

}  // namespace
}  // namespace engine
