/*
 * Exercises ec::memory, a pool of fixed-size block classes, through Malloc, Free, BlockSize and
 * Realloc, plus ec::mem_free. A table-driven suite adds classes to an empty pool and checks which
 * block size each request receives. The remaining tests pin down the block layout and reuse order,
 * the class limit, and how pointers the pool did not hand out are handled. They also cover Realloc
 * moves between classes and the heap, and exclusive block ownership when a mutex is passed to the
 * constructor. Each test builds its own pool, so no pool state is shared between tests.
 */
#include "ec/memory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One table row: classes are fed to AddClass in the listed order, and expected[i] is the block
// size request i must get, with 0 meaning Malloc must return null.
struct PoolCase {
    const char* name;
    std::vector<std::pair<size_t, size_t>> classes;  // block size, count (in adding order)
    std::vector<size_t> requests;
    std::vector<size_t> expected;  // block size handed out, 0 for null
};

class EcPoolSizeClasses : public ::testing::TestWithParam<PoolCase> {};

TEST_P(EcPoolSizeClasses, HandsOutTheExpectedBlocks) {
    const PoolCase& c = GetParam();
    // Six zero arguments give a pool with no classes, so every class here comes from AddClass.
    ec::memory pool(0, 0, 0, 0, 0, 0);
    for (auto& cl : c.classes) pool.AddClass(cl.first, cl.second);
    std::vector<void*> held;
    for (size_t i = 0; i < c.requests.size(); ++i) {
        // Preset to a value no case expects, so a Malloc that hands out a block without writing
        // its size fails the check.
        size_t got = 12345;
        void* p = pool.Malloc(c.requests[i], &got);
        if (c.expected[i] == 0) {
            EXPECT_EQ(p, nullptr) << "request " << i;
        } else {
            ASSERT_NE(p, nullptr) << "request " << i;
            EXPECT_EQ(got, c.expected[i]) << "request " << i;
            EXPECT_EQ(pool.BlockSize(p), c.expected[i]);
            held.push_back(p);
        }
    }
    // Every block handed out is returned, and Free must accept each one.
    for (void* p : held) EXPECT_TRUE(pool.Free(p));
}

// Worked rows: a 100-byte class becomes 112 bytes, the next multiple of 16, so 112 fits but 113
// does not. Classes added as 1024 then 16 are still searched smallest first. A class with size 0
// or count 0 is dropped, leaving one 32-byte block. A 129-byte request exceeds the largest class,
// 128, and gets null rather than a heap block.
INSTANTIATE_TEST_SUITE_P(
    Cases, EcPoolSizeClasses,
    ::testing::Values(
        PoolCase{"SmallFirstThenNextClassThenNull",
                 {{16384, 1}, {262144, 1}},
                 {100, 100, 100},
                 {16384, 262144, 0}},
        // At most two fitting classes are tried, even when a third has room.
        PoolCase{"ThirdClassNotTried", {{16, 1}, {32, 1}, {64, 1}}, {8, 8, 8}, {16, 32, 0}},
        PoolCase{"LargerThanEveryClass", {{64, 2}, {128, 2}}, {129, 128}, {0, 128}},
        PoolCase{"SizeRoundedUpTo16", {{100, 2}}, {112, 113}, {112, 0}},
        PoolCase{"ClassesSortedBySize", {{1024, 1}, {16, 1}}, {10, 10}, {16, 1024}},
        PoolCase{"ZeroSizeOrCountIgnored", {{0, 4}, {64, 0}, {32, 1}}, {1, 1}, {32, 0}}),
    [](const ::testing::TestParamInfo<PoolCase>& i) { return std::string(i.param.name); });

TEST(EcMemory, BlocksComeInAscendingAddressOrderAndFreedBlockIsReusedFirst) {
    // The constructor takes three (size, count) pairs; a zero pair adds nothing.
    ec::memory pool(100, 3, 0, 0, 0, 0);
    void* a = pool.Malloc(1, nullptr);
    void* b = pool.Malloc(1, nullptr);
    void* c = pool.Malloc(1, nullptr);
    ASSERT_TRUE(a && b && c);
    // Blocks of 100 bytes lie 112 bytes apart, the size rounded up to 16. A fourth Malloc finds
    // the pool empty, and once b is freed it is the very next block handed out.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 112);
    EXPECT_EQ(static_cast<char*>(c) - static_cast<char*>(b), 112);
    EXPECT_EQ(pool.Malloc(1, nullptr), nullptr);
    EXPECT_TRUE(pool.Free(b));
    EXPECT_EQ(pool.Malloc(1, nullptr), b);
}

TEST(EcMemory, SeventeenthClassIsIgnored) {
    ec::memory pool(16, 1, 32, 1, 48, 1);
    // Classes of 16*i for i from 4 to 20 follow the three given, in ascending order, so the
    // seventeenth offered is 16*17 = 272 bytes. The count must stop at kMaxClasses, and a 272-byte
    // request must not come from a pool block.
    for (size_t i = 4; i <= 20; ++i) pool.AddClass(16 * i, 1);
    EXPECT_EQ(pool.class_count(), ec::memory::kMaxClasses);
    EXPECT_EQ(pool.BlockSize(pool.Malloc(16 * 17, nullptr)), 0u) << "the 17th class must not exist";
}

