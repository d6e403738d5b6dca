/*
 * Tests the md containers. cFixArray has a fixed capacity, and removing an element keeps the order
 * of the rest. cGrowArray grows in fixed steps or by doubling, may take its storage from a
 * cMemPool and returns it on destruction. cPtrFifo is a ring of pointers that holds one fewer than
 * its capacity, is usable only after Init and allocates its storage lazily.
 */
#include "ec/md/containers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ec/md/ptr_fifo.h"

namespace ec {
namespace {

TEST(MdEcFixArray, AppendsUpToCapacityAndTakesFirstMatch) {
    cFixArray<int, 3> a;
    EXPECT_TRUE(a.Append(5));
    EXPECT_TRUE(a.Append(9));
    EXPECT_TRUE(a.Append(6));
    // The fourth Append fails because the capacity is 3.
    EXPECT_FALSE(a.Append(7));
    EXPECT_EQ(a.Count(), 3u);

    // The first match is removed and later elements shift down in order, so {5, 9, 6} becomes {5,
    // 6}.
    EXPECT_EQ(a.TakeFirstIf([](int v) { return v == 9; }), 9);
    ASSERT_EQ(a.Count(), 2u);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1], 6);
    int out = -1;
    // When nothing matches, the call returns false and leaves out untouched.
    EXPECT_FALSE(a.TakeFirstIf([](int v) { return v > 100; }, &out));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(a.FindIf([](int v) { return v == 6; }), &a[1]);
    EXPECT_EQ(a.FindIf([](int v) { return v == 9; }), nullptr);
}

TEST(MdEcFixArray, SortIsStableAscending) {
    struct Pkg {
        uint32_t seq;
        int arrival;
    };
    cFixArray<Pkg, 128> a;
    const Pkg in[] = {{7, 0}, {5, 1}, {7, 2}, {6, 3}, {5, 4}};
    for (const Pkg& p : in) a.Append(p);
    // A stable sort keeps arrival order among equal keys: seq 5 gives arrivals 1 then 4, seq 6
    // gives 3, and seq 7 gives 0 then 2.
    a.Sort([](const Pkg& x, const Pkg& y) { return x.seq < y.seq; });
    const int order[] = {1, 4, 3, 0, 2};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(a[i].arrival, order[i]);
    int sum = 0;
    a.ForEach([&sum](Pkg& p) { sum += static_cast<int>(p.seq); });
    // 7 + 5 + 7 + 6 + 5 = 30 shows ForEach visits all five elements.
    EXPECT_EQ(sum, 30);
}

TEST(MdEcGrowArray, GrowsBySteppingOrDoubling) {
    // With a step of 1024, capacity rises in whole steps: Reserve(1) gives 1024 and Reserve(1025)
    // gives 2048.
    cGrowArray<uint32_t> stepped(1024);
    EXPECT_TRUE(stepped.Reserve(1));
    EXPECT_EQ(stepped.Capacity(), 1024u);
    EXPECT_TRUE(stepped.Reserve(1025));
    EXPECT_EQ(stepped.Capacity(), 2048u);

    cGrowArray<uint32_t> doubling(3, true);
    for (uint32_t i = 0; i < 13; ++i) ASSERT_TRUE(doubling.Append(i));
    EXPECT_EQ(doubling.Capacity(), 24u);  // 3, 6, 12, 24
    for (uint32_t i = 0; i < 13; ++i) EXPECT_EQ(doubling[i], i);

    // A size beyond 64 bits fails and leaves the array as it was.
    EXPECT_FALSE(doubling.Reserve(SIZE_MAX - 5));
    EXPECT_FALSE(stepped.Reserve(SIZE_MAX / 2));
    EXPECT_EQ(doubling.Count(), 13u);
    EXPECT_EQ(doubling[12], 12u);
    doubling.Clear();
    EXPECT_EQ(doubling.Count(), 0u);
    // Clear drops the elements but keeps the storage.
    EXPECT_EQ(doubling.Capacity(), 24u);
}

