#pragma once
// Replaces global new and delete to count allocations. Include it from exactly one file of a
// benchmark program (each bench_<file> is one file), before anything that allocates.
#include <atomic>
#include <cstdlib>
#include <new>

// The compiler cannot see that the replaced new and delete match when it inlines one of them
// into library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace Tarnwick::Bench {
// Every allocation through global new since the program started.
inline std::atomic<long> allocations{0};
}  // namespace Tarnwick::Bench

void* operator new(std::size_t size) {
    Tarnwick::Bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
