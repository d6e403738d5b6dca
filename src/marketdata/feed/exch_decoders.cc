#include "marketdata/feed/exch_decoders.h"

#include <cstdio>
#include <cstring>

#include "marketdata/feed/feed_bytes.h"

namespace mcb {
namespace {

// ---- record bodies -----------------------------------------------------------

// Level-2 snapshot body (276 bytes), field offsets.
enum L2 : size_t {
    kL2Time = 0,
    kL2Prev = 8,
    kL2Open = 12,
    kL2High = 16,
    kL2Low = 20,
    kL2Last = 24,
    kL2AskP = 28,
    kL2AskV = 68,
    kL2BidP = 108,
    kL2BidV = 148,
    kL2Trades = 188,
    kL2Volume = 192,
    kL2Amount = 200,
    kL2BidTotal = 208,
    kL2AskTotal = 216,
    kL2WavgBid = 224,
    kL2WavgAsk = 228,
    kL2Iopv = 232,
    kL2Special = 236,
    kL2Upper = 240,
    kL2Lower = 244,
    kL2Pe1 = 252,
    kL2Pe2 = 256,
    kL2Change = 260,
    kL2Phase = 264,
    kL2Nav = 272,
    kL2Size = 276,
};

// Index body (40 bytes).
enum ZK : size_t {
    kZkTime = 0,
    kZkOpen = 4,
    kZkHigh = 8,
    kZkLow = 12,
    kZkLast = 16,
    kZkVolume = 20,
    kZkAmount = 28,
    kZkPrev = 36,
    kZkSize = 40,
};

// Order-queue entry (820 bytes): time, side, price, orders, count, int32[200].
constexpr size_t kWdEntry = 820;
constexpr size_t kWdQuantities = 200;
constexpr int32_t kSideBid = 'B';
constexpr int32_t kSideAsk = 'S';

inline void Put32(uint8_t* b, size_t off, int32_t v) { StoreLe<int32_t>(b + off, v); }
inline void Put64(uint8_t* b, size_t off, int64_t v) { StoreLe<int64_t>(b + off, v); }

// A snapshot and its order queue, built aside and then offered to the filter.
struct SnapshotOut {
    uint8_t l2[kL2Size];
    uint8_t bid[kWdEntry];
    uint8_t ask[kWdEntry];
    bool has_bid = false;
    bool has_ask = false;

    SnapshotOut() { std::memset(l2, 0, sizeof(l2)); }

