#pragma once
// An allocator whose freed blocks are kept, by size, and handed out again: for the small
// objects a race makes and drops all the time (a timer's state, a tween), so that once a block
// of a size has been seen, making one more costs no trip to the C library. Blocks of up to
// kMaxReusedBytes at the default alignment are kept, for the whole process (never given back, so
// the memory kept is what the most of them alive at once took); others come from and go back
// to operator new as usual. For std::allocate_shared. Thread-safe.
#include <cstddef>
#include <new>

namespace engine {

namespace reused_blocks {

constexpr size_t kMaxReusedBytes = 1024;

void* Take(size_t bytes, size_t alignment);
void Give(void* block, size_t bytes, size_t alignment) noexcept;
// How many freed blocks of this size wait to be used again (for tests).
size_t Waiting(size_t bytes);

}  // namespace reused_blocks

template <class T>
struct ReusedBlocks {
    using value_type = T;
    ReusedBlocks() = default;
    template <class U>
    ReusedBlocks(const ReusedBlocks<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(reused_blocks::Take(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t n) noexcept { reused_blocks::Give(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const ReusedBlocks<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
