#pragma once
// Counts every heap allocation of the program at the C level: malloc, calloc, realloc and the
// aligned allocations are defined here, so that the program's own symbols win over glibc's for
// every library in the process (Bullet allocates through its own aligned allocator, straight
// from malloc; Mesa, SDL and libstdc++'s operator new do too). Each goes on to glibc's own
// implementation. Include it in exactly one file of a benchmark program (each bench/*_bench.cpp
// is a program of its own). `gTracing` set prints the stack of each allocation while it stays
// set, to find them.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <execinfo.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace bench {

// Relaxed atomics: the counts are read on the main thread between frames; any other thread's
// allocations in the process count as well.
inline std::atomic<long> gAllocations{0};
inline std::atomic<long> gFrees{0};
inline std::atomic<bool> gTracing{false};

inline void CountAllocation() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (!gTracing.load(std::memory_order_relaxed)) return;
    // backtrace() allocates on its first call, and printing must not count or trace itself.
    static thread_local bool inside = false;
    if (inside) return;
    inside = true;
    void* frames[24];
    const int n = backtrace(frames, 24);
    static const char kMark[] = "---- allocation\n";
    (void)!write(2, kMark, sizeof kMark - 1);
    backtrace_symbols_fd(frames, n, 2);
    inside = false;
}

}  // namespace bench

extern "C" {

void* malloc(size_t size) noexcept {
    bench::CountAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
    bench::CountAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) noexcept {
    // A realloc is an allocation whenever it may move the block; a realloc to 0 frees.
    if (size != 0) bench::CountAllocation();
    if (p && size == 0) bench::gFrees.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

void free(void* p) noexcept {
    if (p) bench::gFrees.fetch_add(1, std::memory_order_relaxed);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) noexcept {
    bench::CountAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    bench::CountAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    bench::CountAllocation();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) noexcept {
    bench::CountAllocation();
    return __libc_memalign(size_t(sysconf(_SC_PAGESIZE)), size);
}

}  // extern "C"
