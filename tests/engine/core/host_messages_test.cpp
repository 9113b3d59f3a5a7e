// Host messages reach only the methods a component declared, on the main thread, in order.
#include "engine/core/host_messages.h"

#include <thread>

#include "tests/engine/support/world_fixture.h"

namespace engine::testing {
namespace {

// The probe on the Bridge object opens one method, OnResult, whose handler notes the text and the
// thread it ran on.
class HostMessagesTest : public WorldTest {
  protected:
    HostMessagesTest() {
        bridge = world.CreateObject("Bridge");
        receiver = bridge->AddComponent<Probe>("bridge");
        messages.Accept(*receiver, "OnResult", [this](const std::string& text) {
            received.push_back(text);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // Set before the constructor body runs, which calls Accept through it.
    HostMessages& messages = world.Service<HostMessages>();
    SceneObject* bridge = nullptr;
    Probe* receiver = nullptr;
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
};

TEST_F(HostMessagesTest, DeliversInTheNextFrameOnTheMainThreadInOrderSent) {
    std::thread host([this] {
        messages.Send("Bridge", "OnResult", "1");
        messages.Send("Bridge", "OnResult", "2");
    });
    // Joining first means both sends have finished before the frame begins, so the frame cannot
    // see only one of them.
    host.join();
    EXPECT_TRUE(received.empty());  // never from inside Send
    Step();
    EXPECT_EQ(received, (std::vector<std::string>{"1", "2"}));
    for (auto id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    Step();
    EXPECT_EQ(received.size(), 2u);  // each once
}

TEST_F(HostMessagesTest, RefusesAndLogsWhatNoComponentDeclared) {
    struct Case {
        const char* object;
        const char* method;
        const char* logged;
    };
    // Method names match by case: onresult is refused though OnResult is open.
    const Case cases[] = {
        {"Bridge", "Quit", "no entry point"},  // the object exists, the method is not open
        {"Bridge", "onresult", "no entry point"},
        {"Nobody", "OnResult", "no active object"},
    };
    for (const auto& c : cases) {
        messages.Send(c.object, c.method, "x");
        Step();
        EXPECT_TRUE(log.Contains(LogKind::Error, c.logged)) << c.object << "." << c.method;
        EXPECT_TRUE(received.empty());
        // The first two cases expect the same text, so an entry left from the first would let the
        // second pass unearned.
        log.messages.clear();
    }
}

TEST_F(HostMessagesTest, ForgetsADestroyedReceiver) {
    // Only the component goes. Bridge stays active, so the error is about the entry point and not
    // the object.
    world.Destroy(receiver);
    Step();
    messages.Send("Bridge", "OnResult", "late");
    Step();
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(log.Contains(LogKind::Error, "no entry point"));
}

TEST_F(HostMessagesTest, BoundsTheQueueTheNamesAndTheTexts) {
    // A host flooding faster than frames deliver: the queue stops at its bound, it never grows
    // with what the host sends.
    size_t accepted = 0;
    for (size_t i = 0; i < HostMessages::kMaxQueued + 50; ++i)
        accepted += messages.Send("Bridge", "OnResult", "x");
    EXPECT_EQ(accepted, HostMessages::kMaxQueued);
    const std::string mib(1u << 20, 'm');
    size_t big = 0;
    Step();
    for (int i = 0; i < 8; ++i)
        big += messages.Send("Bridge", "OnResult", mib);
    EXPECT_EQ(big, HostMessages::kMaxQueuedBytes / mib.size() - 1);  // the bytes bound too
    EXPECT_FALSE(messages.Send("Bridge", "OnResult", mib + "x"));
    const std::string longName(10u << 20, 'n');
    EXPECT_FALSE(messages.Send("Bridge", longName, "x"));
    EXPECT_FALSE(messages.Send(longName, "OnResult", "x"));
    Step();
    EXPECT_EQ(received.size(), HostMessages::kMaxQueued + big);
    // No line of the log carries the 10 MiB name.
    for (const auto& m : log.messages)
        EXPECT_LT(m.text.size(), 1000u);
}

TEST_F(HostMessagesTest, RefusalsGoQuietAfterTheFirstFew) {
    for (int i = 0; i < 1000; ++i)
        messages.Send("Nobody", "OnResult", "x");
    Step();
    EXPECT_EQ(messages.Refused(), 1000u);
    EXPECT_EQ(log.Count(LogKind::Error, "refused"), HostMessages::kLoggedRefusals);
    EXPECT_EQ(log.Count(LogKind::Warning, "counted, not logged"), 1);
}

}  // namespace
}  // namespace engine::testing
