#include "ec/md/mem_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace ec {
namespace {

// Small classes so that exhausting them is cheap: 4 x 32, 16384 x 64, 4 x 128.
class MdEcPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pool.Create(20, 4, 64, 120, 4, &cs)); }

    // The class a granted size names: 1..3, or 0 for an exact heap size.
    int ClassOf(size_t granted) {
        for (int c = 1; c <= 3; ++c)
            if (granted == pool.BlockSize(c)) return c;
        return 0;
    }

    cCritSec cs;
    cMemPool pool;
};

TEST_F(MdEcPoolTest, SizesRoundUpAndClassOneAscends) {
    EXPECT_EQ(pool.BlockSize(1), 32u);
    EXPECT_EQ(pool.BlockSize(2), 64u);
    EXPECT_EQ(pool.BlockSize(3), 128u);
    EXPECT_EQ(pool.FreeBlocks(1), 4u);
    EXPECT_EQ(pool.FreeBlocks(2), 0u);  // made on first use
    char* prev = nullptr;
    for (int i = 0; i < 4; ++i) {
        char* p = static_cast<char*>(pool.Alloc(1));
        if (prev != nullptr) {
            EXPECT_EQ(p, prev + 32);
        }
        prev = p;
    }
    // Slabs start on a cache line: the 64-byte blocks of class 2 each have one.
    size_t granted = 0;
    void* q = pool.Alloc(64, &granted);
    ASSERT_EQ(granted, 64u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(prev - 3 * 32) % 64, 0u);
}

TEST_F(MdEcPoolTest, ClassSelectionByRequestSize) {
    struct Case {
        size_t size;
        int cls;  // expected class, 0 = heap
    };
    const Case cases[] = {
        {0, 1},   {32, 1},     // class 1 while it has blocks
        {33, 2},  {64, 2},     // class 2
        {65, 3},  {128, 3},    // above class 2, within class 3
        {129, 0}, {100000, 0}  // above class 3: heap, exact size
    };
    for (const Case& c : cases) {
        size_t granted = 999;
        void* p = pool.Alloc(c.size, &granted);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(ClassOf(granted), c.cls) << c.size;
        if (c.cls == 0) {
            EXPECT_EQ(granted, c.size);
            EXPECT_EQ(pool.HeapCount(), 1);
        }
        pool.Free(p);
    }
    EXPECT_EQ(pool.HeapCount(), 0);
}

TEST_F(MdEcPoolTest, FallsBackThroughClassesToHeapAndFreeReturnsBlocks) {
    std::vector<void*> c1;
    for (int i = 0; i < 4; ++i) c1.push_back(pool.Alloc(16));
    // Class 1 exhausted: a small request goes to class 2.
    size_t g = 0;
    void* p = pool.Alloc(16, &g);
    EXPECT_EQ(g, 64u);
    pool.Free(p);
    // A block back in class 1 is handed out again (LIFO).
    pool.Free(c1[2]);
    EXPECT_EQ(pool.Alloc(16, &g), c1[2]);
    EXPECT_EQ(g, 32u);

    // Heap blocks are counted while out.
    void* h1 = pool.Alloc(1000);
    void* h2 = pool.Alloc(1000);
    EXPECT_EQ(pool.HeapCount(), 2);
    pool.Free(h1);
    EXPECT_EQ(pool.HeapCount(), 1);
    pool.Free(h2);
    pool.Free(nullptr);
    EXPECT_EQ(pool.HeapCount(), 0);
}

TEST_F(MdEcPoolTest, ClassThreeLendsToClassTwoOnlyWhileMoreThanHalfFree) {
    std::vector<void*> c2;
    for (uint32_t i = 0; i < cMemPool::kClass2Count; ++i) {
        size_t g = 0;
        c2.push_back(pool.Alloc(64, &g));
        ASSERT_EQ(g, 64u);
    }
    // Class 2 exhausted, class 3 four of four free: lends (4 > 2, then 3 > 2).
    size_t g = 0;
    void* a = pool.Alloc(64, &g);
    EXPECT_EQ(g, 128u);
    void* b = pool.Alloc(64, &g);
    EXPECT_EQ(g, 128u);
    // Now exactly half free: the request goes to the heap.
    void* h = pool.Alloc(64, &g);
    EXPECT_EQ(g, 64u);
    EXPECT_EQ(pool.HeapCount(), 1);
    EXPECT_EQ(pool.FreeBlocks(3), 2u);
    // A genuine class-3 request still gets the remaining blocks.
    void* c = pool.Alloc(100, &g);
    EXPECT_EQ(g, 128u);
    for (void* p : {a, b, h, c}) pool.Free(p);
    for (void* p : c2) pool.Free(p);
    EXPECT_EQ(pool.FreeBlocks(2), cMemPool::kClass2Count);
    EXPECT_EQ(pool.FreeBlocks(3), 4u);
    EXPECT_EQ(pool.HeapCount(), 0);
}

TEST_F(MdEcPoolTest, DoubleFreeDoesNotOverrunTheStack) {
    void* p = pool.Alloc(8);
    pool.Free(p);
    pool.Free(p);  // stack is full again: ignored
    EXPECT_EQ(pool.FreeBlocks(1), 4u);
    // A pointer into the middle of a block returns that block.
    char* q = static_cast<char*>(pool.Alloc(8));
    pool.Free(q + 5);
    EXPECT_EQ(pool.Alloc(8), q);
}

TEST(MdEcMemPool, LockedOperationsFromManyThreads) {
    cCritSec cs;
    cMemPool pool;
    ASSERT_TRUE(pool.Create(64, 1024, 128, 256, 64, &cs));
    std::vector<std::thread> th;
    for (int t = 0; t < 4; ++t) {
        th.emplace_back([&pool, t] {
            std::vector<void*> held;
            for (int i = 0; i < 20000; ++i) {
                size_t g = 0;
                void* p = pool.AllocLocked(static_cast<size_t>((i * 37 + t) % 300), &g);
                ASSERT_NE(p, nullptr);
                static_cast<char*>(p)[0] = static_cast<char>(i);
                held.push_back(p);
                if (held.size() > 50) {
                    pool.FreeLocked(held.front());
                    held.erase(held.begin());
                }
            }
            for (void* p : held) pool.FreeLocked(p);
        });
    }
    for (auto& t : th) t.join();
    EXPECT_EQ(pool.HeapCount(), 0);
    EXPECT_EQ(pool.FreeBlocks(1), 1024u);
}

TEST(MdEcMemPool, GlobalPoolClasses) {
    cMemPool& g = GlobalPool();
    EXPECT_EQ(g.BlockSize(1), 320u);
    EXPECT_EQ(g.BlockSize(2), 640u);
    EXPECT_EQ(g.BlockSize(3), 2048u);
    EXPECT_NE(g.Lock(), nullptr);
    size_t granted = 0;
    void* p = g.AllocLocked(0, &granted);
    EXPECT_EQ(granted, 320u);
    g.FreeLocked(p);
}

}  // namespace
}  // namespace ec
