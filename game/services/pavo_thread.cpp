#include "game/services/pavo_thread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {
namespace {

// Process-wide, as the threads that post know no world: the service library calls back on its
// own threads with nothing but its arguments.
struct DispatchState {
    std::mutex queueMutex;
    std::vector<MainThreadDispatcher::Action> msgQueue;  // guarded by queueMutex
    std::atomic<std::thread::id> mainThread{};           // none until init
};

DispatchState& S() {
    static DispatchState state;
    return state;
}

// Each world runs the queue with a component of its own, so a world made after another still
// gets one while the other lives.
struct DispatchHelperHandle final : engine::WorldService {
    engine::Ref<MainThreadDispatchHelper> helper;
};

// A thread the engine does not run on: the service library's, a platform's, a pool's.
bool IsWorkerThread() {
    // While the engine does not yet know its main thread, no thread is taken for a worker, and
    // init accepts its caller.
    return engine::MainThread::IsKnown() && !engine::MainThread::IsCurrent();
}

void EnsureHelperObject() {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) {
        engine::Log::Error("MainThreadDispatcher: no world to run the dispatch component in");
        return;
    }
    auto& handle = world->Service<DispatchHelperHandle>();
    if (handle.helper.Get()) return;
    engine::SceneObject* holder = world->CreateObject("MainThreadDispatchHelper");
    world->DontDestroyOnLoad(holder);
    handle.helper = holder->AddComponent<MainThreadDispatchHelper>();
}

}  // namespace

void MainThreadDispatcher::init() {
    if (IsWorkerThread()) {
        // Nor is a dispatch object made from here: scene objects belong to the main thread.
        engine::Log::Warning("Trying to Init a WorkerThread as the MainThread! ");
        return;
    }
    std::thread::id none{};
    S().mainThread.compare_exchange_strong(none, std::this_thread::get_id(), std::memory_order_acq_rel);
    EnsureHelperObject();
}

bool MainThreadDispatcher::IsMainThread() {
    const std::thread::id main = S().mainThread.load(std::memory_order_acquire);
    return main != std::thread::id{} && main == std::this_thread::get_id();
}

void MainThreadDispatcher::sendMessage(Action action) {
    if (!action) return;
    if (IsMainThread()) {
        // Runs ahead of anything still queued: with A and B waiting, a C posted on the main thread
        // goes first.
        action();
        return;
    }
    std::lock_guard lock(S().queueMutex);
    S().msgQueue.push_back(std::move(action));
}

bool MainThreadDispatcher::allowDispatch() {
    std::lock_guard lock(S().queueMutex);
    return !S().msgQueue.empty();
}

void MainThreadDispatcher::dispatchMessage() {
    std::vector<Action> batch;
    {
        std::lock_guard lock(S().queueMutex);
        if (S().msgQueue.empty()) return;
        // The swap takes the whole queue and frees the lock before any action runs. Other threads
        // can go on posting meanwhile; what they add waits for the next call.
        batch.swap(S().msgQueue);
    }
    for (auto& action : batch)
        action();
}

void MainThreadDispatcher::Reset() {
    {
        std::lock_guard lock(S().queueMutex);
        S().msgQueue.clear();
    }
    S().mainThread.store(std::thread::id{}, std::memory_order_release);
    if (engine::World* world = engine::World::CurrentOrNull())
        if (auto* handle = world->FindService<DispatchHelperHandle>()) handle->helper = nullptr;
}

void MainThreadDispatchHelper::Update() {
    if (MainThreadDispatcher::allowDispatch()) MainThreadDispatcher::dispatchMessage();
}

}  // namespace game