    // Starts a queue entry; the caller stores the quantities (QtyAt) and then
    // the count, which must not exceed the quantities stored.
    uint8_t* Entry(int32_t side, int32_t time, int32_t price, int32_t orders) {
        uint8_t* e = side == kSideBid ? bid : ask;
        (side == kSideBid ? has_bid : has_ask) = true;
        std::memset(e, 0, kWdEntry);
        Put32(e, 0, time);
        Put32(e, 4, side);
        Put32(e, 8, price);
        Put32(e, 12, orders);
        return e;
    }
    static void SetCount(uint8_t* e, int32_t count) { Put32(e, 16, count); }
    static void SetQty(uint8_t* e, size_t i, int32_t q) { Put32(e, 20 + 4 * i, q); }
};

// Appends the snapshot and then its order queue, each when the filter accepts
// its key; the queue record exists only with at least one entry (bid first).
void EmitSnapshot(cBatchWriter* batch, const t_mcbfilter* filter, const char* market,
                  const uint8_t* code, uint16_t l2_type, uint16_t wd_type, const SnapshotOut& s) {
    char key[kKeySize];
    MakeKey(key, market, code, 6, "L2");
    if (MatchSubscription(filter, key)) {
        uint8_t* body = batch->Add(key, l2_type, kL2Size);
        if (body != nullptr) std::memcpy(body, s.l2, kL2Size);
    }
    int entries = (s.has_bid ? 1 : 0) + (s.has_ask ? 1 : 0);
    if (entries == 0) return;
    MakeKey(key, market, code, 6, "WD");
    if (!MatchSubscription(filter, key)) return;
    uint8_t* body = batch->Add(key, wd_type, static_cast<uint16_t>(4 + kWdEntry * entries));
    if (body == nullptr) return;
    StoreLe<uint32_t>(body, static_cast<uint32_t>(entries));
    uint8_t* e = body + 4;
    if (s.has_bid) {
        std::memcpy(e, s.bid, kWdEntry);
        e += kWdEntry;
    }
    if (s.has_ask) std::memcpy(e, s.ask, kWdEntry);
}

// Adds a record of `len` bytes when the filter accepts "<market>.<code>.<kind>".
uint8_t* AddFiltered(cBatchWriter* batch, const t_mcbfilter* filter, const char* market,
                     const uint8_t* code, const char* kind, uint16_t type, uint16_t len) {
    char key[kKeySize];
    MakeKey(key, market, code, 6, kind);
    if (!MatchSubscription(filter, key)) return nullptr;
    return batch->Add(key, type, len);
}

// A stated quantity count, kept within [0, stored].
int32_t CapCount(int64_t stated, size_t stored) {
    if (stated < 0) return 0;
    return stated > static_cast<int64_t>(stored) ? static_cast<int32_t>(stored)
                                                 : static_cast<int32_t>(stated);
}

}  // namespace

// ---- FPGA SZ -------------------------------------------------------------------
//
// Datagram (little-endian):
//   0 u32 message type (0x20002 snapshot, 0x20003 queue, 0x20004 index,
//     0x20005 order, 0x20006 trade); 4 u32 check (0: ignore); 8 char[8] security id.
// Snapshot -> 2004 L2: 16 i64 stamp (time of day); 24 i32 prev close;
//   32/40/48/56 i64 open/high/low/last /100; 64 i64[10] ask prices /100;
//   144 ask volumes /100; 224 bid prices /100; 304 bid volumes /100;
//   384 i64 amount /10000; 392 i32 trades; 396 i64 volume /100;
//   404/412 i64 upper/lower limit /100; 420 char[8] phase.        (428 bytes)
// Queue -> 2002 WD, one entry: 16 stamp; 24 i32 side code '1' B, '2' S;
//   28 i64 price /100; 36 i32 orders; 40 i32 count; 44 i64[50] qty /100. (444)
// Index -> 2000 ZK: 16 stamp; 24..48 open/high/low/last /100; 56 prev /100;
//   64 i64 volume /100; 72 i64 amount /10000.                      (80)
// Order -> 2003 ZW: 16 seq; 24 price; 32 volume /100; 40 stamp; 48 side;
//   49 order type; 50 char[3] stream; 53 u16 channel; source "101 ". (55)
// Trade -> 2001 ZC: 16 seq; 24 bid seq; 32 offer seq; 40 price; 48 volume
//   /100; 56 stamp; 64 exec type; 65 char[3] stream; 68 u16 channel. (70)

void cFpgaSzDecoder::OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter) {
    if (n < 16) return;
    uint32_t type = LoadLe<uint32_t>(d);
    if (LoadLe<uint32_t>(d + 4) == 0) return;
    const uint8_t* sec = d + 8;
    batch_.Reset();
    switch (type) {
        case 0x20002: {
            if (n < 428) return;
            SnapshotOut s;
            uint8_t* b = s.l2;
            Put32(b, kL2Time, TimeOfDay(LoadLe<int64_t>(d + 16)));
            Put32(b, kL2Prev, LoadLe<int32_t>(d + 24));
            const size_t price_at[] = {kL2Open, kL2High, kL2Low, kL2Last};
            for (int i = 0; i < 4; ++i)
                Put32(b, price_at[i], Low32(LoadLe<int64_t>(d + 32 + 8 * i) / 100));
            for (int i = 0; i < 10; ++i) {
                Put32(b, kL2AskP + 4 * i, Low32(LoadLe<int64_t>(d + 64 + 8 * i) / 100));
                Put32(b, kL2AskV + 4 * i, Low32(LoadLe<int64_t>(d + 144 + 8 * i) / 100));
                Put32(b, kL2BidP + 4 * i, Low32(LoadLe<int64_t>(d + 224 + 8 * i) / 100));
                Put32(b, kL2BidV + 4 * i, Low32(LoadLe<int64_t>(d + 304 + 8 * i) / 100));
            }
            Put64(b, kL2Amount, LoadLe<int64_t>(d + 384) / 10000);
            Put32(b, kL2Trades, LoadLe<int32_t>(d + 392));
            Put64(b, kL2Volume, LoadLe<int64_t>(d + 396) / 100);
            Put32(b, kL2Upper, Low32(LoadLe<int64_t>(d + 404) / 100));
            Put32(b, kL2Lower, Low32(LoadLe<int64_t>(d + 412) / 100));
            std::memcpy(b + kL2Phase, d + 420, 8);
            EmitSnapshot(&batch_, filter, "SZ", sec, 2004, 0, s);
            break;
        }
        case 0x20003: {
            if (n < 444) return;
            uint8_t* body = AddFiltered(&batch_, filter, "SZ", sec, "WD", 2002, 4 + kWdEntry);
            if (body == nullptr) return;
            StoreLe<uint32_t>(body, 1);
            uint8_t* e = body + 4;
            int32_t code = LoadLe<int32_t>(d + 24);
            Put32(e, 0, TimeOfDay(LoadLe<int64_t>(d + 16)));
            Put32(e, 4, code == '1' ? kSideBid : code == '2' ? kSideAsk : 0);
            Put32(e, 8, Low32(LoadLe<int64_t>(d + 28) / 100));
            Put32(e, 12, LoadLe<int32_t>(d + 36));
            for (size_t i = 0; i < 50; ++i)
                SnapshotOut::SetQty(e, i, Low32(LoadLe<int64_t>(d + 44 + 8 * i) / 100));
            SnapshotOut::SetCount(e, CapCount(LoadLe<int32_t>(d + 40), 50));
            break;
        }
        case 0x20004: {
            if (n < 80) return;
            uint8_t* b = AddFiltered(&batch_, filter, "SZ", sec, "ZK", 2000, kZkSize);
            if (b == nullptr) return;
            Put32(b, kZkTime, TimeOfDay(LoadLe<int64_t>(d + 16)));
            const size_t at[] = {kZkOpen, kZkHigh, kZkLow, kZkLast, kZkPrev};
            for (int i = 0; i < 5; ++i)
                Put32(b, at[i], Low32(LoadLe<int64_t>(d + 24 + 8 * i) / 100));
            Put64(b, kZkVolume, LoadLe<int64_t>(d + 64) / 100);
            Put64(b, kZkAmount, LoadLe<int64_t>(d + 72) / 10000);
            break;
        }
        case 0x20005: {
            if (n < 55) return;
            uint8_t* b = AddFiltered(&batch_, filter, "SZ", sec, "ZW", 2003, 51);
            if (b == nullptr) return;
            StoreLe<uint16_t>(b + 0, LoadLe<uint16_t>(d + 53));
            Put64(b, 2, LoadLe<int64_t>(d + 16));
            std::memcpy(b + 10, d + 50, 3);
            std::memcpy(b + 13, sec, 8);
            std::memcpy(b + 21, "101 ", 4);
            Put64(b, 25, LoadLe<int64_t>(d + 24));
            Put64(b, 33, LoadLe<int64_t>(d + 32) / 100);
            b[41] = d[48];
            Put64(b, 42, TimeOfDay(LoadLe<int64_t>(d + 40)));
            b[50] = d[49];
            break;
        }
        case 0x20006: {
            if (n < 70) return;
            uint8_t* b = AddFiltered(&batch_, filter, "SZ", sec, "ZC", 2001, 66);
            if (b == nullptr) return;
            StoreLe<uint16_t>(b + 0, LoadLe<uint16_t>(d + 68));
            Put64(b, 2, LoadLe<int64_t>(d + 16));
            std::memcpy(b + 10, d + 65, 3);
            Put64(b, 13, LoadLe<int64_t>(d + 24));
            Put64(b, 21, LoadLe<int64_t>(d + 32));
            std::memcpy(b + 29, sec, 8);
            std::memcpy(b + 37, "101 ", 4);
            Put64(b, 41, LoadLe<int64_t>(d + 40));
            Put64(b, 49, LoadLe<int64_t>(d + 48) / 100);
            b[57] = d[64];
            Put64(b, 58, TimeOfDay(LoadLe<int64_t>(d + 56)));
            break;
        }
        default:
            return;
    }
    Deliver();
}

