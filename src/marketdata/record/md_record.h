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
inline bool MdParseRecord(const uint8_t* p, size_t avail, MdRecView* out) {
    if (avail < kMdRecHeaderSize) return false;
    const uint16_t type = MdLoad<uint16_t>(p + 36);
    const uint16_t length = MdLoad<uint16_t>(p + 38);
    if (avail - kMdRecHeaderSize < length) return false;
    out->rec = p;
    out->key = reinterpret_cast<const char*>(p);
    out->type = type;
    out->length = length;
    out->body = p + kMdRecHeaderSize;
    return true;
}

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

// Where a key's code lies: after the market prefix, `len` characters.
struct MdCodeSpan {
    uint8_t at;
    uint8_t len;
};

// Why a record cannot be used, or null when it can: unterminated key, a key
// shorter than its market prefix plus ".XX", or a body too short for its type.
// `buf` receives the text. For a record it passes, `span` (when given) receives
// where its code lies, so that the delivery need not look at the key again.
const char* MdRecShortReason(const MdRecView& r, char* buf, size_t cap,
                             MdCodeSpan* span = nullptr);

// The code of a record key: the key without its market prefix (chosen by the
// type) and without its last three characters (".KIND"). Copies it, cut to
// `cap` - 1 characters, into `out`. False (out empty) when the key is
// unterminated or shorter than prefix + 3 characters.
bool MdRecCode(const MdRecView& r, char* out, size_t cap);

// The code of a record MdRecShortReason passed, from the span it gave (market
// prefixes have at most 8 characters): into `out`, a buffer of kMdKeySize bytes,
// NUL-padded from the code's end to byte 32.
inline void MdCopyCode(const MdRecView& r, MdCodeSpan span, char* out) {
    static_assert(kMdKeySize > 32 && kMdKeySize - 1 - 3 <= 32, "every code fits 32 bytes");
    // The 32 bytes from a prefix of at most 8 lie within the 40-byte header. Bytes
    // from the code's end on are cleared in the registers, so the code is stored
    // whole by two wide stores rather than a copy and a separate terminator (a
    // callback reading it at once would wait for the two to be merged).
    const __m128i n = _mm_set1_epi8(static_cast<char>(span.len));
    const __m128i at_lo = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i at_hi = _mm_add_epi8(at_lo, _mm_set1_epi8(16));
    const char* src = r.key + span.at;
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_and_si128(lo, _mm_cmpgt_epi8(n, at_lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                     _mm_and_si128(hi, _mm_cmpgt_epi8(n, at_hi)));
    out[32] = '\0';  // a code of 32 characters (no market prefix)
}

}  // namespace md
