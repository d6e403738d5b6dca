// The record bodies the library builds and reads, with their byte layouts.
//
// Each body is a plain (aligned) C++ struct plus a field table that gives every
// field's offset in the packed body; MdEncode() and MdDecode() copy field by
// field with memcpy, so 8-byte fields at odd offsets (SZ trade and order) are
// handled byte-exactly. The tables below are the layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "marketdata/record/md_record.h"

namespace md {

// Index snapshot, types 1000 and 2000 (40 bytes).
struct MdIndexSnap {
    int32_t time;        //  0 HHMMSSmmm
    int32_t open;        //  4 index values x 10000
    int32_t high;        //  8
    int32_t low;         // 12
    int32_t last;        // 16
    int64_t volume;      // 20 total volume
    int64_t amount;      // 28 total amount
    int32_t prev_close;  // 36
};

constexpr int32_t kMdNoPriceLimit = 999999999;  // upper limit the feed does not state

// Level-2 snapshot, types 1004 and 2004 (276 bytes).
struct MdL2Snap {
    int32_t time;           //   0
    int32_t reserved0;      //   4
    int32_t prev_close;     //   8
    int32_t open;           //  12
    int32_t high;           //  16
    int32_t low;            //  20
    int32_t last;           //  24
    int32_t ask_px[10];     //  28
    int32_t ask_vol[10];    //  68
    int32_t bid_px[10];     // 108
    int32_t bid_vol[10];    // 148
    int32_t num_trades;     // 188
    int64_t total_volume;   // 192
    int64_t total_amount;   // 200
    int64_t total_bid_vol;  // 208
    int64_t total_ask_vol;  // 216
    int32_t wavg_bid_px;    // 224
    int32_t wavg_ask_px;    // 228
    int32_t iopv;           // 232
    int32_t feed_value;     // 236 (SH TAC only)
    int32_t upper_limit;    // 240 kMdNoPriceLimit when absent
    int32_t lower_limit;    // 244
    int32_t reserved1;      // 248
    int32_t pe1;            // 252
    int32_t pe2;            // 256
    int32_t change;         // 260
    char phase[8];          // 264 not terminated when 8 long
    int32_t prev_nav;       // 272
};

// One order-queue entry (820 bytes); a queue body (types 1002, 2002) is a u32
// entry count (1 or 2) and that many entries, the bid entry first.
struct MdQueueEntry {
    int32_t time;       //  0
    int32_t side;       //  4 'B' (66) or 'S' (83)
    int32_t price;      //  8
    int32_t orders;     // 12 orders at the level
    int32_t qty_count;  // 16 meaningful entries of qty
    int32_t qty[200];   // 20
};

// SH trade, type 1001 (52 bytes; 49..51 unused).
struct MdShTrade {
    int32_t seq;      //  0
    int32_t channel;  //  4
    int32_t time;     //  8
    int32_t price;    // 12
    int64_t volume;   // 16
    int64_t amount;   // 24
    int64_t buy_no;   // 32
    int64_t sell_no;  // 40
    char bs_flag;     // 48
};

// SZ trade, type 2001 (66 bytes).
struct MdSzTrade {
    uint16_t channel;     //  0
    int64_t appl_seq;     //  2
    char stream_id[3];    // 10
    int64_t bid_seq;      // 13
    int64_t offer_seq;    // 21
    char security_id[8];  // 29
    char source[4];       // 37
    int64_t price;        // 41
    int64_t volume;       // 49
    char exec_type;       // 57
    int64_t time;         // 58
};

// SZ order, type 2003 (51 bytes).
struct MdSzOrder {
    uint16_t channel;     //  0
    int64_t appl_seq;     //  2
    char stream_id[3];    // 10
    char security_id[8];  // 13
    char source[4];       // 21
    int64_t price;        // 25
    int64_t volume;       // 33
    char side;            // 41
    int64_t time;         // 42
    char ord_type;        // 50
};

constexpr size_t kMdIndexBodyLen = 40;
constexpr size_t kMdL2BodyLen = 276;
constexpr size_t kMdQueueEntryLen = 820;
constexpr size_t kMdQueueMaxEntries = 2;
constexpr size_t kMdShTradeBodyLen = 52;
constexpr size_t kMdSzTradeBodyLen = 66;
constexpr size_t kMdSzOrderBodyLen = 51;

// Field tables: MdLayout<T>::Fields(s, f) calls f(offset, field) for every
// field of s (const or not).
template <class T>
struct MdLayout;

template <>
struct MdLayout<MdIndexSnap> {
    static constexpr size_t kLen = kMdIndexBodyLen;
    template <class S, class F>
    static void Fields(S& s, F&& f) {
        f(0, s.time), f(4, s.open), f(8, s.high), f(12, s.low), f(16, s.last);
        f(20, s.volume), f(28, s.amount), f(36, s.prev_close);
    }
};

template <>
struct MdLayout<MdL2Snap> {
    static constexpr size_t kLen = kMdL2BodyLen;
    template <class S, class F>
    static void Fields(S& s, F&& f) {
        f(0, s.time), f(4, s.reserved0), f(8, s.prev_close), f(12, s.open), f(16, s.high);
        f(20, s.low), f(24, s.last), f(28, s.ask_px), f(68, s.ask_vol), f(108, s.bid_px);
        f(148, s.bid_vol), f(188, s.num_trades), f(192, s.total_volume), f(200, s.total_amount);
        f(208, s.total_bid_vol), f(216, s.total_ask_vol), f(224, s.wavg_bid_px);
        f(228, s.wavg_ask_px), f(232, s.iopv), f(236, s.feed_value), f(240, s.upper_limit);
        f(244, s.lower_limit), f(248, s.reserved1), f(252, s.pe1), f(256, s.pe2);
        f(260, s.change), f(264, s.phase), f(272, s.prev_nav);
    }
};

template <>
struct MdLayout<MdQueueEntry> {
    static constexpr size_t kLen = kMdQueueEntryLen;
    template <class S, class F>
    static void Fields(S& s, F&& f) {
        f(0, s.time), f(4, s.side), f(8, s.price), f(12, s.orders), f(16, s.qty_count);
        f(20, s.qty);
    }
};

template <>
struct MdLayout<MdShTrade> {
    static constexpr size_t kLen = kMdShTradeBodyLen;
    template <class S, class F>
    static void Fields(S& s, F&& f) {
        f(0, s.seq), f(4, s.channel), f(8, s.time), f(12, s.price), f(16, s.volume);
        f(24, s.amount), f(32, s.buy_no), f(40, s.sell_no), f(48, s.bs_flag);
    }
};

template <>
struct MdLayout<MdSzTrade> {
    static constexpr size_t kLen = kMdSzTradeBodyLen;
    template <class S, class F>
    static void Fields(S& s, F&& f) {
        f(0, s.channel), f(2, s.appl_seq), f(10, s.stream_id), f(13, s.bid_seq);
        f(21, s.offer_seq), f(29, s.security_id), f(37, s.source), f(41, s.price);
        f(49, s.volume), f(57, s.exec_type), f(58, s.time);
    }
};

template <>
struct MdLayout<MdSzOrder> {
    static constexpr size_t kLen = kMdSzOrderBodyLen;
    template <class S, class F>
    static void Fields(S& s, F&& f) {
        f(0, s.channel), f(2, s.appl_seq), f(10, s.stream_id), f(13, s.security_id);
        f(21, s.source), f(25, s.price), f(33, s.volume), f(41, s.side), f(42, s.time);
        f(50, s.ord_type);
    }
};

// Writes `s` as its packed body into out[0, kLen); bytes no field covers are 0.
template <class T>
void MdEncode(const T& s, uint8_t* out) {
    std::memset(out, 0, MdLayout<T>::kLen);
    MdLayout<T>::Fields(s, [out](size_t off, const auto& field) {
        static_assert(std::is_trivially_copyable<std::remove_reference_t<decltype(field)>>::value);
        std::memcpy(out + off, &field, sizeof field);
    });
}

// Reads the packed body in[0, kLen) into `s`.
template <class T>
void MdDecode(const uint8_t* in, T* s) {
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    MdLayout<T>::Fields(
        *s, [in](size_t off, auto& field) { std::memcpy(&field, in + off, sizeof field); });
}

// Order-queue body: entry count and entries.
inline size_t MdQueueBodyLen(size_t entries) { return 4 + kMdQueueEntryLen * entries; }
// Writes a queue body of `n` entries (1 or 2) into `out` (MdQueueBodyLen(n)).
void MdEncodeQueue(const MdQueueEntry* entries, uint32_t n, uint8_t* out);
// Entry count of a queue body, and entry i (the caller checked the length).
inline uint32_t MdQueueCount(const uint8_t* body) { return MdLoad<uint32_t>(body); }
inline void MdDecodeQueueEntry(const uint8_t* body, uint32_t i, MdQueueEntry* e) {
    MdDecode(body + 4 + kMdQueueEntryLen * i, e);
}

}  // namespace md