// ---- FPGA SH -------------------------------------------------------------------
//
// Datagram (little-endian): 0 char kind ('1' snapshot, '2' trade, '3' index);
// 2 u16 check (0: ignore); 4 char[6] security id.
// Snapshot -> 1004 L2 + 1002 WD: 16 i32 HHMMSS x1000; 20..36 i32 prev/open/
//   high/low/last x10; 40 i32 trades; 44 u64 volume /1000; 52 u64 amount
//   /100000; 60/68 u64 bid/ask totals /1000; 76/80 i32 weighted bid/ask x10;
//   84 char[8] phase; 96 i32[10] bid prices x10; 136 u64[10] bid volumes
//   /1000; 216 ask prices; 256 ask volumes; 336/340 u32 bid orders/count,
//   344/348 ask orders/count; 352 u32[50] bid qty /1000; 552 ask qty. (752)
// Trade -> 1001 ZC: 1 flag; 16 i32 channel; 20 i32 seq; 24 i32 time x10;
//   28 i32 price x10; 32 u64 volume /1000 (32 bits); 40 u64 amount /100000;
//   48/56 i64 buy/sell order numbers.                              (64)
// Index -> 1000 ZK: 20 u64 prev /10; 28 open; 36 amount; 44 high; 52 low;
//   60 last (all /10); 68 i32 time x10; 72 u64 volume /1000.        (80)

