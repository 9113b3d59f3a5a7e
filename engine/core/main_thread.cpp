#include "engine/core/main_thread.h"

#include <atomic>

namespace engine {
namespace {

// std::thread::id is not lock-free atomic everywhere; a flag guards a once-written id instead.
std::atomic<bool> g_known{false};
std::thread::id g_id;
std::atomic_flag g_claimed = ATOMIC_FLAG_INIT;

}  // namespace

void MainThread::Adopt() {
    if (g_claimed.test_and_set(std::memory_order_acq_rel)) return;
    g_id = std::this_thread::get_id();
    g_known.store(true, std::memory_order_release);
}

bool MainThread::IsKnown() {
    return g_known.load(std::memory_order_acquire);
}

bool MainThread::IsCurrent() {
    return IsKnown() && g_id == std::this_thread::get_id();
}

}  // namespace engine
