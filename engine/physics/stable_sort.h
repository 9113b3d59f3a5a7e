#pragma once
// Sorting without the heap, for the contact bookkeeping of every physics step.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace engine::physics_internal {

// What std::stable_sort does, through a buffer the caller keeps instead of one from the heap
// on every call: a step allocates nothing once its buffers have grown. Short runs are sorted
// by insertion, then merged in runs of doubling length; both keep equal elements in order.
template <class T, class Less>
void StableSort(std::vector<T>& v, std::vector<T>& scratch, Less less) {
    constexpr size_t kRun = 16;
    const size_t n = v.size();
    for (size_t lo = 0; lo < n; lo += kRun) {
        const size_t hi = std::min(lo + kRun, n);
        for (size_t i = lo + 1; i < hi; ++i) {
            if (!less(v[i], v[i - 1])) continue;
            T moving = std::move(v[i]);
            size_t j = i;
            for (; j > lo && less(moving, v[j - 1]); --j)
                v[j] = std::move(v[j - 1]);
            v[j] = std::move(moving);
        }
    }
    if (n <= kRun) return;
    scratch.resize(n);
    T* from = v.data();
    T* to = scratch.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            std::merge(std::make_move_iterator(from + lo), std::make_move_iterator(from + mid),
                       std::make_move_iterator(from + mid), std::make_move_iterator(from + hi), to + lo,
                       less);
        }
        std::swap(from, to);
    }
    if (from != v.data()) std::move(from, from + n, v.data());
}

}  // namespace engine::physics_internal
