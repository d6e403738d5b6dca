/*
 * Tests for two buffer types. ec::bytes is a growable byte buffer: its capacity doubles from 4, it
 * takes whole blocks from an ec::memory pool while the pool has them, and it falls back to the
 * heap when the pool runs out. Reserve, Shrink, Erase and set_size are checked with case tables,
 * and a failed allocation must throw std::bad_alloc and keep the contents. ec::fixbuf is a
 * fixed-size buffer made of a 16-byte header and N data bytes. Its big-endian Put calls write at a
 * movable position, size records the highest byte written, and any write that would overflow
 * throws std::out_of_range before a byte changes.
 */
#include "ec/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ec/fixbuf.h"
#include "ec/memory.h"

namespace {

// Copies only the live bytes (size, not capacity) into a string, so contents compare with
// EXPECT_EQ even when they hold zero bytes.
std::string Str(const ec::bytes& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Each case runs a series of Grow or Append steps and checks the final capacity. For example,
// Append 4, 4, 1 holds 4 bytes (capacity 4), then 8 (capacity 8), then 9, which needs 16. A
// zero-size Grow on an empty buffer allocates nothing, so capacity stays 0.
TEST(EcBytes, GrowthDoublesFromFour) {
    struct Case {
        std::vector<size_t> grows;  // successive Grow (or Append) sizes
        bool append;
        size_t capacity;
    };
    const Case cases[] = {
        {{1}, false, 4},       {{5}, false, 8},
        {{10}, true, 16},      {{3, 2}, true, 8},  // 3 fits in 4, then 5 needs 8
        {{4, 4, 1}, true, 16},                     // 4, 8, then 9 needs 16
        {{0}, false, 0},
    };
    for (const Case& c : cases) {
        ec::bytes b;
        // 64 source bytes cover the largest single Append in the table, which is 10.
        std::vector<uint8_t> src(64, 'x');
        for (size_t n : c.grows) {
            if (c.append) {
                b.Append(src.data(), n);
            } else {
                b.Grow(n);
            }
        }
        // The cases have no names, so the first step size identifies which one failed.
        EXPECT_EQ(b.capacity(), c.capacity) << "case with first step " << c.grows[0];
    }
}

// One hundred appends push the capacity through several doublings, and comparing against expect
// shows that each reallocation carried the old bytes over.
TEST(EcBytes, AppendKeepsContentAcrossGrowth) {
    ec::bytes b;
    std::string expect;
    for (int i = 0; i < 100; ++i) {
        std::string piece = "piece" + std::to_string(i) + ";";
        b.Append(piece.data(), piece.size());
        expect += piece;
    }
    EXPECT_EQ(Str(b), expect);
    // A null source or a zero length appends nothing, so size stays unchanged.
    b.Append(nullptr, 5);
    b.Append("z", 0);
    EXPECT_EQ(b.size(), expect.size());
}

// Appending a piece of the buffer itself while it has to grow.
TEST(EcBytes, AppendOfItsOwnBytesSurvivesGrowth) {
    ec::bytes b;
    b.Append("abcd", 4);
    // Capacity is exactly 4 here, so the next Append must reallocate while its source points into
    // the old storage.
    ASSERT_EQ(b.capacity(), 4u);
    b.Append(b.data(), 4);
    // Trace: after the previous Append the buffer is "abcdabcd" (capacity 8). Offset 2 gives
    // "cdab", and the new length of 12 forces growth to 16 while the source again points into the
    // old storage.
    b.Append(b.data() + 2, 4);
    EXPECT_EQ(Str(b), "abcdabcdcdab");
}

TEST(EcBytes, PoolStorageIsWholeBlockAndGoesBackOnDestruction) {
    // As the assertions below show, this pool supplies one 1024-byte block.
    ec::memory pool(1024, 1, 0, 0, 0, 0);
    {
        ec::bytes b(&pool);
        b.Append("abc", 3);
        // A pool block is used whole: capacity reports all 1024 bytes, not the 4 that doubling
        // would give for 3 bytes.
        EXPECT_EQ(b.capacity(), 1024u);
        EXPECT_EQ(pool.BlockSize(b.data()), 1024u);
        ec::bytes c(&pool);  // pool exhausted: heap at the computed capacity
        c.Append("abc", 3);
        EXPECT_EQ(c.capacity(), 4u);
        // BlockSize returns 0 for memory the pool did not supply, which is how the test detects
        // heap storage.
        EXPECT_EQ(pool.BlockSize(c.data()), 0u);
    }
    // Both buffers are destroyed at the end of the scope, so a new Malloc succeeding shows the
    // only block was returned.
    EXPECT_NE(pool.Malloc(1, nullptr), nullptr) << "the destructor must give the block back";
}

TEST(EcBytes, ReserveAllocatesExactlyAndZeroFreesEmptyBuffer) {
    ec::bytes b;
    b.Append("hello", 5);
    // Five bytes already needed capacity 8 (4 doubled), and Reserve below the current capacity
    // changes nothing.
    b.Reserve(3);
    EXPECT_EQ(b.capacity(), 8u);
    b.Reserve(1000);
    // Reserve allocates exactly the amount asked for, 1000, not the power of two 1024.
    EXPECT_EQ(b.capacity(), 1000u);
    EXPECT_EQ(Str(b), "hello");
    b.Reserve(0);  // not empty: nothing
    EXPECT_EQ(b.capacity(), 1000u);
    b.set_size(0);
    EXPECT_EQ(b.capacity(), 1000u) << "emptying keeps the storage";
    // Reserve(0) frees the storage only once the buffer is empty.
    b.Reserve(0);
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_EQ(b.data(), nullptr);
}

// Erase removes up to n bytes at offset and clamps n to the end. For example, (2, 2) turns
// "abcdefgh" into "ab" + "efgh". An offset at or past the length, or n of 0, leaves the buffer
// unchanged, and erasing from an empty buffer is a no-op.
TEST(EcBytes, EraseTable) {
    struct Case {
        size_t offset, n;
        const char* result;
    };
    const Case cases[] = {
        {0, 3, "defgh"},    {2, 2, "abefgh"},
        {5, 3, "abcde"},  // range to the end cuts
        {5, 100, "abcde"},  {0, 8, ""},
        {8, 1, "abcdefgh"},  // offset at the length: nothing
        {9, 1, "abcdefgh"}, {3, 0, "abcdefgh"},
    };
    for (const Case& c : cases) {
        ec::bytes b;
        b.Append("abcdefgh", 8);
        b.Erase(c.offset, c.n);
        EXPECT_EQ(Str(b), c.result) << "Erase(" << c.offset << ", " << c.n << ")";
    }
    ec::bytes empty;
    empty.Erase(0, 5);
    EXPECT_EQ(empty.size(), 0u);
}

// The table shows the Shrink rule. A capacity of 48 is left alone. A buffer more than half full is
// left alone. Otherwise storage is reallocated to the length rounded up to a multiple of 8 (100
// becomes 104), and length 0 frees it.
TEST(EcBytes, ShrinkTable) {
    struct Case {
        const char* name;
        size_t reserve, length, capacity_after;
    };
    const Case cases[] = {
        {"below 64 stays", 48, 10, 48},
        {"more than half used stays", 1024, 513, 1024},
        {"half used shrinks to length rounded to 8", 1024, 512, 512},
        {"100 of 1024 becomes 104", 1024, 100, 104},
        {"empty frees", 1024, 0, 0},
    };
    std::string src(2000, 'q');
    // Cycling through the alphabet means a copy at a wrong offset shows up as a content mismatch,
    // which a constant fill would hide.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<char>('a' + i % 26);
    for (const Case& c : cases) {
        ec::bytes b;
        // Reserve sets the exact starting capacity, so the doubling rule does not decide it.
        b.Reserve(c.reserve);
        b.Append(src.data(), c.length);
        b.Shrink();
        EXPECT_EQ(b.capacity(), c.capacity_after) << c.name;
        EXPECT_EQ(Str(b), src.substr(0, c.length)) << c.name;
    }
}

// As the assertions show, the pool has one 64-byte block and one 1024-byte block. Reserve(1000)
// takes the large block, and Shrink with 10 bytes held moves the contents into the small one.
TEST(EcBytes, ShrinkOnPoolMovesToSmallerClass) {
    ec::memory pool(64, 1, 1024, 1, 0, 0);
    ec::bytes b(&pool);
    b.Reserve(1000);
    ASSERT_EQ(b.capacity(), 1024u);
    b.Append("0123456789", 10);
    b.Shrink();
    EXPECT_EQ(b.capacity(), 64u);
    EXPECT_EQ(pool.BlockSize(b.data()), 64u);
    EXPECT_EQ(Str(b), "0123456789");
    // Malloc(1000) can succeed only if Shrink released the 1024-byte block.
    EXPECT_NE(pool.Malloc(1000, nullptr), nullptr) << "the large block went back";
}

TEST(EcBytes, NoStorageThrowsBadAllocationAndKeepsContent) {
    ec::bytes b;
    b.Append("keep", 4);
    try {
        // A size this close to SIZE_MAX cannot be met, and the buffer must reject it with
        // std::bad_alloc rather than letting the size arithmetic wrap around.
        b.Grow(SIZE_MAX - 2);
        FAIL() << "expected std::bad_alloc";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator aborts instead of failing
    try {
        // The size arithmetic does not overflow here, so this case tests a real allocator failure.
        b.Reserve(SIZE_MAX / 2);
        FAIL() << "expected std::bad_alloc";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
#endif
    // Neither failed allocation may have disturbed the four bytes already held.
    EXPECT_EQ(Str(b), "keep");
    // set_size refuses any size beyond the current capacity.
    EXPECT_THROW(b.set_size(b.capacity() + 1), std::out_of_range);
}

TEST(EcFixbuf, LayoutIsHeaderPlusData) {
    // The header adds exactly 16 bytes with no padding, for both a small and a large N.
    EXPECT_EQ(sizeof(ec::fixbuf<256>), 16u + 256u);
    EXPECT_EQ(sizeof(ec::fixbuf<18432>), 16u + 18432u);
}

TEST(EcFixbuf, BigEndianPositionalWritesAndAppend) {
    ec::fixbuf<32> f;
    // Each Put writes big-endian at position and advances it, raising size whenever position
    // passes it.
    f.PutU8(0x16);
    f.PutU16(0x0303);
    f.PutU64(0x0102030405060708ULL);
    const uint8_t expect[] = {0x16, 0x03, 0x03, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(f.size, sizeof(expect));
    EXPECT_EQ(memcmp(f.data, expect, sizeof(expect)), 0);
    // Rewrite a length field in place: size keeps its high-water mark.
    f.position = 1;
    // Trace: position 1 receives 0xBE then 0xEF and ends at 3, while size keeps its earlier 11.
    f.PutU16(0xBEEF);
    EXPECT_EQ(f.position, 3u);
    EXPECT_EQ(f.size, 11u);
    EXPECT_EQ(f.data[1], 0xBE);
    // Append goes to the end and leaves the position.
    f.Append("xy", 2);
    EXPECT_EQ(f.size, 13u);
    EXPECT_EQ(f.position, 3u);
    EXPECT_EQ(f.data[11], 'x');
    // A null source appends nothing.
    f.Append(nullptr, 4);
    EXPECT_EQ(f.size, 13u);
    f.Reset();
    EXPECT_EQ(f.size, 0u);
    EXPECT_EQ(f.position, 0u);
}

// Filling the data with 0xAA lets the test detect any byte an overflowing write touched. For
// example, PutU16 at 1023 needs bytes 1023 and 1024, one past the end, so it throws, while at 1022
// it fits exactly. Append is checked against size, not position.
TEST(EcFixbuf, OverflowThrowsBeforeWriting) {
    struct Case {
        const char* name;
        uint64_t position, size;
        int op;  // 0 PutU8, 1 PutU16, 2 PutU64, 3 PutBytes(4), 4 Append(4)
        bool throws;
    };
    const Case cases[] = {
        {"PutU16 at 1023", 1023, 1023, 1, true},
        {"PutU16 at 1022 fits", 1022, 1022, 1, false},
        {"PutU8 at 1024", 1024, 1024, 0, true},
        {"PutU64 at 1017", 1017, 1017, 2, true},
        {"PutU64 at 1016 fits", 1016, 1016, 2, false},
        {"PutBytes at 1021", 1021, 1021, 3, true},
        {"Append at size 1021", 0, 1021, 4, true},
        {"position past N", 5000, 5000, 0, true},
    };
    for (const Case& c : cases) {
        auto f = std::make_unique<ec::fixbuf<1024>>();
        memset(f->data, 0xAA, sizeof(f->data));
        f->position = c.position;
        f->size = c.size;
        auto write = [&] {
            switch (c.op) {
                case 0:
                    f->PutU8(1);
                    break;
                case 1:
                    f->PutU16(0x0102);
                    break;
                case 2:
                    f->PutU64(1);
                    break;
                case 3:
                    f->PutBytes("abcd", 4);
                    break;
                default:
                    f->Append("abcd", 4);
                    break;
            }
        };
        if (c.throws) {
            try {
                write();
                ADD_FAILURE() << c.name << ": no exception";
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "out of range") << c.name;
            }
            EXPECT_EQ(f->position, c.position) << c.name;
            EXPECT_EQ(f->size, c.size) << c.name;
            // A position past N has no data byte to inspect, so only the last byte is checked.
            if (c.position < 1024) {
                EXPECT_EQ(f->data[c.position], 0xAA) << c.name << ": nothing written";
            }
            EXPECT_EQ(f->data[1023], 0xAA) << c.name << ": nothing written";
        } else {
            EXPECT_NO_THROW(write()) << c.name;
        }
    }
}

}  // namespace
