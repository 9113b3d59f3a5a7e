#include "engine/flow/reused_blocks.h"

#include <array>
#include <mutex>

namespace engine::reused_blocks {
namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kMaxReusedBytes / kGrain;

// A freed block holds the link to the next one of its class.
struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> heads{};
    std::array<size_t, kClasses> counts{};
};

Lists& Free() {
    // Never destroyed: blocks may be given back while static objects are torn down.
    static Lists* lists = new Lists;
    return *lists;
}

bool Kept(size_t bytes, size_t alignment) {
    return bytes > 0 && bytes <= kMaxReusedBytes && alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}

// The class of a size: all sizes of a class get blocks of the class's largest size.
size_t ClassOf(size_t bytes) {
    return (bytes + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* Take(size_t bytes, size_t alignment) {
    if (!Kept(bytes, alignment)) {
        if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return ::operator new(bytes, std::align_val_t(alignment));
        return ::operator new(bytes);
    }
    const size_t c = ClassOf(bytes);
    Lists& lists = Free();
    {
        std::lock_guard lock(lists.mutex);
        if (FreeBlock* block = lists.heads[c]) {
            lists.heads[c] = block->next;
            --lists.counts[c];
            return block;
        }
    }
    return ::operator new((c + 1) * kGrain);
}

void Give(void* block, size_t bytes, size_t alignment) noexcept {
    if (!block) return;
    if (!Kept(bytes, alignment)) {
        if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(block, std::align_val_t(alignment));
        else
            ::operator delete(block);
        return;
    }
    const size_t c = ClassOf(bytes);
    Lists& lists = Free();
    std::lock_guard lock(lists.mutex);
    auto* free = static_cast<FreeBlock*>(block);
    free->next = lists.heads[c];
    lists.heads[c] = free;
    ++lists.counts[c];
}

size_t Waiting(size_t bytes) {
    if (!Kept(bytes, alignof(std::max_align_t))) return 0;
    Lists& lists = Free();
    std::lock_guard lock(lists.mutex);
    return lists.counts[ClassOf(bytes)];
}

}  // namespace engine::reused_blocks