void cFpgaShDecoder::OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter) {
    if (n < 10) return;
    if (LoadLe<uint16_t>(d + 2) == 0) return;
    const uint8_t* sec = d + 4;
    batch_.Reset();
    switch (d[0]) {
        case '1': {
            if (n < 752) return;
            SnapshotOut s;
            uint8_t* b = s.l2;
            int32_t time = Scaled32(LoadLe<int32_t>(d + 16), 1000);
            Put32(b, kL2Time, time);
            const size_t at[] = {kL2Prev, kL2Open, kL2High, kL2Low, kL2Last};
            for (int i = 0; i < 5; ++i)
                Put32(b, at[i], Scaled32(LoadLe<int32_t>(d + 20 + 4 * i), 10));
            Put32(b, kL2Trades, LoadLe<int32_t>(d + 40));
            Put64(b, kL2Volume, static_cast<int64_t>(LoadLe<uint64_t>(d + 44) / 1000));
            Put64(b, kL2Amount, static_cast<int64_t>(LoadLe<uint64_t>(d + 52) / 100000));
            Put64(b, kL2BidTotal, static_cast<int64_t>(LoadLe<uint64_t>(d + 60) / 1000));
            Put64(b, kL2AskTotal, static_cast<int64_t>(LoadLe<uint64_t>(d + 68) / 1000));
            Put32(b, kL2WavgBid, Scaled32(LoadLe<int32_t>(d + 76), 10));
            Put32(b, kL2WavgAsk, Scaled32(LoadLe<int32_t>(d + 80), 10));
            std::memcpy(b + kL2Phase, d + 84, 8);
            for (int i = 0; i < 10; ++i) {
                Put32(b, kL2BidP + 4 * i, Scaled32(LoadLe<int32_t>(d + 96 + 4 * i), 10));
                Put32(b, kL2BidV + 4 * i, Low32(LoadLe<uint64_t>(d + 136 + 8 * i) / 1000));
                Put32(b, kL2AskP + 4 * i, Scaled32(LoadLe<int32_t>(d + 216 + 4 * i), 10));
                Put32(b, kL2AskV + 4 * i, Low32(LoadLe<uint64_t>(d + 256 + 8 * i) / 1000));
            }
            struct Side {
                int32_t side;
                size_t orders, qty, price;
            } sides[] = {{kSideBid, 336, 352, kL2BidP}, {kSideAsk, 344, 552, kL2AskP}};
            for (const Side& sd : sides) {
                uint32_t orders = LoadLe<uint32_t>(d + sd.orders);
                if (orders == 0) continue;
                uint8_t* e = s.Entry(sd.side, time, LoadLe<int32_t>(b + sd.price),
                                     static_cast<int32_t>(orders));
                for (size_t i = 0; i < 50; ++i)
                    SnapshotOut::SetQty(
                        e, i, static_cast<int32_t>(LoadLe<uint32_t>(d + sd.qty + 4 * i) / 1000));
                SnapshotOut::SetCount(e, CapCount(LoadLe<uint32_t>(d + sd.orders + 4), 50));
            }
            EmitSnapshot(&batch_, filter, "SH", sec, 1004, 1002, s);
            break;
        }
        case '2': {
            if (n < 64) return;
            uint8_t* b = AddFiltered(&batch_, filter, "SH", sec, "ZC", 1001, 52);
            if (b == nullptr) return;
            Put32(b, 0, LoadLe<int32_t>(d + 20));
            Put32(b, 4, LoadLe<int32_t>(d + 16));
            Put32(b, 8, Scaled32(LoadLe<int32_t>(d + 24), 10));
            Put32(b, 12, Scaled32(LoadLe<int32_t>(d + 28), 10));
            Put64(b, 16, Low32(LoadLe<uint64_t>(d + 32) / 1000));
            Put64(b, 24, static_cast<int64_t>(LoadLe<uint64_t>(d + 40) / 100000));
            Put64(b, 32, LoadLe<int64_t>(d + 48));
            Put64(b, 40, LoadLe<int64_t>(d + 56));
            b[48] = d[1];
            break;
        }
        case '3': {
            if (n < 80) return;
            uint8_t* b = AddFiltered(&batch_, filter, "SH", sec, "ZK", 1000, kZkSize);
            if (b == nullptr) return;
            Put32(b, kZkPrev, Low32(LoadLe<uint64_t>(d + 20) / 10));
            Put32(b, kZkOpen, Low32(LoadLe<uint64_t>(d + 28) / 10));
            Put64(b, kZkAmount, static_cast<int64_t>(LoadLe<uint64_t>(d + 36) / 10));
            Put32(b, kZkHigh, Low32(LoadLe<uint64_t>(d + 44) / 10));
            Put32(b, kZkLow, Low32(LoadLe<uint64_t>(d + 52) / 10));
            Put32(b, kZkLast, Low32(LoadLe<uint64_t>(d + 60) / 10));
            Put32(b, kZkTime, Scaled32(LoadLe<int32_t>(d + 68), 10));
            Put64(b, kZkVolume, static_cast<int64_t>(LoadLe<uint64_t>(d + 72) / 1000));
            break;
        }
        default:
            return;
    }
    Deliver();
}

