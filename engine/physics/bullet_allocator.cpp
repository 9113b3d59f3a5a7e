#include "engine/physics/bullet_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine::physics_internal {
namespace {

// Each block starts with a header, which keeps the block's size class and a mark that tells
// our blocks from those of Bullet's own allocator, made before ours was installed.
constexpr uint64_t kMark = 0x4c656752616365ull;  // "LegRace"
constexpr size_t kHeader = 16;
constexpr size_t kAlign = 16;
struct alignas(kAlign) Header {
    uint32_t sizeClass;
    uint32_t offset;  // from the start of the C library's block to the header
    uint64_t mark;
};
static_assert(sizeof(Header) == kHeader);

// Classes of 16 bytes up to 512, then doubling up to 64 KiB; larger blocks (the pair cache's
// tables as it grows) go straight to the C library and back.
constexpr size_t kFine = 512 / 16;
constexpr size_t kClasses = kFine + 7;
constexpr uint32_t kDirect = ~0u;

size_t ClassSize(size_t c) {
    return c < kFine ? (c + 1) * 16 : size_t(1024) << (c - kFine);
}
uint32_t ClassOf(size_t size) {
    if (size <= 512) return uint32_t(size == 0 ? 0 : (size - 1) / 16);
    for (size_t c = kFine; c < kClasses; ++c)
        if (size <= ClassSize(c)) return uint32_t(c);
    return kDirect;
}

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
    std::array<size_t, kClasses> keptOf{};  // blocks on each free list
    BulletMemory memory;
};
Pool& ThePool() {
    // Never destroyed: Bullet objects may outlive every static at exit.
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

void* AllocateForBullet(size_t size, int alignment) {
    const size_t align = std::max(size_t(alignment), kAlign);
    // Nothing in Bullet asks for more than 16 bytes of alignment; should something, it is served
    // unshared, as are the largest blocks.
    const uint32_t c = align > kAlign ? kDirect : ClassOf(size);
    Pool& pool = ThePool();
    void* block = nullptr;
    {
        std::lock_guard lock(pool.mutex);
        if (c != kDirect && pool.free[c]) {
            FreeBlock* f = pool.free[c];
            pool.free[c] = f->next;
            block = f;
            --pool.keptOf[c];
            --pool.memory.blocksKept;
            pool.memory.bytesKept -= ClassSize(c);
        }
        ++pool.memory.blocksInUse;
        if (c != kDirect) pool.memory.bytesInUse += ClassSize(c);
    }
    size_t offset = 0;
    if (!block && c != kDirect) {
        block = std::aligned_alloc(kAlign, kHeader + ClassSize(c));
    } else if (!block) {
        // The header just before an aligned start.
        offset = align - kHeader;
        block = std::aligned_alloc(align, (align + size + align - 1) / align * align);
    }
    if (!block) {
        std::lock_guard lock(pool.mutex);
        --pool.memory.blocksInUse;
        if (c != kDirect) pool.memory.bytesInUse -= ClassSize(c);
        return nullptr;
    }
    auto* header = reinterpret_cast<Header*>(static_cast<char*>(block) + offset);
    header->sizeClass = c;
    header->offset = uint32_t(offset);
    header->mark = kMark;
    return reinterpret_cast<char*>(header) + kHeader;
}

void KeepBulletBlocks(size_t size, size_t count) {
    const uint32_t c = ClassOf(size);
    if (c == kDirect) return;
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    while (pool.keptOf[c] < count) {
        void* block = std::aligned_alloc(kAlign, kHeader + ClassSize(c));
        if (!block) return;
        auto* f = static_cast<FreeBlock*>(block);
        f->next = pool.free[c];
        pool.free[c] = f;
        ++pool.keptOf[c];
        ++pool.memory.blocksKept;
        pool.memory.bytesKept += ClassSize(c);
    }
}

void FreeForBullet(void* p) {
    if (!p) return;
    auto* header = reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader);
    if (header->mark != kMark) {
        // From Bullet's own allocator, before ours was installed: the real block is noted just
        // before the pointer.
        std::free(static_cast<void**>(p)[-1]);
        return;
    }
    header->mark = 0;  // a stale pointer freed twice is not taken for one of ours again
    const uint32_t c = header->sizeClass;
    Pool& pool = ThePool();
    if (c == kDirect) {
        {
            std::lock_guard lock(pool.mutex);
            --pool.memory.blocksInUse;
        }
        std::free(reinterpret_cast<char*>(header) - header->offset);
        return;
    }
    std::lock_guard lock(pool.mutex);
    --pool.memory.blocksInUse;
    pool.memory.bytesInUse -= ClassSize(c);
    auto* f = reinterpret_cast<FreeBlock*>(header);
    f->next = pool.free[c];
    pool.free[c] = f;
    ++pool.keptOf[c];
    ++pool.memory.blocksKept;
    pool.memory.bytesKept += ClassSize(c);
}

void InstallBulletAllocator() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(AllocateForBullet, FreeForBullet); });
}

BulletMemory BulletMemoryNow() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    return pool.memory;
}

}  // namespace engine::physics_internal