TEST(MdEcGrowArray, PoolBackedStorageReturnsToThePool) {
    cCritSec cs;
    cMemPool pool;
    ASSERT_TRUE(pool.Create(64, 8, 256, 1024, 8, &cs));
    {
        cGrowArray<char> bytes(10, false, &pool);
        const char text[] = "0123456789abcdefghij";
        ASSERT_TRUE(bytes.Append(text, 5));
        // 10 bytes asked, a 64-byte class-1 block granted: capacity follows it.
        EXPECT_EQ(bytes.Capacity(), 64u);
        // Taking one block leaves 7 free in class 1; the count of 8 after the move shows the class
        // holds 8.
        EXPECT_EQ(pool.FreeBlocks(1), 7u);
        ASSERT_TRUE(bytes.Append(text, 20));
        // 25 bytes no longer fit the next step within 64, so the data moves to a 256-byte class-2
        // block and the 64-byte block goes back.
        ASSERT_TRUE(bytes.Reserve(100));  // moves to class 2, copying
        EXPECT_EQ(bytes.Capacity(), 256u);
        EXPECT_EQ(pool.FreeBlocks(1), 8u);
        EXPECT_EQ(std::string(bytes.Data(), 5), "01234");
        EXPECT_EQ(std::string(bytes.Data() + 5, 20), text);
    }
    EXPECT_EQ(pool.FreeBlocks(2), cMemPool::kClass2Count);
    // A heap count of 0 shows that every allocation was served by the pool.
    EXPECT_EQ(pool.HeapCount(), 0);
}

TEST(MdEcPtrFifo, HoldsCapacityMinusOneInOrder) {
    cPtrFifo none;
    int x = 0;
    // Push on a ring that was never initialized returns -1, and Pop returns false.
    EXPECT_EQ(none.Push(&x), -1);
    EXPECT_EQ(none.Count(), 0u);
    void* out = nullptr;
    EXPECT_FALSE(none.Pop(&out));

    cPtrFifo f;
    ASSERT_TRUE(f.Init(4, true));
    int v[8];
    EXPECT_EQ(f.Push(&v[0]), 1);
    EXPECT_EQ(f.Push(&v[1]), 1);
    EXPECT_EQ(f.Push(&v[2]), 1);
    // Push returns 1 when it stores the pointer and 0 when the ring is full; a capacity of 4 holds
    // 3.
    EXPECT_EQ(f.Push(&v[3]), 0);
    EXPECT_EQ(f.Count(), 3u);
    // Wrap around several times, keeping order.
    int next = 0;
    // Each round pops the oldest pointer and pushes a new one, so five rounds wrap the indices
    // around the 4 slots more than once.
    for (int round = 3; round < 8; ++round) {
        int* p = nullptr;
        ASSERT_TRUE(f.Pop(&p));
        EXPECT_EQ(p, &v[next++]);
        EXPECT_EQ(f.Push(&v[round]), 1);
        EXPECT_EQ(f.Count(), 3u);
    }
}

TEST(MdEcPtrFifo, LockedProducerAndConsumer) {
    cPtrFifo f;
    ASSERT_TRUE(f.Init(64, true));
    constexpr uintptr_t kN = 200000;
    std::thread prod([&f] {
        for (uintptr_t i = 1; i <= kN;) {
            // Values start at 1, so no null pointer is pushed. The producer retries until Push
            // returns 1, so nothing is skipped.
            if (f.Push(reinterpret_cast<void*>(i)) == 1) ++i;
        }
    });
    uintptr_t expect = 1;
    while (expect <= kN) {
        void* p;
        if (f.Pop(&p)) {
            // Values must arrive in exact sequence, which catches loss, duplication or reordering.
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p), expect);
            ++expect;
        }
    }
    prod.join();
    EXPECT_EQ(f.Count(), 0u);
}

TEST(MdEcPtrFifo, LargeRingIsNotTouchedUpFront) {
    // 32 Mi slots (256 MiB): allocation must be lazy, or this test is slow and
    // memory-hungry.
    cPtrFifo f;
    ASSERT_TRUE(f.Init(0x2000000, true));
    EXPECT_EQ(f.Capacity(), 0x2000000u);
    int v;
    // The first Push after a lazy Init must still store the pointer.
    EXPECT_EQ(f.Push(&v), 1);
    EXPECT_EQ(f.Count(), 1u);
}

}  // namespace
}  // namespace ec