// ---- TAC SH --------------------------------------------------------------------
//
// Datagram: 1 u8, low four bits the kind (0 snapshot, 1 trade, 2 index); the
// message m starts at 2; numbers big-endian; offsets from m.
// Snapshot -> 1004 L2 + 1002 WD: 4 u32 HHMMSS x1000; 10 char[6] security id;
//   16..32 u32 prev/open/high/low/last x10; 40 char[4] phase; 44 u32 trades;
//   48 u64 volume /1000; 56 u64 amount /100000; 64 u64 bid total /1000;
//   72 u32 weighted bid x10; 76 u64 ask total /1000; 84 u32 weighted ask x10;
//   88 u32 IOPV; 124 i64 feed value (low 32 bits); 212/216 u32 bid orders/
//   count, 220 u64[50] bid qty /1000; 620 10 x {u32 price x10, u64 volume
//   /1000} bid levels; 740/744 ask orders/count, 748 ask qty; 1148 ask levels.
//   (m + 1268)
// Trade -> 1001 ZC: 0 u16 seq; 6 char[6] id; 12 u32 time x10; 16 u32 price
//   x10; 20 u64 volume /1000 (32 bits); 28 u64 amount /100000; 36/44 u64
//   buy/sell order; 53 flag; 54 u16 channel.                      (m + 56)
// Index -> 1000 ZK: 4 u32 time x1000; 10 id; 16 u64 prev /10; 24 open;
//   32 amount; 40 high; 48 low; 56 last (all /10); 64 u64 volume /1000. (m + 72)

void cTacShDecoder::OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter) {
    if (n < 2) return;
    const uint8_t* m = d + 2;
    size_t mlen = n - 2;
    batch_.Reset();
    switch (d[1] & 0x0f) {
        case 0: {
            if (mlen < 1268) return;
            SnapshotOut s;
            uint8_t* b = s.l2;
            int32_t time = static_cast<int32_t>(LoadBe<uint32_t>(m + 4) * 1000u);
            Put32(b, kL2Time, time);
            const size_t at[] = {kL2Prev, kL2Open, kL2High, kL2Low, kL2Last};
            for (int i = 0; i < 5; ++i)
                Put32(b, at[i], static_cast<int32_t>(LoadBe<uint32_t>(m + 16 + 4 * i) * 10u));
            std::memcpy(b + kL2Phase, m + 40, 4);
            Put32(b, kL2Trades, static_cast<int32_t>(LoadBe<uint32_t>(m + 44)));
            Put64(b, kL2Volume, static_cast<int64_t>(LoadBe<uint64_t>(m + 48) / 1000));
            Put64(b, kL2Amount, static_cast<int64_t>(LoadBe<uint64_t>(m + 56) / 100000));
            Put64(b, kL2BidTotal, static_cast<int64_t>(LoadBe<uint64_t>(m + 64) / 1000));
            Put32(b, kL2WavgBid, static_cast<int32_t>(LoadBe<uint32_t>(m + 72) * 10u));
            Put64(b, kL2AskTotal, static_cast<int64_t>(LoadBe<uint64_t>(m + 76) / 1000));
            Put32(b, kL2WavgAsk, static_cast<int32_t>(LoadBe<uint32_t>(m + 84) * 10u));
            Put32(b, kL2Iopv, static_cast<int32_t>(LoadBe<uint32_t>(m + 88)));
            Put32(b, kL2Special, Low32(LoadBe<int64_t>(m + 124)));
            for (int i = 0; i < 10; ++i) {
                Put32(b, kL2BidP + 4 * i,
                      static_cast<int32_t>(LoadBe<uint32_t>(m + 620 + 12 * i) * 10u));
                Put32(b, kL2BidV + 4 * i, Low32(LoadBe<uint64_t>(m + 624 + 12 * i) / 1000));
                Put32(b, kL2AskP + 4 * i,
                      static_cast<int32_t>(LoadBe<uint32_t>(m + 1148 + 12 * i) * 10u));
                Put32(b, kL2AskV + 4 * i, Low32(LoadBe<uint64_t>(m + 1152 + 12 * i) / 1000));
            }
            struct Side {
                int32_t side;
                size_t orders, price;
            } sides[] = {{kSideBid, 212, kL2BidP}, {kSideAsk, 740, kL2AskP}};
            for (const Side& sd : sides) {
                uint32_t orders = LoadBe<uint32_t>(m + sd.orders);
                if (static_cast<int32_t>(orders) <= 0) continue;
                uint8_t* e = s.Entry(sd.side, time, LoadLe<int32_t>(b + sd.price),
                                     static_cast<int32_t>(orders));
                for (size_t i = 0; i < 50; ++i)
                    SnapshotOut::SetQty(e, i,
                                        Low32(LoadBe<uint64_t>(m + sd.orders + 8 + 8 * i) / 1000));
                SnapshotOut::SetCount(e, CapCount(LoadBe<uint32_t>(m + sd.orders + 4), 50));
            }
            EmitSnapshot(&batch_, filter, "SH", m + 10, 1004, 1002, s);
            break;
        }
        case 1: {
            if (mlen < 56) return;
            uint8_t* b = AddFiltered(&batch_, filter, "SH", m + 6, "ZC", 1001, 52);
            if (b == nullptr) return;
            Put32(b, 0, LoadBe<uint16_t>(m + 0));
            Put32(b, 4, LoadBe<uint16_t>(m + 54));
            Put32(b, 8, static_cast<int32_t>(LoadBe<uint32_t>(m + 12) * 10u));
            Put32(b, 12, static_cast<int32_t>(LoadBe<uint32_t>(m + 16) * 10u));
            Put64(b, 16, Low32(LoadBe<uint64_t>(m + 20) / 1000));
            Put64(b, 24, static_cast<int64_t>(LoadBe<uint64_t>(m + 28) / 100000));
            Put64(b, 32, LoadBe<int64_t>(m + 36));
            Put64(b, 40, LoadBe<int64_t>(m + 44));
            b[48] = m[53];
            break;
        }
        case 2: {
            if (mlen < 72) return;
            uint8_t* b = AddFiltered(&batch_, filter, "SH", m + 10, "ZK", 1000, kZkSize);
            if (b == nullptr) return;
            Put32(b, kZkTime, static_cast<int32_t>(LoadBe<uint32_t>(m + 4) * 1000u));
            Put32(b, kZkPrev, Low32(LoadBe<uint64_t>(m + 16) / 10));
            Put32(b, kZkOpen, Low32(LoadBe<uint64_t>(m + 24) / 10));
            Put64(b, kZkAmount, static_cast<int64_t>(LoadBe<uint64_t>(m + 32) / 10));
            Put32(b, kZkHigh, Low32(LoadBe<uint64_t>(m + 40) / 10));
            Put32(b, kZkLow, Low32(LoadBe<uint64_t>(m + 48) / 10));
            Put32(b, kZkLast, Low32(LoadBe<uint64_t>(m + 56) / 10));
            Put64(b, kZkVolume, static_cast<int64_t>(LoadBe<uint64_t>(m + 64) / 1000));
            break;
        }
        default:
            return;
    }
    Deliver();
}

