/*
 * Keeps a locked queue of actions and the identity of the main thread, which together decide
 * whether a posted action runs now or waits. The helper component drains the queue from its
 * Update, so queued work needs init to have run in a world. Until init, no thread counts as the
 * main one and every post is queued.
 */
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

struct DispatchState {
    std::mutex queueMutex;
    std::vector<MainThreadDispatcher::Action> msgQueue;    // guarded by queueMutex
    std::atomic<std::thread::id> mainThread{};             // none until init
    engine::Ref<MainThreadDispatchHelper> dispatchHelper;  // main thread only
};

DispatchState& S() {
    static DispatchState state;
    return state;
}

// A thread the engine does not run on: the service library's, a platform's, a pool's.
bool IsWorkerThread() {
    // While the engine does not yet know its main thread, no thread is taken for a worker, and
    // init accepts its caller.
    return engine::MainThread::IsKnown() && !engine::MainThread::IsCurrent();
}

void CreateHelperObject() {
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) {
        engine::Log::Error("MainThreadDispatcher: no world to run the dispatch component in");
        return;
    }
    engine::SceneObject* holder = world->CreateObject("MainThreadDispatchHelper");
    world->DontDestroyOnLoad(holder);
    S().dispatchHelper = holder->AddComponent<MainThreadDispatchHelper>();
}

}  // namespace

void MainThreadDispatcher::init() {
    if (IsWorkerThread()) {
        // Nor is a dispatch object made from here: scene objects belong to the main thread.
        engine::Log::Warning("Trying to Init a WorkerThread as the MainThread! ");
        return;
    }
    std::thread::id none{};
    // Succeeds only while no thread is recorded, so repeated calls to init keep the first one.
    S().mainThread.compare_exchange_strong(none, std::this_thread::get_id(), std::memory_order_acq_rel);
    // Runs again whenever the component is gone or could not be made, so a later init can repair a
    // call that came before there was a world.
    if (!S().dispatchHelper.Get()) CreateHelperObject();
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
    S().dispatchHelper = nullptr;
}

void MainThreadDispatchHelper::Update() {
    if (MainThreadDispatcher::allowDispatch()) MainThreadDispatcher::dispatchMessage();
}

}  // namespace game
