#pragma once
// Where Bullet's memory comes from. Bullet allocates as pairs of colliders come and go (each
// new pair of a body and a track piece makes collision algorithms and their arrays, freed when
// the pair ends), which a race does every few frames; its blocks are kept for reuse instead of
// going back to the C library, so that a race, once its first pairs have come and gone, calls
// no allocator from the physics.
#include <cstddef>

namespace engine::physics_internal {

// Puts Bullet's allocations through the reusing allocator. Idempotent, and safe after Bullet has
// already allocated: blocks from its own allocator still go back to it.
void InstallBulletAllocator();

// Keeps at least `count` free blocks for allocations of `size` bytes (up to 64 KiB), made now:
// for what a race meets only later, its first pairs of a new kind and its arrays growing.
void KeepBulletBlocks(size_t size, size_t count);

// The allocator itself, as Bullet calls it.
void* AllocateForBullet(size_t size, int alignment);
void FreeForBullet(void* p);

// What the reusing allocator holds: blocks handed out and kept for reuse, and the bytes of
// both (of the shared sizes; the largest blocks are counted but not measured).
struct BulletMemory {
    size_t blocksInUse = 0, blocksKept = 0;
    size_t bytesInUse = 0, bytesKept = 0;
};
BulletMemory BulletMemoryNow();

}  // namespace engine::physics_internal