// ---- SZ binary messages (TAC SZ and gateway feed) ------------------------------
//
// Body offsets (big-endian), from the first field after the message header:
// Snapshot: 0 i64 stamp; 8 u16 channel; 10 char[3] stream; 13 char[8] id;
//   21 char[4] source; 25 char[8] phase; 33 i64 prev close; 41 i64 trades;
//   49 i64 volume /100; 57 i64 amount /10000; 65 u32 entry count; 69 entries
//   {char[2] type, i64 price (6 decimals), i64 qty /100, u16 level, i64
//   orders, u32 count, count x i64 qty}, each 32 + 8 x count bytes.
// Order -> 2003 (51 bytes, same field order): 0 u16 channel; 2 seq; 10 stream;
//   13 id; 21 source; 25 price; 33 volume /100; 41 side; 42 stamp; 50 type.
// Trade -> 2001 (66 bytes): 0 channel; 2 seq; 10 stream; 13 bid seq; 21 offer
//   seq; 29 id; 37 source; 41 price; 49 volume /100; 57 exec type; 58 stamp.
// Index: 0 stamp; 10 stream; 13 id; 33 prev; 49 volume; 57 amount; 65 u32
//   count; 69 entries {char[2] type, i64 value (6 decimals)}.

namespace {

constexpr size_t kSnapEntryHead = 32;

// Entry type code: the first character, or 'x' and the second as one value.
inline int EntryCode(const uint8_t* e) { return e[0] == 'x' ? 0x100 | e[1] : e[0]; }
constexpr int X(char c) { return 0x100 | static_cast<unsigned char>(c); }

}  // namespace

