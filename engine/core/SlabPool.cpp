#include "engine/core/SlabPool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Tarnwick {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGrain = 16;  // the global allocator's alignment, kept for every block
constexpr size_t kClasses = SlabPool::kMaxBlock / kGrain;
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;  // the unused rest of the newest slab
    char* end = nullptr;
};

// Held for a few instructions, almost never contended (scenes are built on one thread): a flag
// costs one exchange to take and a plain store to give back, half of what a mutex costs.
class PoolLock {
public:
    void lock() noexcept {
        while (held_.exchange(true, std::memory_order_acquire))
            while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    void unlock() noexcept { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

struct Pools {
    PoolLock lock;
    SizeClass classes[kClasses];
    std::vector<void*> slabs;
};

Pools& ThePools() {
    // Never destroyed: objects released during static destruction still find it.
    static Pools* pools = new Pools;
    return *pools;
}

size_t ClassOf(size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* SlabPool::Allocate(size_t size) {
    if (!kPooled || size == 0 || size > kMaxBlock) return ::operator new(size);
    const size_t index = ClassOf(size);
    const size_t block = (index + 1) * kGrain;
    Pools& pools = ThePools();
    std::lock_guard<PoolLock> lock(pools.lock);
    SizeClass& c = pools.classes[index];
    if (FreeBlock* f = c.free) {
        c.free = f->next;
        // The next allocation of this size reads the new head: a scene's worth of released
        // blocks is more than the caches hold, so it is fetched now, while this one is used.
        __builtin_prefetch(c.free);
        return f;
    }
    if (static_cast<size_t>(c.end - c.cursor) < block) {
        char* slab = static_cast<char*>(::operator new(kSlabBytes));
        pools.slabs.push_back(slab);
        c.cursor = slab;
        c.end = slab + kSlabBytes;
    }
    void* out = c.cursor;
    c.cursor += block;
    return out;
}

void SlabPool::Release(void* block, size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size == 0 || size > kMaxBlock) {
        ::operator delete(block);
        return;
    }
    Pools& pools = ThePools();
    std::lock_guard<PoolLock> lock(pools.lock);
    SizeClass& c = pools.classes[ClassOf(size)];
    auto* f = static_cast<FreeBlock*>(block);
    f->next = c.free;
    c.free = f;
}

}  // namespace Tarnwick
