// Main-thread posting: at once on the main thread, otherwise in the next frame's dispatch, every
// action once and in order per posting thread. Also built alone under ThreadSanitizer
// (pavo_thread_tsan_tests), so it needs nothing of the game beyond the dispatcher.
#include "game/services/pavo_thread.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/core/world.h"
#include "tests/engine/support/world_fixture.h"

namespace game::testing {
namespace {

using engine::testing::LogRecorder;

// The dispatcher's state is static, so it is reset both before and after each test; a main thread
// left over from one test would make the post-before-init case run its action at once. The
// destructor body runs while the world still exists, since members are destroyed after it.
class PavoThreadTest : public ::testing::Test {
  protected:
    PavoThreadTest() { MainThreadDispatcher::Reset(); }
    ~PavoThreadTest() override { MainThreadDispatcher::Reset(); }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Tick(1.0 / 60.0);
    }
    // The join means that everything the thread posted is already queued when this returns, so a
    // test decides exactly which frame can deliver it.
    template <class F>
    void OnAnotherThread(F f) {
        std::thread t(f);
        t.join();
    }

    LogRecorder log;
    engine::World world;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(PavoThreadTest, APostFromTheMainThreadRunsBeforePostReturns) {
    PavoThread::init();
    int runs = 0;
    PavoThread::post([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST_F(PavoThreadTest, APostFromAnotherThreadRunsInTheNextFramesDispatchOnTheMainThread) {
    PavoThread::init();
    std::vector<std::thread::id> ranOn;
    OnAnotherThread([&] { PavoThread::post([&] { ranOn.push_back(std::this_thread::get_id()); }); });
    // The posting thread has finished, yet nothing ran: the post only queued the action.
    EXPECT_TRUE(ranOn.empty());
    RunFrames(1);
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{mainThread});
    // Two further frames show that an action already delivered is not run again.
    RunFrames(2);
    EXPECT_EQ(ranOn.size(), 1u);
}

TEST_F(PavoThreadTest, EightThreadsPostingAtOnceDeliverEveryActionOnceInOrderPerThread) {
    PavoThread::init();
    constexpr int kThreads = 8, kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the main thread
    std::atomic<int> offMain{0};
    // Posters spin on this flag until all eight exist, so that their posts overlap instead of
    // following one another.
    std::atomic<bool> go{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i)
                PavoThread::post([&, t, i] {
                    // Atomic, because if this ever counted anything the increment would be
                    // happening off the main thread, possibly on several threads at once.
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    // The thread index and the number are captured by value, as both belong to
                    // loops that have moved on by the time the action runs.
                    seen[size_t(t)].push_back(i);
                });
        });
    go = true;
    // Frames run while the threads post, so batches are taken mid-stream.
    for (int frame = 0; frame < 10000; ++frame) {
        // The frame limit turns a lost action into a failed comparison below rather than an
        // endless loop.
        RunFrames(1);
        size_t total = 0;
        for (const auto& s : seen)
            total += s.size();
        // The full count is 8 * 2000 = 16000 actions.
        if (total == size_t(kThreads) * kPerThread) break;
    }
    for (auto& t : posters)
        t.join();
    // With every poster joined, one more frame flushes what is left; an action delivered twice
    // would then show as an extra element.
    RunFrames(1);
    // Each thread's list must equal 0 to 1999 exactly, which catches loss, repetition and
    // reordering in one comparison.
    std::vector<int> expected(kPerThread);
    for (int i = 0; i < kPerThread; ++i)
        expected[size_t(i)] = i;
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[size_t(t)], expected) << "thread " << t;
    EXPECT_EQ(offMain.load(), 0);
}

TEST_F(PavoThreadTest, ActionsPostedBeforeInitWaitForTheDispatchObject) {
    int runs = 0;
    PavoThread::post([&] { ++runs; });  // no main thread is known yet: queued, even from here
    RunFrames(2);
    EXPECT_EQ(runs, 0);
    PavoThread::init();
    RunFrames(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(PavoThreadTest, AWorkerThreadIsNotTakenAsTheMainThread) {
    // The refused call must leave no trace: no known main thread and no dispatch object, so that
    // the later call from the right thread still succeeds.
    OnAnotherThread([] { PavoThread::init(); });
    EXPECT_TRUE(log.Contains(engine::LogKind::Warning, "Trying to Init a WorkerThread as the MainThread! "));
    EXPECT_FALSE(MainThreadDispatcher::IsMainThread());
    EXPECT_EQ(world.Find("MainThreadDispatchHelper"), nullptr);
    PavoThread::init();
    EXPECT_TRUE(MainThreadDispatcher::IsMainThread());
}

TEST_F(PavoThreadTest, OneHiddenDispatchObjectServesTheWholeRun) {
    PavoThread::init();
    // The second call must find the first one's object and not add another.
    PavoThread::init();
    // In the scene that survives loads, once.
    int helpers = 0;
    for (size_t i = 0; i < world.PersistentScene().RootCount(); ++i)
        helpers += world.PersistentScene().Root(i)->Name() == "MainThreadDispatchHelper";
    EXPECT_EQ(helpers, 1);
    int runs = 0;
    OnAnotherThread([&] { PavoThread::post([&] { ++runs; }); });
    RunFrames(1);
    EXPECT_EQ(runs, 1);
}

// A test, or a restart, makes a new world while the old one lives: it needs a dispatch
// component of its own, or what other threads post would wait for a world that no longer runs.
TEST_F(PavoThreadTest, ANewWorldGetsItsOwnDispatchObject) {
    PavoThread::init();
    int runs = 0;
    {
        engine::World second;
        PavoThread::init();
        EXPECT_NE(second.Find("MainThreadDispatchHelper"), nullptr);
        OnAnotherThread([&] { PavoThread::post([&] { ++runs; }); });
        second.Tick(1.0 / 60.0);
        EXPECT_EQ(runs, 1);
    }
    OnAnotherThread([&] { PavoThread::post([&] { ++runs; }); });
    RunFrames(1);
    EXPECT_EQ(runs, 2);
}

TEST_F(PavoThreadTest, AFailingActionDropsTheRestOfItsBatchButLaterFramesDispatch) {
    PavoThread::init();
    std::vector<std::string> ran;
    // All three are queued before the next frame, so they fall into one batch: "a" runs, the
    // second throws and the third is discarded with the rest of that batch.
    OnAnotherThread([&] {
        PavoThread::post([&] { ran.push_back("a"); });
        PavoThread::post([&] { throw std::runtime_error("action failed"); });
        PavoThread::post([&] { ran.push_back("dropped"); });
    });
    RunFrames(1);
    EXPECT_TRUE(log.Contains(engine::LogKind::Exception, "action failed"));
    // Posted after the failure, so it belongs to a new batch and shows that dispatching goes on.
    OnAnotherThread([&] { PavoThread::post([&] { ran.push_back("b"); }); });
    RunFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace game::testing