void cSzBinaryDecoder::Snapshot(const uint8_t* p, size_t n, const t_mcbfilter* filter) {
    if (n < 69) return;
    if (gateway_ && std::memcmp(p + 10, "010", 3) != 0 && std::memcmp(p + 10, "020", 3) != 0 &&
        std::memcmp(p + 10, "030", 3) != 0) {
        return;
    }
    batch_.Reset();
    SnapshotOut s;
    uint8_t* b = s.l2;
    int32_t time = TimeOfDay(LoadBe<int64_t>(p));
    int64_t trades = LoadBe<int64_t>(p + 41);
    Put32(b, kL2Time, time);
    std::memcpy(b + kL2Phase, p + 25, 8);
    Put32(b, kL2Prev, Low32(LoadBe<int64_t>(p + 33)));
    Put32(b, kL2Trades, Low32(trades));
    Put64(b, kL2Volume, LoadBe<int64_t>(p + 49) / 100);
    Put64(b, kL2Amount, LoadBe<int64_t>(p + 57) / 10000);
    uint32_t count = LoadBe<uint32_t>(p + 65);
    if (count & 0x80000000u) count = 0;
    const size_t qmax = gateway_ ? 50 : kWdQuantities;
    size_t off = 69;
    for (uint32_t i = 0; i < count; ++i) {
        if (n - off < kSnapEntryHead) break;
        const uint8_t* e = p + off;
        uint32_t qn = LoadBe<uint32_t>(e + 28);
        if (qn & 0x80000000u) qn = 0;
        uint64_t size = kSnapEntryHead + 8ull * qn;
        if (size > n - off) break;
        off += static_cast<size_t>(size);
        int32_t price = Low32(LoadBe<int64_t>(e + 2) / 100);
        int32_t qty = Low32(LoadBe<int64_t>(e + 10) / 100);
        uint16_t level = LoadBe<uint16_t>(e + 18);
        int code = EntryCode(e);
        switch (code) {
            case '0':
            case '1': {
                if (level < 1 || level > 10) break;
                bool bid = code == '0';
                Put32(b, (bid ? kL2BidP : kL2AskP) + 4 * (level - 1), price);
                Put32(b, (bid ? kL2BidV : kL2AskV) + 4 * (level - 1), qty);
                if (level != 1 || qn == 0) break;
                uint8_t* q =
                    s.Entry(bid ? kSideBid : kSideAsk, time, price, Low32(LoadBe<int64_t>(e + 20)));
                int32_t take = CapCount(qn, qmax);
                for (int32_t k = 0; k < take; ++k)
                    SnapshotOut::SetQty(q, k, Low32(LoadBe<int64_t>(e + 32 + 8 * k) / 100));
                SnapshotOut::SetCount(q, take);
                break;
            }
            case '2':
                Put32(b, kL2Last, price);
                break;
            case '4':
                Put32(b, kL2Open, price);
                break;
            case '7':
                Put32(b, kL2High, price);
                break;
            case '8':
                Put32(b, kL2Low, price);
                break;
            case X('e'): {
                int64_t v = LoadBe<int64_t>(e + 2) / 100;
                Put32(b, kL2Upper, gateway_ && v == 9999999999999LL ? 999999999 : Low32(v));
                break;
            }
            case X('f'):
                Put32(b, kL2Lower, price);
                break;
            default:
                if (!gateway_) break;
                switch (code) {
                    case X('2'):
                        Put32(b, kL2Change, price);
                        break;
                    case X('3'):
                        Put32(b, kL2WavgBid, price);
                        Put64(b, kL2BidTotal, LoadBe<int64_t>(e + 10) / 100);
                        break;
                    case X('4'):
                        Put32(b, kL2WavgAsk, price);
                        Put64(b, kL2AskTotal, LoadBe<int64_t>(e + 10) / 100);
                        break;
                    case X('5'):
                        Put32(b, kL2Pe1, price);
                        break;
                    case X('6'):
                        Put32(b, kL2Pe2, price);
                        break;
                    case X('7'):
                        Put32(b, kL2Nav, price);
                        break;
                    case X('8'):
                        Put32(b, kL2Iopv, price);
                        break;
                    default:
                        break;
                }
        }
    }
    if (gateway_ && trades == 0) Put32(b, kL2Last, LoadLe<int32_t>(b + kL2Prev));
    EmitSnapshot(&batch_, filter, "SZ", p + 13, 2004, 2002, s);
    Deliver();
}

void cSzBinaryDecoder::Order(const uint8_t* p, size_t n, const t_mcbfilter* filter) {
    if (n < 51) return;
    batch_.Reset();
    uint8_t* b = AddFiltered(&batch_, filter, "SZ", p + 13, "ZW", 2003, 51);
    if (b == nullptr) return;
    StoreLe<uint16_t>(b, LoadBe<uint16_t>(p));
    Put64(b, 2, LoadBe<int64_t>(p + 2));
    std::memcpy(b + 10, p + 10, 15);  // stream, id, source
    Put64(b, 25, LoadBe<int64_t>(p + 25));
    Put64(b, 33, LoadBe<int64_t>(p + 33) / 100);
    b[41] = p[41];
    Put64(b, 42, TimeOfDay(LoadBe<int64_t>(p + 42)));
    b[50] = p[50];
    Deliver();
}

