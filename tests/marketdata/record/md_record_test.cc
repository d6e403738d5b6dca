/*
 * Checks that market-data record bodies encode to packed little-endian layouts, and that batches
 * built with MdBatchBuilder are walked back record by record by MdBatchReader. Each body layout is
 * compared byte for byte with Python's struct module, run as a child process. The sample builders
 * fill every field with a distinct value, and Encoded turns a body into bytes that these
 * comparisons and the batch tables both use. Later tests take one valid batch and damage it in
 * place to pin down where the walk stops, which records are dropped and when the reader logs. The
 * last tests pin down how a record's code is cut out of its key and how the key's length is found.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "marketdata/record/md_batch.h"
#include "marketdata/record/md_bodies.h"

namespace md {
namespace {

// Sample bodies with a distinct value in every field, so a misplaced field
// shows up as a byte difference.
MdIndexSnap SampleIndex() {
    // Fields in encoded order: time, open, high, low, last, volume, amount, prev_close, as the
    // '<iiiiiqqi' format in the layout test lists them.
    return MdIndexSnap{93000123,
                       31000000,
                       31500000,
                       30900000,
                       31234567,
                       0x0102030405060708LL,
                       -0x1112131415161718LL,
                       30800000};
}

MdL2Snap SampleL2() {
    MdL2Snap s{};
    // v goes up once for each ask and each bid volume, so the 20 volumes come out 100, 200, 300
    // and so on, with no two alike.
    int32_t v = 1;
    s.time = 145959999;
    s.reserved0 = 0;
    s.prev_close = 100000;
    s.open = 101000;
    s.high = 103000;
    s.low = 99000;
    s.last = 102000;
    for (int i = 0; i < 10; ++i) {
        s.ask_px[i] = 102100 + i * 100;
        s.ask_vol[i] = v++ * 100;
        s.bid_px[i] = 101900 - i * 100;
        s.bid_vol[i] = v++ * 100;
    }
    s.num_trades = 4567;
    s.total_volume = 123456789012LL;
    s.total_amount = 987654321098LL;
    s.total_bid_vol = 111111111111LL;
    s.total_ask_vol = 222222222222LL;
    s.wavg_bid_px = 100500;
    s.wavg_ask_px = 104500;
    s.iopv = 10234;
    s.feed_value = 77;
    // The packed oracle gives a literal in this field's place, so the test passes only if
    // kMdNoPriceLimit encodes to that value.
    s.upper_limit = kMdNoPriceLimit;
    s.lower_limit = 90000;
    s.reserved1 = 0;
    s.pe1 = 152300;
    s.pe2 = 148800;
    s.change = -100;
    // phase is a fixed 8-byte field that is packed as '8s', so no terminator is stored.
    std::memcpy(s.phase, "T111    ", 8);  // eight characters, no terminator
    s.prev_nav = 10111;
    return s;
}

// Only the first n of the qty slots are set and the rest stay zero from the value-initialisation.
// For example, side 'B' (66) with n = 3 gives 166, 266 and 366 followed by zeros.
MdQueueEntry SampleEntry(int32_t side, int32_t price, int n) {
    MdQueueEntry e{};
    e.time = 93003000;
    e.side = side;
    e.price = price;
    e.orders = 250;
    e.qty_count = n;
    for (int i = 0; i < n; ++i) e.qty[i] = 100 * (i + 1) + side;
    return e;
}

MdShTrade SampleShTrade() {
    // The positional values follow seq, channel, time, price, volume, amount, buy_no, sell_no and
    // the side character, in the order the layout test packs them.
    return MdShTrade{
        123456, 6, 93000540, 1050000, 3000, 3150000, 0x7000000000000001LL, 0x7000000000000002LL,
        'B'};
}

MdSzTrade SampleSzTrade() {
    MdSzTrade t{};
    t.channel = 2011;
    t.appl_seq = 0x0A0B0C0D0E0F1011LL;
    std::memcpy(t.stream_id, "011", 3);
    t.bid_seq = 0x2122232425262728LL;
    t.offer_seq = 0x3132333435363738LL;
    std::memcpy(t.security_id, "000001  ", 8);
    std::memcpy(t.source, "102 ", 4);
    t.price = 123400;
    // A negative volume checks that the signed 64-bit field keeps its sign bytes.
    t.volume = -5;
    t.exec_type = 'F';
    t.time = 93000120;
    return t;
}

MdSzOrder SampleSzOrder() {
    MdSzOrder o{};
    o.channel = 2012;
    o.appl_seq = 0x4142434445464748LL;
    std::memcpy(o.stream_id, "011", 3);
    std::memcpy(o.security_id, "300750  ", 8);
    std::memcpy(o.source, "102 ", 4);
    o.price = 1987600;
    o.volume = 0x5152535455565758LL;
    o.side = '1';
    o.time = 145700999;
    o.ord_type = '2';
    return o;
}

// The buffer is sized from MdLayout<T>::kLen, the encoded length, and not from sizeof(T), so it
// holds exactly the bytes MdEncode writes.
template <class T>
std::vector<uint8_t> Encoded(const T& s) {
    std::vector<uint8_t> out(MdLayout<T>::kLen);
    MdEncode(s, out.data());
    return out;
}

std::string Hex(const std::vector<uint8_t>& v) {
    // Two lowercase digits per byte, high nibble first, to match what Python's bytes.hex() prints.
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t b : v) s += {d[b >> 4], d[b & 15]};
    return s;
}

// Packs with Python's struct module, an oracle independent of the field tables.
std::string PyPack(const std::string& args) {
    // args is pasted into the command line as it stands, so it must be a valid struct.pack
    // argument list with no double quotes. On popen failure the sentinel text can never equal a
    // hex string, so the comparison fails.
    const std::string cmd = std::string(ZOR_PYTHON) +
                            " -c \"import struct,sys; sys.stdout.write(struct.pack(" + args +
                            ").hex())\"";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return "popen failed";
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Each element is written with a leading comma, so callers append the result straight after a
// preceding value.
template <class T>
std::string Ints(const T* a, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "," + std::to_string(a[i]);
    return s;
}

TEST(MdRecordBodies, LayoutsMatchAnIndependentPacker) {
    const MdIndexSnap ix = SampleIndex();
    // An index body is five int32 and two int64 fields with no padding: 5*4 + 2*8 + 4 = 40 bytes.
    EXPECT_EQ(Hex(Encoded(ix)),
              PyPack("'<iiiiiqqi'," + std::to_string(ix.time) + "," + std::to_string(ix.open) +
                     "," + std::to_string(ix.high) + "," + std::to_string(ix.low) + "," +
                     std::to_string(ix.last) + "," + std::to_string(ix.volume) + "," +
                     std::to_string(ix.amount) + "," + std::to_string(ix.prev_close)));

    const MdL2Snap l2 = SampleL2();
    // The L2 format adds up to 276 bytes: 7 ints (28), 40 book ints (160), num_trades (4), four
    // int64 totals (32), 10 ints (40), the 8-byte phase and prev_nav (4). The two reserved fields
    // are packed as literal zeros.
    std::string a = "'<7i40ii4q10i8si'," + std::to_string(l2.time) + ",0," +
                    std::to_string(l2.prev_close) + "," + std::to_string(l2.open) + "," +
                    std::to_string(l2.high) + "," + std::to_string(l2.low) + "," +
                    std::to_string(l2.last) + Ints(l2.ask_px, 10) + Ints(l2.ask_vol, 10) +
                    Ints(l2.bid_px, 10) + Ints(l2.bid_vol, 10) + "," +
                    std::to_string(l2.num_trades) + "," + std::to_string(l2.total_volume) + "," +
                    std::to_string(l2.total_amount) + "," + std::to_string(l2.total_bid_vol) + "," +
                    std::to_string(l2.total_ask_vol) + "," + std::to_string(l2.wavg_bid_px) + "," +
                    std::to_string(l2.wavg_ask_px) + "," + std::to_string(l2.iopv) + "," +
                    std::to_string(l2.feed_value) + ",999999999," + std::to_string(l2.lower_limit) +
                    ",0," + std::to_string(l2.pe1) + "," + std::to_string(l2.pe2) + "," +
                    std::to_string(l2.change) + ",b'T111    '," + std::to_string(l2.prev_nav);
    EXPECT_EQ(Hex(Encoded(l2)), PyPack(a));

    const MdShTrade sh = SampleShTrade();
    // '3x' adds three zero bytes after the side character, so a 52-byte encoding is expected.
    EXPECT_EQ(Hex(Encoded(sh)),
              PyPack("'<iiiiqqqqc3x'," + std::to_string(sh.seq) + "," + std::to_string(sh.channel) +
                     "," + std::to_string(sh.time) + "," + std::to_string(sh.price) + "," +
                     std::to_string(sh.volume) + "," + std::to_string(sh.amount) + "," +
                     std::to_string(sh.buy_no) + "," + std::to_string(sh.sell_no) + ",b'B'"));

    const MdSzTrade szt = SampleSzTrade();
    // '<' packing has no alignment, so the uint16 channel is followed directly by the int64 at
    // offset 2. The whole body is 66 bytes.
    EXPECT_EQ(
        Hex(Encoded(szt)),
        PyPack("'<Hq3sqq8s4sqqcq'," + std::to_string(szt.channel) + "," +
               std::to_string(szt.appl_seq) + ",b'011'," + std::to_string(szt.bid_seq) + "," +
               std::to_string(szt.offer_seq) + ",b'000001  ',b'102 '," + std::to_string(szt.price) +
               "," + std::to_string(szt.volume) + ",b'F'," + std::to_string(szt.time)));

    const MdSzOrder szo = SampleSzOrder();
    // The order body adds up to 51 bytes, with the second character field, ord_type, as its last
    // byte.
    EXPECT_EQ(Hex(Encoded(szo)),
              PyPack("'<Hq3s8s4sqqcqc'," + std::to_string(szo.channel) + "," +
                     std::to_string(szo.appl_seq) + ",b'011',b'300750  ',b'102 '," +
                     std::to_string(szo.price) + "," + std::to_string(szo.volume) + ",b'1'," +
                     std::to_string(szo.time) + ",b'2'"));

    // The second entry uses all 200 quantity slots and the first uses only 3. This shows that
    // unused slots are still encoded, as zeros.
    const MdQueueEntry q[2] = {SampleEntry('B', 101900, 3), SampleEntry('S', 102100, 200)};
    std::vector<uint8_t> body(MdQueueBodyLen(2));
    MdEncodeQueue(q, 2, body.data());
    // The queue body is a uint32 entry count followed by entries of 5 + 200 int32 (820 bytes
    // each). 66 and 83 are the side characters 'B' and 'S'.
    EXPECT_EQ(Hex(body),
              PyPack("'<I5i200i5i200i',2,93003000,66,101900,250,3" + Ints(q[0].qty, 200) +
                     ",93003000,83,102100,250,200" + Ints(q[1].qty, 200)));
}

// One record of the round-trip table: a type, its key and its encoded body.
struct RecCase {
    const char* name;
    uint16_t type;
    const char* key;
    // The already-encoded body bytes that Append copies and that the reader must hand back
    // unchanged.
    std::vector<uint8_t> body;
};

std::vector<uint8_t> Opaque(size_t n) {
    std::vector<uint8_t> v(n);
    // The pattern i*7+3 wraps modulo 256, so neighbouring bytes differ and a shifted body shows.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

std::vector<uint8_t> Queue(uint32_t n) {
    // MdEncodeQueue reads only the first n of these two entries, so n may be 1 or 2. The body is 4
    // + n*820 bytes.
    const MdQueueEntry q[2] = {SampleEntry('B', 101900, 10), SampleEntry('S', 102100, 50)};
    std::vector<uint8_t> body(MdQueueBodyLen(n));
    MdEncodeQueue(q, n, body.data());
    return body;
}

std::vector<RecCase> AllRecordTypes() {
    // The server_* rows carry opaque bytes sized at or above each type's least body length, and
    // the DCE row carries an empty body.
    return {
        {"sh_index", kMdShIndex, "SH.000001.ZK", Encoded(SampleIndex())},
        {"sh_trade", kMdShTrade, "SH.600000.ZC", Encoded(SampleShTrade())},
        {"sh_queue_one", kMdShQueue, "SH.600000.WD", Queue(1)},
        {"sh_queue_two", kMdShQueue, "SH.600000.WD", Queue(2)},
        {"sh_l2", kMdShL2, "SH.600000.L2", Encoded(SampleL2())},
        {"sz_index", kMdSzIndex, "SZ.399001.ZK", Encoded(SampleIndex())},
        {"sz_trade", kMdSzTrade, "SZ.000001.ZC", Encoded(SampleSzTrade())},
        {"sz_queue_two", kMdSzQueue, "SZ.000001.WD", Queue(2)},
        {"sz_order", kMdSzOrder, "SZ.300750.ZW", Encoded(SampleSzOrder())},
        {"sz_l2", kMdSzL2, "SZ.000001.L2", Encoded(SampleL2())},
        {"server_1005", kMdSh1005, "SH.600000.L1", Opaque(130)},
        {"server_2006", kMdSz2006, "SZ.000001.JC", Opaque(196)},
        {"server_cffex", kMdCffex3002, "CFFEX.IF2412.L1", Opaque(48)},
        {"server_dce", kMdDce5001, "DCE.m2501.JJ", Opaque(0)},
        {"server_szop", kMdSzop11002, "SZOP.90000001.L1", Opaque(300)},
    };
}

TEST(MdRecordBatch, EveryRecordTypeIsWalkedBackByteForByte) {
    const std::vector<RecCase> cases = AllRecordTypes();
    // The buffer is large enough for all fifteen records, and the loop below asserts that every
    // Append succeeds.
    std::vector<uint8_t> buf(30688);
    MdBatchBuilder b(buf.data(), buf.size());
    std::vector<size_t> offsets;
    for (const RecCase& c : cases) {
        // The builder's size before each Append is where that record will start, and the reader's
        // rec pointers are checked against it below.
        offsets.push_back(b.Size());
        ASSERT_TRUE(b.Append(c.key, c.type, c.body.data(), static_cast<uint16_t>(c.body.size())))
            << c.name;
    }
    // Header as the wire has it.
    EXPECT_EQ(MdLoad<uint16_t>(b.Data()), 10014);
    EXPECT_EQ(MdLoad<uint16_t>(b.Data() + 2), b.Size());
    EXPECT_EQ(MdLoad<uint32_t>(b.Data() + 4), cases.size());

    // Received through an unaligned buffer, as after a frame header.
    std::vector<uint8_t> rx(b.Size() + 1);
    // Copying to offset 1 misaligns every multi-byte field, so the reader's loads must not depend
    // on alignment.
    std::memcpy(rx.data() + 1, b.Data(), b.Size());
    MdBatchReader r(rx.data() + 1, b.Size());
    MdRecView v;
    for (size_t i = 0; i < cases.size(); ++i) {
        const RecCase& c = cases[i];
        ASSERT_TRUE(r.Next(&v)) << c.name;
        EXPECT_EQ(v.rec, rx.data() + 1 + offsets[i]) << c.name;
        EXPECT_STREQ(v.key, c.key) << c.name;
        EXPECT_EQ(v.type, c.type) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(v.body, v.body + v.length), c.body) << c.name;
        // The builder pads every key with zeros to the end of its kMdKeySize bytes.
        for (size_t k = std::strlen(c.key); k < kMdKeySize; ++k) EXPECT_EQ(v.key[k], 0) << c.name;
    }
    // Once all records are read, Next keeps returning false, and no record counts as dropped.
    EXPECT_FALSE(r.Next(&v));
    EXPECT_EQ(r.Dropped(), 0u);
}

template <class T>
bool SameBytes(const T& a, const T& b) {
    // Comparing encodings rather than whole structs keeps any in-memory padding out of the check.
    return Encoded(a) == Encoded(b);
}

TEST(MdRecordBatch, BodiesDecodeToWhatWasEncoded) {
    std::vector<uint8_t> buf(4096);
    MdBatchBuilder b(buf.data(), buf.size());
    // AddRecord writes the record header and returns a pointer to the reserved body bytes, which
    // MdEncode then fills in place.
    MdEncode(SampleSzTrade(), b.AddRecord("SZ.000001.ZC", kMdSzTrade, kMdSzTradeBodyLen));
    MdEncode(SampleSzOrder(), b.AddRecord("SZ.300750.ZW", kMdSzOrder, kMdSzOrderBodyLen));
    std::vector<uint8_t> q = Queue(2);
    b.Append("SH.600000.WD", kMdShQueue, q.data(), static_cast<uint16_t>(q.size()));

    MdBatchReader r(b.Data(), b.Size());
    MdRecView v;
    ASSERT_TRUE(r.Next(&v));
    MdSzTrade t;
    MdDecode(v.body, &t);
    EXPECT_TRUE(SameBytes(t, SampleSzTrade()));
    EXPECT_EQ(t.time, 93000120);
    EXPECT_EQ(t.appl_seq, 0x0A0B0C0D0E0F1011LL);
    ASSERT_TRUE(r.Next(&v));
    MdSzOrder o;
    MdDecode(v.body, &o);
    EXPECT_TRUE(SameBytes(o, SampleSzOrder()));
    ASSERT_TRUE(r.Next(&v));
    // Size is the whole record: 40 header bytes, the 4-byte count and two 820-byte entries.
    EXPECT_EQ(v.Size(), 40u + 4 + 1640);
    ASSERT_EQ(MdQueueCount(v.body), 2u);
    MdQueueEntry e;
    MdDecodeQueueEntry(v.body, 1, &e);
    EXPECT_EQ(e.side, 'S');
    // The second entry starts after the count (4) and one entry (820). Its side is the second
    // int32 of the entry.
    EXPECT_EQ(MdLoad<int32_t>(v.body + 824 + 4), 'S');  // second entry starts 824 into the body
}

TEST(MdRecordBatch, BuilderLimitsAndKeys) {
    // An empty batch is its 8-byte header.
    uint8_t small[8 + 40 + 10];
    // The buffer holds the 8-byte header, one 40-byte record header and 10 body bytes. The third
    // argument caps the batch at 2 records.
    MdBatchBuilder b(small, sizeof small, 2);
    EXPECT_EQ(b.Size(), 8u);
    EXPECT_EQ(b.Count(), 0u);
    EXPECT_EQ(MdLoad<uint16_t>(small + 2), 8);
    // A failed AddRecord leaves the size and the header unchanged.
    EXPECT_EQ(b.AddRecord("SH.1.ZC", 1001, 11), nullptr);  // 59 bytes > 58
    EXPECT_EQ(b.Size(), 8u);
    // A key of 36 characters or more is cut to 35 and terminated.
    const std::string longkey(50, 'K');
    // With a 10-byte body the record fills the 58-byte buffer exactly, even though the key is 50
    // characters long.
    ASSERT_TRUE(b.Append(longkey.c_str(), 9999, "0123456789", 10));
    EXPECT_EQ(MdKeyLen(reinterpret_cast<const char*>(small + 8)), 35u);

    // The record-count limit (255 for the channelised feed).
    std::vector<uint8_t> buf(30688);
    // 255 index records take 8 + 255*80 = 20408 bytes, well inside 30688. So the count cap, not
    // the buffer, is what stops the loop.
    MdBatchBuilder c(buf.data(), buf.size(), 255);
    int n = 0;
    while (c.AddRecord("SZ.000001.ZK", kMdSzIndex, kMdIndexBodyLen) != nullptr) ++n;
    EXPECT_EQ(n, 255);
    // Reset goes back to an empty batch, which is its header alone.
    c.Reset();
    EXPECT_EQ(c.Size(), 8u);
    // The 16-bit total caps the batch at 65535 bytes whatever the buffer.
    std::vector<uint8_t> big(200000);
    MdBatchBuilder d(big.data(), big.size());
    // Each L2 record is 40 + 276 = 316 bytes. 207 records make 8 + 207*316 = 65420, and one more
    // would reach 65736, past the 16-bit total.
    while (d.AddRecord("SZ.000001.L2", kMdSzL2, kMdL2BodyLen) != nullptr) {
    }
    EXPECT_LE(d.Size(), 65535u);
    EXPECT_EQ(MdLoad<uint16_t>(big.data() + 2), d.Size());
}

struct LogSink {
    std::vector<std::string> lines;
    // Each log line is checked to arrive at level 10, and user is the LogSink the reader was
    // given.
    static void Fn(void* user, int level, const char* text) {
        EXPECT_EQ(level, 10);
        static_cast<LogSink*>(user)->lines.emplace_back(text);
    }
};

// A valid batch of three SZ index records, then mutated per case.
std::vector<uint8_t> ThreeRecords() {
    // Each record is a 40-byte header and a 40-byte index body, so records start at offsets 8, 88
    // and 168 and the batch is 248 bytes.
    std::vector<uint8_t> buf(8 + 3 * 80);
    MdBatchBuilder b(buf.data(), buf.size());
    const MdIndexSnap ix = SampleIndex();
    MdEncode(ix, b.AddRecord("SZ.000001.ZK", kMdSzIndex, kMdIndexBodyLen));
    MdEncode(ix, b.AddRecord("SZ.000002.ZK", kMdSzIndex, kMdIndexBodyLen));
    MdEncode(ix, b.AddRecord("SZ.000003.ZK", kMdSzIndex, kMdIndexBodyLen));
    return buf;
}

TEST(MdRecordBatch, WalkStopsAtTotalReceivedAndCountAndDropsBadRecords) {
    struct Case {
        const char* name;
        // mutate may change the bytes, the header fields or the number of bytes counted as
        // received.
        void (*mutate)(std::vector<uint8_t>& b, size_t* received);
        std::vector<std::string> keys;  // codes of the records delivered
        bool logged;
    };
    // Read-off offsets: the second record's length field is at 8+80+38 = 126. A total of 168 ends
    // after the second record. Received counts of 247 and 108 cut into the third record and into
    // the second record's header. In the expected outcomes, any record that the total, the
    // received count or its own length cuts short ends the walk with a log. A count reached early
    // ends it silently. A record with a bad key or a short body is dropped with a log, and the
    // walk goes on to the next one.
    const Case cases[] = {
        {"intact", [](std::vector<uint8_t>&, size_t*) {}, {"000001", "000002", "000003"}, false},
        {"total_smaller_than_data",
         [](std::vector<uint8_t>& b, size_t*) { MdStore<uint16_t>(b.data() + 2, 8 + 160); },
         {"000001", "000002"},
         true},
        {"total_larger_than_received",
         [](std::vector<uint8_t>& b, size_t*) { MdStore<uint16_t>(b.data() + 2, 60000); },
         {"000001", "000002", "000003"},
         false},
        {"received_cuts_last_record",
         [](std::vector<uint8_t>&, size_t* n) { *n -= 1; },
         {"000001", "000002"},
         true},
        {"received_cuts_header",
         [](std::vector<uint8_t>&, size_t* n) { *n = 8 + 80 + 20; },
         {"000001"},
         true},
        {"count_below_records",
         [](std::vector<uint8_t>& b, size_t*) { MdStore<uint32_t>(b.data() + 4, 1); },
         {"000001"},
         false},
        {"count_above_records",
         [](std::vector<uint8_t>& b, size_t*) { MdStore<uint32_t>(b.data() + 4, 0xffffffffu); },
         {"000001", "000002", "000003"},
         true},
        {"length_past_end",
         [](std::vector<uint8_t>& b, size_t*) { MdStore<uint16_t>(b.data() + 8 + 80 + 38, 65535); },
         {"000001"},
         true},
        {"body_short_for_type",  // second record 39 bytes: dropped, walk goes on
         [](std::vector<uint8_t>& b, size_t* n) {
             // Shortening the second record to 39 bytes, one less than an index body, while
             // keeping the batch consistent, lets the third record still be found at its new
             // offset.
             MdStore<uint16_t>(b.data() + 8 + 80 + 38, 39);
             // Erasing the last byte of the second body shifts the third record up by one.
             b.erase(b.begin() + 8 + 80 + 40 + 39);
             MdStore<uint16_t>(b.data() + 2, static_cast<uint16_t>(b.size()));
             *n = b.size();
         },
         {"000001", "000003"},
         true},
        {"key_unterminated",
         [](std::vector<uint8_t>& b, size_t*) { std::memset(b.data() + 8 + 80, 'X', 36); },
         {"000001", "000003"},
         true},
        {"key_too_short",  // "SZ.ZK" is shorter than "SZ." + ".ZK"
         [](std::vector<uint8_t>& b, size_t*) {
             // Clearing all 36 key bytes first keeps the old key's tail from staying after the new
             // terminator.
             std::memset(b.data() + 8, 0, 36);
             std::memcpy(b.data() + 8, "SZ.ZK", 5);
         },
         {"000002", "000003"},
         true},
        {"short_header", [](std::vector<uint8_t>&, size_t* n) { *n = 7; }, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = ThreeRecords();
        size_t received = b.size();
        c.mutate(b, &received);
        LogSink log;
        // received, not the header total, is passed as the buffer length, so each case controls
        // how many bytes the reader may touch.
        MdBatchReader r(b.data(), received, &LogSink::Fn, &log);
        std::vector<std::string> got;
        MdRecView v;
        while (r.Next(&v)) {
            char code[16];
            // Every record the reader delivers must yield a code, because records whose keys fail
            // are expected to be dropped already.
            ASSERT_TRUE(MdRecCode(v, code, sizeof code)) << c.name;
            got.emplace_back(code);
        }
        EXPECT_EQ(got, c.keys) << c.name;
        EXPECT_EQ(!log.lines.empty(), c.logged) << c.name;
        // After the walk ends, a further Next must still return false, whatever ended it.
        EXPECT_FALSE(r.Next(&v)) << c.name;
    }
}

TEST(MdRecordBatch, QueueRecordsNeedTheirEntries) {
    struct Case {
        const char* name;
        uint32_t entries;  // count field
        size_t body;       // body bytes present
        bool kept;
    };
    // 824 bytes is the count plus one 820-byte entry. 0x40000000 * 820 wraps to 0 in 32 bits, so a
    // wrapped size check would wrongly accept the 824-byte body.
    const Case cases[] = {
        {"one_entry", 1, 824, true},
        {"two_entries", 2, 1644, true},
        {"two_claimed_one_present", 2, 824, false},
        {"no_entry", 0, 824, false},
        {"huge_count", 0x40000000u, 824, false},
        {"count_only", 1, 4, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body(c.body, 0);
        MdStore<uint32_t>(body.data(), c.entries);
        std::vector<uint8_t> buf(4096);
        MdBatchBuilder b(buf.data(), buf.size());
        b.Append("SH.600000.WD", kMdShQueue, body.data(), static_cast<uint16_t>(body.size()));
        LogSink log;
        MdBatchReader r(b.Data(), b.Size(), &LogSink::Fn, &log);
        MdRecView v;
        EXPECT_EQ(r.Next(&v), c.kept) << c.name;
        // Each dropped queue record gives exactly one log line, and each kept record gives none.
        EXPECT_EQ(log.lines.size(), c.kept ? 0u : 1u) << c.name;
    }
}

TEST(MdRecordBatch, BodiesShorterThanTheFieldsReadAreDropped) {
    struct Case {
        uint16_t type;
        const char* key;
        uint16_t length;
        bool kept;
    };
    // The boundary pairs come from the encoded lengths: 276 for L2, 51 for an SZ order and 52 for
    // an SH trade. Types with no least body length, listed or not, are kept even when empty.
    const Case cases[] = {
        {kMdSzL2, "SZ.000001.L2", 275, false},     {kMdSzL2, "SZ.000001.L2", 276, true},
        {kMdSzOrder, "SZ.000001.ZW", 50, false},   {kMdShTrade, "SH.600000.ZC", 51, false},
        {kMdShop8002, "SHOP.1000.L1", 243, false}, {kMdShop8002, "SHOP.1000.L1", 244, true},
        {kMdSz2006, "SZ.000001.JC", 195, false},   {kMdCffex3002, "CFFEX.IF01.L1", 47, false},
        {kMdSh1008, "SH.600000.FK", 0, true},      {9999, "XX.YY.ZZ", 0, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body(c.length, 0x11);
        std::vector<uint8_t> buf(1024);
        MdBatchBuilder b(buf.data(), buf.size());
        ASSERT_TRUE(b.Append(c.key, c.type, body.data(), c.length));
        LogSink log;
        MdBatchReader r(b.Data(), b.Size(), &LogSink::Fn, &log);
        MdRecView v;
        EXPECT_EQ(r.Next(&v), c.kept) << c.type << " " << c.length;
        EXPECT_EQ(log.lines.size(), c.kept ? 0u : 1u) << c.type << " " << c.length;
    }
}

TEST(MdRecordKey, CodeStripsMarketPrefixByTypeAndKind) {
    struct Case {
        uint16_t type;
        const char* key;
        bool ok;
        const char* code;
    };
    const Case cases[] = {
        {kMdShL2, "SH.600000.L2", true, "600000"},
        {kMdSzOrder, "SZ.000001.ZW", true, "000001"},
        {kMdCffex3002, "CFFEX.IF2412.L1", true, "IF2412"},
        {kMdDce5001, "DCE.m2501.JJ", true, "m2501"},
        {kMdCzce4002, "CZCE.SR501.L1", true, "SR501"},
        {kMdShop8001, "SHOP.10007000.PC", true, "10007000"},
        {kMdShL2, "SH..L2", true, ""},  // prefix + 3 exactly: empty code
        {kMdShL2, "SH.L2", false, ""},  // shorter: dropped
        {kMdCffex3001, "CFFEX", false, ""},
        {kMdShL2, "", false, ""},
        // The longest keys (35 characters): the code is copied whole.
        {kMdShL2, "SH.01234567890123456789012345678.L2", true, "01234567890123456789012345678"},
        {kMdCffex3002, "CFFEX.01234567890123456789012345.L1", true,
         "01234567890123456789012345"},
        // A type the library does not list has no market prefix.
        {9999, "XX.01234567890123456789012345678.L2", true, "XX.01234567890123456789012345678"},
        {1003, "SH.600000.L2", true, "SH.600000"},
    };
    for (const Case& c : cases) {
        // The header ends its allocation, so a read past it shows under
        // AddressSanitizer; the code goes into a buffer of the key's size (as
        // the callbacks get it) and into a small one.
        std::unique_ptr<uint8_t[]> rec(new uint8_t[kMdRecHeaderSize]());
        std::memcpy(rec.get(), c.key, std::strlen(c.key));
        MdStore<uint16_t>(rec.get() + 36, c.type);
        MdRecView v;
        ASSERT_TRUE(MdParseRecord(rec.get(), kMdRecHeaderSize, &v));
        // "junk" checks that a failed MdRecCode still writes an empty string.
        char code[kMdKeySize] = "junk";
        EXPECT_EQ(MdRecCode(v, code, sizeof code), c.ok) << c.key;
        // The code is the key less the market prefix and the three-character kind suffix. For
        // example, "CFFEX.IF2412.L1" loses 6 + 3 characters and leaves "IF2412".
        EXPECT_STREQ(code, c.code) << c.key;
        char small[16] = "junk";
        EXPECT_EQ(MdRecCode(v, small, sizeof small), c.ok) << c.key;
        // A 16-byte buffer holds at most 15 characters, so longer codes are expected cut to their
        // first 15 characters.
        EXPECT_EQ(std::string(small), std::string(c.code).substr(0, sizeof small - 1)) << c.key;
    }
    // An unterminated key is never read past its 36 bytes.
    uint8_t rec[40];
    // All 36 key bytes are non-zero, so no terminator lies inside the key field.
    std::memset(rec, 'A', 36);
    MdStore<uint16_t>(rec + 36, kMdShL2);
    MdStore<uint16_t>(rec + 38, 0);
    MdRecView v;
    ASSERT_TRUE(MdParseRecord(rec, sizeof rec, &v));
    char code[64];
    EXPECT_FALSE(MdRecCode(v, code, sizeof code));
    // A long code is cut to the output buffer.
    std::memcpy(rec, "SH.0123456789.L2", 17);
    char small[5];
    ASSERT_TRUE(MdRecCode(v, small, sizeof small));
    EXPECT_STREQ(small, "0123");
}

// Types the library does not list have no prefix and no least body, however
// close they lie to listed ones.
TEST(MdRecordKey, TypesOutsideTheListAreUnknown) {
    for (unsigned type : {0u, 999u, 1003u, 1006u, 1012u, 2009u, 3000u, 7001u, 8004u, 9002u,
                          11000u, 11003u, 12001u, 65535u}) {
        // Unlisted types yield 0 from both queries, which is why such records are kept with any
        // body length and keep their whole key minus the suffix.
        EXPECT_EQ(MdMarketPrefixLen(static_cast<uint16_t>(type)), 0u) << type;
        EXPECT_EQ(MdMinBodyLength(static_cast<uint16_t>(type)), 0u) << type;
    }
    // The prefix length counts the dot: "SH." is 3, "CFFEX." is 6 and "SZOP." is 5.
    EXPECT_EQ(MdMarketPrefixLen(kMdShL2), 3u);
    EXPECT_EQ(MdMarketPrefixLen(kMdCffex3002), 6u);
    EXPECT_EQ(MdMarketPrefixLen(kMdSzop11002), 5u);
    EXPECT_EQ(MdMinBodyLength(kMdSzop11002), 236u + 8u);
}

// The key's length is found with wide loads: the terminator at every place,
// with characters after it, and none at all; the header ends its allocation,
// so a load past the 40 bytes shows under AddressSanitizer.
TEST(MdRecordKey, LengthAtEveryPlace) {
    for (size_t at = 0; at <= kMdKeySize; ++at) {
        std::unique_ptr<char[]> header(new char[kMdRecHeaderSize]);
        // Every byte, including the type and length fields after the key, is non-zero, so only the
        // planted terminators can end the scan.
        std::memset(header.get(), 'K', kMdRecHeaderSize);
        // When at is kMdKeySize, no terminator is placed, and the length must stop at the 36-byte
        // field.
        if (at < kMdKeySize) header[at] = '\0';
        // A second terminator two places on checks that the first one found is the one counted.
        if (at + 2 < kMdKeySize) header[at + 2] = '\0';
        EXPECT_EQ(MdKeyLen(header.get()), at) << at;
        // MdKeyLen must agree with strnlen bounded to the key field in every case.
        EXPECT_EQ(MdKeyLen(header.get()), strnlen(header.get(), kMdKeySize)) << at;
    }
}

}  // namespace
}  // namespace md

