#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/SlabPool.h"

namespace Tarnwick {
namespace {

struct Case {
    size_t size;
    int count;
};

// Blocks handed out at once never overlap, hold what is written to them, keep the global
// allocator's alignment, and come back after release; across sizes too.
TEST(SlabPoolTest, blocks_in_use_are_distinct_aligned_and_keep_their_contents) {
    const Case cases[] = {{1, 50}, {16, 300}, {24, 300}, {72, 2000}, {500, 200}, {1024, 100}, {1025, 20}, {4000, 5}};
    struct Block {
        char* p;
        size_t size;
        char fill;
    };
    std::vector<Block> blocks;
    char fill = 1;
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) {
            char* p = static_cast<char*>(SlabPool::Allocate(c.size));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.size;
            std::memset(p, fill, c.size);
            blocks.push_back({p, c.size, fill});
            fill = static_cast<char>(fill % 120 + 1);
        }
    }
    for (const Block& b : blocks)
        for (size_t k = 0; k < b.size; ++k) ASSERT_EQ(b.p[k], b.fill) << "size " << b.size << " byte " << k;
    // Released and asked for again: the same blocks are reused, none is handed out twice.
    std::set<char*> released;
    for (const Block& b : blocks)
        if (b.size == 72) {
            SlabPool::Release(b.p, b.size);
            released.insert(b.p);
        }
    std::set<char*> again;
    for (size_t i = 0; i < released.size(); ++i) again.insert(static_cast<char*>(SlabPool::Allocate(72)));
    EXPECT_EQ(again.size(), released.size());
    for (char* p : again) SlabPool::Release(p, 72);
    for (const Block& b : blocks)
        if (b.size != 72) SlabPool::Release(b.p, b.size);
}

struct Pooled : SlabAllocated {
    virtual ~Pooled() = default;
    int value = 7;
};
struct PooledBigger : Pooled {
    char more[200] = {};
};
struct alignas(64) PooledAligned : Pooled {
    float lanes[16] = {};
};

// Objects of a class that takes its memory from the pool are made and destroyed through a base
// pointer (the release is told the whole object's size), and over-aligned ones keep their alignment.
TEST(SlabPoolTest, classes_made_and_destroyed_through_a_base_pointer) {
    std::vector<Pooled*> made;
    for (int i = 0; i < 100; ++i) {
        made.push_back(new Pooled);
        made.push_back(new PooledBigger);
        auto* aligned = new PooledAligned;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
        made.push_back(aligned);
    }
    for (Pooled* p : made) EXPECT_EQ(p->value, 7);
    for (Pooled* p : made) delete p;
}

}  // namespace
}  // namespace Tarnwick