void cSzBinaryDecoder::Trade(const uint8_t* p, size_t n, const t_mcbfilter* filter) {
    if (n < 66) return;
    batch_.Reset();
    uint8_t* b = AddFiltered(&batch_, filter, "SZ", p + 29, "ZC", 2001, 66);
    if (b == nullptr) return;
    StoreLe<uint16_t>(b, LoadBe<uint16_t>(p));
    Put64(b, 2, LoadBe<int64_t>(p + 2));
    std::memcpy(b + 10, p + 10, 3);
    Put64(b, 13, LoadBe<int64_t>(p + 13));
    Put64(b, 21, LoadBe<int64_t>(p + 21));
    std::memcpy(b + 29, p + 29, 12);  // id, source
    Put64(b, 41, LoadBe<int64_t>(p + 41));
    Put64(b, 49, LoadBe<int64_t>(p + 49) / 100);
    b[57] = p[57];
    Put64(b, 58, TimeOfDay(LoadBe<int64_t>(p + 58)));
    Deliver();
}

void cSzBinaryDecoder::Index(const uint8_t* p, size_t n, const t_mcbfilter* filter) {
    if (n < 69) return;
    if (gateway_ && std::memcmp(p + 10, "900", 3) != 0) return;
    batch_.Reset();
    uint8_t* b = AddFiltered(&batch_, filter, "SZ", p + 13, "ZK", 2000, kZkSize);
    if (b == nullptr) return;
    Put32(b, kZkTime, TimeOfDay(LoadBe<int64_t>(p)));
    if (gateway_) Put32(b, kZkPrev, Low32(LoadBe<int64_t>(p + 33)));
    Put64(b, kZkVolume, LoadBe<int64_t>(p + 49) / 100);
    Put64(b, kZkAmount, LoadBe<int64_t>(p + 57) / 10000);
    uint32_t count = LoadBe<uint32_t>(p + 65);
    size_t room = (n - 69) / 10;
    if (count > room) count = static_cast<uint32_t>(room);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = p + 69 + 10 * i;
        int32_t v = Low32(LoadBe<int64_t>(e + 2) / 100);
        switch (EntryCode(e)) {
            case '3':
                Put32(b, kZkLast, v);
                break;
            case X('a'):
                Put32(b, kZkPrev, v);
                break;
            case X('b'):
                Put32(b, kZkOpen, v);
                break;
            case X('c'):
                Put32(b, kZkHigh, v);
                break;
            case X('d'):
                Put32(b, kZkLow, v);
                break;
            default:
                break;
        }
    }
    Deliver();
}

// ---- TAC SZ ------------------------------------------------------------------
//
// Datagram: 12 u16 (little-endian) total length; messages from 14, each
// {u16 length, u16 kind (42 snapshot, 43 order, 44 trade, 45 index), length
// bytes of SZ binary body}; the walk ends at the total length (or the end of
// the datagram, whichever comes first) or at a message that runs past it.

cTacSzDecoder::cTacSzDecoder() { std::memset(last_seq_, 0, sizeof(last_seq_)); }

void cTacSzDecoder::CheckSequence(const uint8_t* p, bool order) {
    int channel = LoadBe<uint16_t>(p);
    if (channel > kMaxCheckedChannel) return;
    int64_t n = LoadBe<int64_t>(p + 2);
    int64_t& s = last_seq_[channel];
    const char* tag = order ? "ZW" : "ZC";
    // The number is the feed's and wraps past the largest: whether n lies ahead of s
    // or behind it is the sign of their difference taken around the wrap, so that a
    // gap across the wrap is a gap.
    const int64_t expected = static_cast<int64_t>(static_cast<uint64_t>(s) + 1);
    const int64_t ahead = static_cast<int64_t>(static_cast<uint64_t>(n) - static_cast<uint64_t>(s));
    if (s == 0 || n == expected) {
        s = n;
    } else if (ahead <= 0) {
        std::printf("%s----[Channel]:%d,编号回退%lld,期望收到编号%lld\n", tag, channel,
                    static_cast<long long>(n), static_cast<long long>(expected));
    } else {
        std::printf("%s----[Channel]:%d,编号跳号%lld,期望收到编号%lld\n", tag, channel,
                    static_cast<long long>(n), static_cast<long long>(expected));
        s = n;
    }
}

void cTacSzDecoder::OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter) {
    if (n < 14) return;
    size_t total = LoadLe<uint16_t>(d + 12);
    if (total == 0) return;
    size_t end = total < n ? total : n;
    size_t off = 14;
    while (off + 4 <= end) {
        size_t len = LoadLe<uint16_t>(d + off);
        uint16_t kind = LoadLe<uint16_t>(d + off + 2);
        if (len > end - off - 4) break;
        const uint8_t* p = d + off + 4;
        switch (kind) {
            case 42:
                sz_.Snapshot(p, len, filter);
                break;
            case 43:
                if (len >= 51) {
                    CheckSequence(p, true);
                    sz_.Order(p, len, filter);
                }
                break;
            case 44:
                if (len >= 66) {
                    CheckSequence(p, false);
                    sz_.Trade(p, len, filter);
                }
                break;
            case 45:
                sz_.Index(p, len, filter);
                break;
            default:
                break;
        }
        off += len + 4;
    }
}

}  // namespace mcb
