// The record format shared by every market-data feed.
//
// Numbers are little-endian; prices are integers in units of 0.0001, times of
// day HHMMSSmmm integers. Records travel in batches and are byte-packed, so a
// record (and its body's fields) may start at any offset: read them with the
// helpers below (memcpy), never by casting a pointer into a batch.
//
// Batch t_mdbatch:
//   | off | width | field   | meaning                                          |
//   |   0 | u16   | msgtype | 10014                                            |
//   |   2 | u16   | total   | bytes of the batch, header included (empty: 8)   |
//   |   4 | u32   | count   | records that follow                              |
//   |   8 | ...   | records | count records back to back, each 40 + length     |
// Record t_mdrec (header; the body follows at offset 40):
//   | off | width    | field  | meaning                                       |
//   |   0 | char[36] | key    | "MARKET.CODE.KIND", NUL-terminated            |
//   |  36 | u16      | type   | record type (MdRecType)                       |
//   |  38 | u16      | length | body length in bytes                          |
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace md {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the wire is little-endian");

// The header structs, for building into aligned storage. Inside a received
// batch use MdRecView / MdBatchReader instead.
struct t_mdrec {
    char key[36];
    uint16_t type;
    uint16_t length;
};
static_assert(sizeof(t_mdrec) == 40, "record header is 40 bytes");

struct t_mdbatch {
    uint16_t msgtype;
    uint16_t total;
    uint32_t count;
};
static_assert(sizeof(t_mdbatch) == 8, "batch header is 8 bytes");

constexpr uint16_t kMdBatchMsgType = 10014;
constexpr size_t kMdBatchHeaderSize = 8;
constexpr size_t kMdRecHeaderSize = 40;
constexpr size_t kMdKeySize = 36;
constexpr size_t kMdBatchMaxTotal = 65535;  // total is 16 bits

// Record types. The bodies of the ones marked "server" are defined by the
// market-data server and passed through.
enum MdRecType : uint16_t {
    kMdShIndex = 1000,  // SH ZK, MdIndexSnap
    kMdShTrade = 1001,  // SH ZC, MdShTrade
    kMdShQueue = 1002,  // SH WD, order queue
    kMdShL2 = 1004,     // SH L2, MdL2Snap
    kMdSh1005 = 1005,   // server
    kMdSh1007 = 1007,   // server
    kMdSh1008 = 1008,   // server
    kMdSh1009 = 1009,   // server
    kMdSh1010 = 1010,   // server, handled like 1001
    kMdSh1011 = 1011,   // server
    kMdSzIndex = 2000,  // SZ ZK, MdIndexSnap
    kMdSzTrade = 2001,  // SZ ZC, MdSzTrade
    kMdSzQueue = 2002,  // SZ WD, order queue
    kMdSzOrder = 2003,  // SZ ZW, MdSzOrder
    kMdSzL2 = 2004,     // SZ L2, MdL2Snap
    kMdSz2005 = 2005,
    kMdSz2006 = 2006,
    kMdSz2007 = 2007,
    kMdSz2008 = 2008,
    kMdCffex3001 = 3001,
    kMdCffex3002 = 3002,
    kMdCzce4001 = 4001,
    kMdCzce4002 = 4002,
    kMdDce5001 = 5001,
    kMdDce5002 = 5002,
    kMdShfe6001 = 6001,
    kMdShfe6002 = 6002,
    kMdShop8001 = 8001,
    kMdShop8002 = 8002,
    kMdShop8003 = 8003,
    kMdShop8007 = 8007,
    kMdSzop11001 = 11001,
    kMdSzop11002 = 11002,
};

// Little-endian loads and stores at any offset.
template <class T>
inline T MdLoad(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
inline void MdStore(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Length of the market prefix with its dot ("SH." 3, "DCE." 4, "CZCE.",
// "SHFE.", "SHOP.", "SZOP." 5, "CFFEX." 6) for a record type; 0 when the type
// is not one of the listed types.
size_t MdMarketPrefixLen(uint16_t type);

// Least body length a record of `type` needs for the fields the library reads
// (the full body of the types it builds); 0 for types it never reads.
// Order queues need 4 + 820 x entries: see MdRecShortReason().
size_t MdMinBodyLength(uint16_t type);

// One record inside a batch; pointers into the batch.
struct MdRecView {
    const uint8_t* rec;  // start of the record (header)
    const char* key;     // 36 bytes; terminated within them when from MdBatchReader
    uint16_t type;
    uint16_t length;      // body bytes
    const uint8_t* body;  // rec + 40
    size_t Size() const { return kMdRecHeaderSize + length; }
};

// Reads the record header at `p` with `avail` bytes left. False when the
// header or the body does not fit.
bool MdParseRecord(const uint8_t* p, size_t avail, MdRecView* out);

// Characters of the key before its terminator; 36 when unterminated.
// `key` is the start of a whole record header (MdParseRecord checked its 40
// bytes), so three 16-byte loads at 0, 16 and 20 stay inside it; this runs
// once per record on the dispatch path, where a library call per key showed.
inline size_t MdKeyLen(const char* key) {
    static_assert(kMdKeySize == 36 && kMdRecHeaderSize >= 36, "loads stay in the header");
    const __m128i zero = _mm_setzero_si128();
    const auto zeros = [&](size_t at) -> uint64_t {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + at));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    };
    const uint64_t at = zeros(0) | zeros(16) << 16 | zeros(20) << 20;
    return at == 0 ? kMdKeySize : static_cast<size_t>(__builtin_ctzll(at));
}

// Why a record cannot be used, or null when it can: unterminated key, a key
// shorter than its market prefix plus ".XX", or a body too short for its type.
// `buf` receives the text.
const char* MdRecShortReason(const MdRecView& r, char* buf, size_t cap);

// The code of a record key: the key without its market prefix (chosen by the
// type) and without its last three characters (".KIND"). Copies it, cut to
// `cap` - 1 characters, into `out`. False (out empty) when the key is
// unterminated or shorter than prefix + 3 characters.
bool MdRecCode(const MdRecView& r, char* out, size_t cap);

}  // namespace md
