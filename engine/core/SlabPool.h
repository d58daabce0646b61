#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace Tarnwick {

// Memory for the many small, same-sized objects of a scene (scene objects, components). Blocks
// of one size come from large slabs, one after another, so that objects made together lie
// together: a pass over them reads memory in order instead of hopping over the heap. A released
// block goes back to its size's free list and is handed out again; slabs stay for the process.
// Sizes above kMaxBlock, and every size in an address-sanitized build (so that it still sees
// a use after release), go to the global allocator.
class SlabPool {
public:
    static constexpr size_t kMaxBlock = 1024;
    static void* Allocate(size_t size);
    static void Release(void* block, size_t size) noexcept;
};

// Class allocation functions that take memory from SlabPool; a class that derives from this
// gets them for itself and every type derived from it (the destructor must be virtual, so that
// a release is told the size of the whole object).
struct SlabAllocated {
    static void* operator new(size_t size) { return SlabPool::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { SlabPool::Release(block, size); }
    // Over-aligned types take the global allocator's aligned forms.
    static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }
};

// A standard allocator over SlabPool, for the small lists each scene object carries (its
// components): they lie beside the objects instead of in the general heap.
template <typename T>
struct SlabAllocator {
    using value_type = T;
    SlabAllocator() = default;
    template <typename U>
    SlabAllocator(const SlabAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(SlabPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { SlabPool::Release(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const SlabAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Tarnwick
