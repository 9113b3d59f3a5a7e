// The library's start-up: it gets main-thread time through the dispatcher when it asks, from
// any thread.
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "game/services/pavo_crash.h"
#include "game/services/pavo_thread.h"
#include "game/services/sdk_loader.h"
#include "tests/game/services/standin.h"
#include "tests/game/support/game_fixture.h"

namespace game::testing {
namespace {

class SdkLoaderTest : public ::testing::Test {
  protected:
    // Static dispatcher state is cleared on both sides of a test, so the main thread is taken
    // afresh by the start-up under test.
    SdkLoaderTest() { MainThreadDispatcher::Reset(); }
    ~SdkLoaderTest() override { MainThreadDispatcher::Reset(); }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Tick(1.0 / 60.0);
    }

    engine::World world;
    const std::thread::id mainThread = std::this_thread::get_id();
};

// The hook is a plain function pointer and cannot capture, so its record lives in globals; the
// mutex guards it in case the hook is entered from several threads.
std::mutex g_dispatchMutex;
std::vector<std::thread::id> g_dispatchThreads;
void RecordDispatch() {
    std::lock_guard lock(g_dispatchMutex);
    g_dispatchThreads.push_back(std::this_thread::get_id());
}

TEST_F(SdkLoaderTest, StartUpGivesTheLibraryMainThreadTimeOnRequestFromAnyThread) {
    StandIn lib;
    PavoCrash::Reset();
    // The record outlives a test, so it starts empty here.
    g_dispatchThreads.clear();
    lib.Call<void(void (*)())>("PavokitStandIn_setDispatchHook", &RecordDispatch);
    SdkLoader::init();
    const auto journal = lib.Journal();
    // An assertion, because the next two lines index the journal. Their order matters: the
    // callback for requesting main-thread time must be registered before the library starts.
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "Pavokit_SdkLoader_setRequestAppThreadFunc|fn");
    EXPECT_EQ(journal[1], "Pavokit_SdkLoader_init");
    EXPECT_TRUE(PavoCrash::isInitialized());

    lib.RequestAppThread(8, 50);
    // Requests from other threads have only been queued so far; the next frame serves them.
    EXPECT_TRUE(g_dispatchThreads.empty());
    RunFrames(1);
    lib.RequestAppThread(0, 1);  // asked on the main thread: at once
    std::lock_guard lock(g_dispatchMutex);
    // 8 threads asking 50 times give 400 dispatches, and the direct request adds one: 401.
    EXPECT_EQ(g_dispatchThreads.size(), 8u * 50 + 1);
    for (auto id : g_dispatchThreads)
        EXPECT_EQ(id, mainThread);
    PavoCrash::Reset();
}

}  // namespace
}  // namespace game::testing
