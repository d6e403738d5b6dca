#include "ec/md/shared_bufs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "ec/md/mem_pool.h"
#include "marketdata/block_ring.h"

namespace ec {
namespace {

constexpr size_t kSharedBufBytes = cSharedBufs::kBufSize;
constexpr uint32_t kSharedBufCount = cSharedBufs::kCount;

// Every buffer is lent once, aligned and apart from the others; then none is left,
// and any pointer into a buffer names it, any other pointer none.
TEST(MdEcSharedBufs, LendsEachBufferOnceAndFindsItFromAnyByte) {
    cSharedBufs bufs;
    uint8_t outside[16];
    EXPECT_EQ(bufs.Holder(outside), nullptr);  // no slab yet
    EXPECT_EQ(bufs.FreeCount(), kSharedBufCount);
    std::vector<uint8_t*> lent;
    std::set<uint8_t*> seen;
    for (uint32_t i = 0; i < kSharedBufCount; ++i) {
        uint8_t* b = bufs.Take();
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
        EXPECT_TRUE(seen.insert(b).second);
        for (size_t at : {size_t{0}, size_t{1}, kSharedBufBytes / 2, kSharedBufBytes - 1}) ASSERT_EQ(bufs.Holder(b + at), b);
        lent.push_back(b);
    }
    EXPECT_EQ(bufs.Take(), nullptr);
    EXPECT_EQ(bufs.FreeCount(), 0u);
    EXPECT_EQ(bufs.Holder(outside), nullptr);
    EXPECT_EQ(bufs.Holder(nullptr), nullptr);
    uint8_t* last = *seen.rbegin();
    EXPECT_EQ(bufs.Holder(last + kSharedBufBytes), nullptr);  // just past the slab
    EXPECT_EQ(bufs.Holder(*seen.begin() - 1), nullptr);  // just before it
    for (uint8_t* b : lent) bufs.Release(b);
    EXPECT_EQ(bufs.FreeCount(), kSharedBufCount);
}

// A buffer goes back with its last reference, and not before.
TEST(MdEcSharedBufs, TheLastReferenceReturnsTheBuffer) {
    cSharedBufs bufs;
    uint8_t* b = bufs.Take();
    ASSERT_NE(b, nullptr);
    bufs.AddRefs(b, 3);
    bufs.Release(b);      // the taker's
    bufs.Release(b, 2);   // two at once
    EXPECT_EQ(bufs.FreeCount(), kSharedBufCount - 1);
    bufs.Release(b, 0);   // nothing
    bufs.Release(nullptr);
    EXPECT_EQ(bufs.FreeCount(), kSharedBufCount - 1);
    bufs.Release(b);
    EXPECT_EQ(bufs.FreeCount(), kSharedBufCount);
    EXPECT_EQ(bufs.Take(), b);  // lent again, with one reference
    bufs.Release(b);
    EXPECT_EQ(bufs.FreeCount(), kSharedBufCount);
}

// One thread fills buffers and hands them on through a ring, keeping a reference
// while it does; another reads them and drops the last reference. Every buffer is
// seen whole and the slab is whole again at the end, however the two interleave
// (the buffer a reader gives back is written again only after its reads).
TEST(MdEcSharedBufs, BuffersPassBetweenThreadsIntact) {
    cSharedBufs bufs;
    md::BlockRing ring(64);
    constexpr uint32_t kRounds = 20000;
    std::thread reader([&] {
        for (uint32_t got = 0; got < kRounds;) {
            uint8_t* b = ring.Peek();
            if (b == nullptr) {
                std::this_thread::yield();
                continue;
            }
            ring.PopRelease();
            ring.PublishHead();
            uint32_t first, last;
            std::memcpy(&first, b, 4);
            std::memcpy(&last, b + kSharedBufBytes - 4, 4);
            EXPECT_EQ(first, got);
            EXPECT_EQ(last, got);
            bufs.Release(b);
            ++got;
        }
    });
    for (uint32_t i = 0; i < kRounds; ++i) {
        uint8_t* b;
        while ((b = bufs.Take()) == nullptr) std::this_thread::yield();
        std::memcpy(b, &i, 4);
        std::memcpy(b + kSharedBufBytes - 4, &i, 4);
        bufs.AddRefs(b, 1);
        while (ring.PushRun(&b, 1) != 1) std::this_thread::yield();
        bufs.Release(b);
    }
    reader.join();
    EXPECT_EQ(bufs.FreeCount(), kSharedBufCount);
}

// What a dispatch thread of an object the application did not release holds while
// the process exits.
uint8_t* g_lent_buf = nullptr;
void* g_lent_block = nullptr;

// Registered before the buffers and the pool are first used, so it runs after static
// objects made later are destroyed: as a dispatch thread that is still running then.
void UseAfterStaticDestruction() {
    std::memset(g_lent_buf, 0x5a, kSharedBufBytes);
    SharedBufs().Release(g_lent_buf);
    std::memset(g_lent_block, 0x5a, 300);
    GlobalPool().FreeLocked(g_lent_block);
    if (SharedBufs().Take() == nullptr) _exit(3);
}

// The library-wide buffers and block pool stay usable to the very end of the process.
TEST(MdEcSharedBufs, TheLibraryWideBuffersOutliveStaticDestruction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing made yet
    EXPECT_EXIT(
        {
            std::atexit(UseAfterStaticDestruction);
            g_lent_buf = SharedBufs().Take();
            g_lent_block = GlobalPool().AllocLocked(300);
            if (g_lent_buf == nullptr || g_lent_block == nullptr) _exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ec