TEST(EcMemory, FreeAndBlockSizeOfForeignPointers) {
    ec::memory pool(64, 2, 0, 0, 0, 0);
    void* heap = malloc(64);
    EXPECT_FALSE(pool.Free(heap));
    EXPECT_EQ(pool.BlockSize(heap), 0u);
    // Free accepts a null pointer but refuses a heap pointer, which stays the caller's to free.
    EXPECT_TRUE(pool.Free(nullptr));
    free(heap);
}

// Realloc: pool blocks and heap blocks alike.
TEST(EcMemory, ReallocTable) {
    struct Case {
        const char* name;
        bool from_pool;   // start from a pool block (else heap)
        size_t start;     // size of the starting block request
        size_t size;      // new size
        size_t out_size;  // expected out size
        bool same_block;  // expected to keep the block
    };
    // The pool has classes of 64, 1024 and 4096 bytes, four blocks each. A 600-byte start lands in
    // the 1024 class. A new size of 400 selects that class again and keeps the block, 2000 moves
    // up to 4096, and 10 moves down to 64. A size of 100000 exceeds every class, so out reports
    // exactly the requested size from the heap.
    const Case cases[] = {
        {"pool block still fits, kept", true, 600, 400, 1024, true},
        {"pool block grows into larger class", true, 600, 2000, 4096, false},
        {"pool block far too large moves down", true, 600, 10, 64, false},
        {"grows beyond the pool to the heap", true, 600, 100000, 100000, false},
        {"heap block stays on the heap", false, 100, 5000, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ec::memory pool(64, 4, 1024, 4, 4096, 4);
        size_t got = 0;
        auto* p = static_cast<uint8_t*>(c.from_pool ? pool.Malloc(c.start, &got) : malloc(c.start));
        ASSERT_NE(p, nullptr);
        // Marks the first ten bytes so the check after Realloc shows the contents were carried
        // over on a move.
        for (size_t i = 0; i < 10; ++i) p[i] = static_cast<uint8_t>(i + 1);
        size_t out = 0;
        auto* q = static_cast<uint8_t*>(pool.Realloc(p, c.size, &out));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(out, c.out_size);
        if (c.same_block) {
            EXPECT_EQ(q, p);
        } else if (c.from_pool) {
            EXPECT_NE(q, p);
        }
        for (size_t i = 0; i < 10; ++i) EXPECT_EQ(q[i], i + 1) << "byte " << i;
        // mem_free receives both pool and heap results here, so it must tell them apart.
        ec::mem_free(&pool, q);
    }
}

TEST(EcMemory, ReallocOfNullAndToZero) {
    ec::memory pool(64, 1, 0, 0, 0, 0);
    size_t out = 0;
    // A null pointer makes Realloc allocate: first the single 64-byte block, then, with the pool
    // empty, a heap block whose out size is the 10 requested.
    void* p = pool.Realloc(nullptr, 10, &out);
    EXPECT_EQ(out, 64u);
    EXPECT_EQ(pool.BlockSize(p), 64u);
    void* heap = pool.Realloc(nullptr, 10, &out);  // pool exhausted: heap
    EXPECT_EQ(out, 10u);
    EXPECT_EQ(pool.BlockSize(heap), 0u);
    // Size zero frees the block and returns null with out set to 0, and the pool block becomes
    // available to the next Malloc.
    EXPECT_EQ(pool.Realloc(p, 0, &out), nullptr);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(pool.Malloc(1, nullptr), p) << "the block went back to the pool";
    EXPECT_EQ(pool.Realloc(heap, 0, &out), nullptr);  // freed to the heap
}

// When the only block the pool could give has the old block's size, the old
// block is kept and the new one given back.
TEST(EcMemory, ReallocToSameSizedBlockKeepsOld) {
    ec::memory pool(64, 2, 0, 0, 0, 0);
    void* p = pool.Malloc(64, nullptr);
    size_t out = 0;
    // Shrinking 64 to 20 selects the 64 class again. The spare block obtained must go back,
    // because with only two blocks a leaked spare would make the next Malloc fail.
    EXPECT_EQ(pool.Realloc(p, 20, &out), p);
    EXPECT_EQ(out, 64u);
    EXPECT_NE(pool.Malloc(1, nullptr), nullptr) << "the spare block must be back in the pool";
}

// With a lock, no block is ever handed to two owners at once.
TEST(EcMemory, LockedPoolIsSafeAcrossThreads) {
    std::mutex lock;
    ec::memory pool(64, 8, 0, 0, 0, 0, &lock);
    // One counter per block; a fetch_add that sees a nonzero value means two threads hold the same
    // block.
    std::atomic<int> in_use[8] = {};
    std::atomic<bool> clash{false};
    auto* base = static_cast<uint8_t*>(pool.Malloc(1, nullptr));
    // Blocks are handed out lowest address first, so this block is the area start, and (p - base)
    // / 64 maps each block to an index from 0 to 7.
    pool.Free(base);  // the last block handed back is the lowest: the area start
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                auto* p = static_cast<uint8_t*>(pool.Malloc(1, nullptr));
                if (p == nullptr) continue;
                size_t idx = static_cast<size_t>(p - base) / 64;
                if (in_use[idx].fetch_add(1) != 0) clash = true;
                in_use[idx].fetch_sub(1);
                pool.Free(p);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(clash);
    // Once every thread has freed its blocks, eight allocations must succeed.
    for (int i = 0; i < 8; ++i)
        EXPECT_NE(pool.Malloc(1, nullptr), nullptr) << "all 8 blocks are back";
}

}  // namespace
