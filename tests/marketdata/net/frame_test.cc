// Frame codec and reassembly, with python's zlib CRC and python-lzo as the other side.
#include "marketdata/net/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "md_server_util.h"

namespace {

using mdtest::Hex;
using mdtest::Unhex;
using namespace ZAV;

// Puts tools/mdserver on python's path so that md_server imports beside lzo, zlib and struct.
std::string PyImports() {
    return "import sys\nsys.path.insert(0, '" + std::string(ZOR_SOURCE_DIR) +
           "/tools/mdserver')\nimport md_server, lzo, zlib, struct\n";
}

// Byte i is (i % 97) ^ (i / 97); for i = 100 that is 3 ^ 1 = 2. The data is not constant, yet it
// still compresses.
std::vector<uint8_t> Payload(size_t n) {
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((i % 97) ^ (i / 97));
    return p;
}

TEST(FrameCodec, OurFramesAreAcceptedByPython) {
    CFrameCodec codec;
    ASSERT_TRUE(codec.Ready());
    std::string py = PyImports();
    std::vector<std::vector<uint8_t>> payloads = {Payload(1), Payload(624),
                                                  Payload(kMaxPlainPayload)};
    // The frames are numbered 41, 42 and 43, and the check below resets seq to walk them in the
    // same order.
    uint32_t seq = 41;
    for (const auto& p : payloads) {
        CGrowBuf out(32768);
        ASSERT_TRUE(codec.Encode(p.data(), p.size(), seq++, &out));
        // '<IHHI8sI' splits the 24-byte header into magic, flags, length, sequence, 8 reserved
        // bytes and CRC. Python requires flags 1, zero reserved bytes, a length equal to the body
        // after the header, and a CRC over the first 20 bytes.
        py += "f = bytes.fromhex('" + Hex(out.Data(), out.Size()) +
              "')\n"
              "m, fl, ln, sq, rs, crc = struct.unpack_from('<IHHI8sI', f)\n"
              "assert m == 0xAD175ACC and fl == 1 and rs == bytes(8) and ln == len(f) - 24\n"
              "assert crc == zlib.crc32(f[:20]) & 0xffffffff\n"
              "print(sq, lzo.decompress(f[24:], False, 30720).hex())\n";
    }
    std::string got = mdtest::RunPython(py);
    size_t pos = 0;
    seq = 41;
    for (const auto& p : payloads) {
        size_t nl = got.find('\n', pos);
        ASSERT_NE(nl, std::string::npos) << got;
        // Each output line must read "<sequence> <payload hex>" for the frame of that position.
        EXPECT_EQ(got.substr(pos, nl - pos), std::to_string(seq++) + " " + Hex(p.data(), p.size()));
        pos = nl + 1;
    }
}

TEST(FrameCodec, DecodesPythonFramesOfEveryCompression) {
    CFrameCodec codec;
    std::vector<uint8_t> payload = Payload(5000);
    // make_frame builds the same payload under each of the three named compressions, all with
    // sequence 7.
    for (const char* how : {"lzo1", "lzo999", "none"}) {
        std::string py = PyImports() + "print(md_server.make_frame(bytes.fromhex('" +
                         Hex(payload.data(), payload.size()) + "'), 7, '" + how + "').hex())\n";
        std::vector<uint8_t> frame = Unhex(mdtest::RunPython(py));
        ASSERT_GE(frame.size(), kFrameHeaderSize) << how;
        CFrameAssembler asm_;
        // The frame goes through the assembler first, so Decode gets exactly the bytes that
        // Extract delivers.
        ASSERT_TRUE(asm_.Append(frame.data(), frame.size()));
        const uint8_t* f;
        size_t n;
        ASSERT_EQ(asm_.Extract(&f, &n), kExtractFrame) << how;
        CGrowBuf out(32768);
        ASSERT_TRUE(codec.Decode(f, n, &out)) << how;
        // The decoded buffer starts with a rewritten header: flags 0, the plain payload length,
        // the sequence kept, and a CRC that matches the new header.
        FrameHeader h = ReadFrameHeader(out.Data());
        EXPECT_EQ(h.flags, 0) << how;
        EXPECT_EQ(h.length, payload.size());
        EXPECT_EQ(h.sequence, 7u);
        EXPECT_EQ(h.crc, HeaderCrc(out.Data()));
        // The plain payload follows the 24-byte header.
        EXPECT_EQ(std::vector<uint8_t>(out.Data() + 24, out.Data() + out.Size()), payload) << how;
    }
}

// Frames built here to feed the assembler.
std::vector<uint8_t> MakeFrame(CFrameCodec& codec, size_t payload_size, uint32_t seq) {
    CGrowBuf out(32768);
    std::vector<uint8_t> p = Payload(payload_size);
    // Setting the first byte to the sequence (truncated to 8 bits) makes every frame's content
    // differ.
    p[0] = static_cast<uint8_t>(seq);
    EXPECT_TRUE(codec.Encode(p.data(), p.size(), seq, &out));
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

TEST(FrameAssembler, DeliversMergedAndSplitFramesInOrder) {
    CFrameCodec codec;
    std::vector<uint8_t> stream;
    for (uint32_t s = 1; s <= 3; ++s) {
        // The payloads are 300, 600 and 900 bytes long.
        auto f = MakeFrame(codec, 300 * s, s);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Bytes come in either appended or read straight into the assembler's space.
    for (bool direct : {false, true}) {
    // Feeding the whole stream, single bytes, and chunks of 7 and 25 bytes splits headers and
    // bodies at many positions.
    for (size_t chunk : {stream.size(), size_t(1), size_t(7), size_t(25)}) {
        CFrameAssembler a;
        std::vector<uint32_t> seqs;
        for (size_t off = 0; off < stream.size(); off += chunk) {
            size_t n = std::min(chunk, stream.size() - off);
            if (direct) {
                size_t room = 0;
                // Space hands out writable room of at least n bytes, and Commit(n) adds the copied
                // bytes to the buffered data.
                uint8_t* space = a.Space(n, &room);
                ASSERT_NE(space, nullptr);
                ASSERT_GE(room, n);
                std::memcpy(space, stream.data() + off, n);
                a.Commit(n);
            } else {
                ASSERT_TRUE(a.Append(stream.data() + off, n));
            }
            const uint8_t* f;
            size_t sz;
            int rc;
            // After each chunk every complete frame is drained, and Extract must then stop at
            // kExtractMore, never at kExtractBad.
            while ((rc = a.Extract(&f, &sz)) == kExtractFrame)
                seqs.push_back(ReadFrameHeader(f).sequence);
            ASSERT_EQ(rc, kExtractMore) << "chunk " << chunk;
        }
        EXPECT_EQ(seqs, (std::vector<uint32_t>{1, 2, 3})) << "chunk " << chunk;
        // Nothing may stay buffered once the last frame is out.
        EXPECT_EQ(a.Buffered(), 0u);
    }
    }
}

// Reads as the receive thread makes them: straight into the buffer, up to 64 KiB at a
// time, so that a frame's start stays behind at the end of the buffer and must move
// to the front before the next read; every frame comes out whole.
TEST(FrameAssembler, ReadsIntoItsSpaceKeepThePartsOfFramesAcrossMoves) {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> stream;
    for (uint32_t s = 0; s < 12; ++s) {
        // The payloads shrink from 30000 to 30000 - 977 * 11 = 19253 bytes, so frame edges fall at
        // a different place in each read.
        size_t len = 30000 - 977 * s;
        std::vector<uint8_t> f(kFrameHeaderSize + len);
        for (size_t i = 0; i < len; ++i) f[kFrameHeaderSize + i] = static_cast<uint8_t>(i * 131 + s);
        // Flags 0 mark the frames as plain, so they are built directly here without the codec.
        WriteFrameHeader(f.data(), 0, static_cast<uint16_t>(len), s);
        stream.insert(stream.end(), f.begin(), f.end());
        frames.push_back(std::move(f));
    }
    // Reads of 65536, 40000 and 30001 bytes leave the start of a frame at the end of the buffer at
    // different offsets.
    for (size_t read : {size_t(65536), size_t(40000), size_t(30001)}) {
        CFrameAssembler a;
        size_t got = 0;
        for (size_t off = 0; off < stream.size();) {
            size_t room = 0;
            uint8_t* space = a.Space(65536, &room);
            ASSERT_NE(space, nullptr);
            // A read is capped by the room the assembler gives, by its size limit and by what is
            // left of the stream.
            size_t n = std::min({read, room, stream.size() - off});
            std::memcpy(space, stream.data() + off, n);
            a.Commit(n);
            off += n;
            const uint8_t* f;
            size_t sz;
            int rc;
            while ((rc = a.Extract(&f, &sz)) == kExtractFrame) {
                ASSERT_LT(got, frames.size());
                // Each delivered frame must equal the built frame byte for byte, header included.
                EXPECT_EQ(std::vector<uint8_t>(f, f + sz), frames[got]) << "frame " << got;
                ++got;
            }
            ASSERT_EQ(rc, kExtractMore);
        }
        EXPECT_EQ(got, frames.size()) << "reads of " << read;
        EXPECT_EQ(a.Buffered(), 0u);
    }
}

TEST(FrameAssembler, BadMagicOrCrcIsReportedAndNothingDelivered) {
    CFrameCodec codec;
    auto good = MakeFrame(codec, 100, 5);
    struct Case {
        const char* name;
        size_t offset;  // byte to flip
        size_t keep;    // bytes fed
    } cases[] = {
        {"magic first byte", 0, good.size()},
        {"magic, only 2 bytes buffered", 1, 2},
        {"crc field", 20, good.size()},
        {"length covered by crc", 6, good.size()},
    };
    for (const Case& c : cases) {
        auto bad = good;
        // XOR with 0x40 flips one bit of the chosen byte.
        bad[c.offset] ^= 0x40;
        // The cases cover a wrong magic in a full frame, a wrong magic found after only 2 bytes, a
        // corrupted CRC field, and a changed length that the CRC no longer matches.
        CFrameAssembler a;
        ASSERT_TRUE(a.Append(bad.data(), c.keep));
        const uint8_t* f;
        size_t n;
        EXPECT_EQ(a.Extract(&f, &n), kExtractBad) << c.name;
    }
    CFrameAssembler a;
    // Three correct magic bytes give no verdict yet.
    ASSERT_TRUE(a.Append(good.data(), 3));  // a correct partial magic only needs more
    const uint8_t* f;
    size_t n;
    EXPECT_EQ(a.Extract(&f, &n), kExtractMore);
}

TEST(FrameCodec, RefusesOversizedAndBrokenPayloads) {
    CFrameCodec codec;
    std::vector<uint8_t> big(kMaxPlainPayload + 1, 0x11);
    // Python builds a plain frame of 32745 + 24 = 32769 bytes, an lzo frame whose body inflates to
    // 30721 bytes, and an lzo body of 2048 bytes cut short by 5 bytes under a header whose CRC is
    // valid.
    std::string py = PyImports() +
                     "big = bytes([0x11]) * 30721\n"
                     "print(md_server.make_frame(bytes([0x11]) * 32745, 1, 'none').hex())\n"
                     "print(md_server.make_frame(big, 2, 'lzo1').hex())\n"
                     "body = lzo.compress(bytes(range(256)) * 8, 1, False)[:-5]\n"
                     "head = struct.pack('<IHHI8s', 0xAD175ACC, 1, len(body), 3, bytes(8))\n"
                     "print((head + struct.pack('<I', zlib.crc32(head)) + body).hex())\n";
    std::string out = mdtest::RunPython(py);
    const char* names[] = {"plain frame of 32769", "lzo inflating to 30721", "truncated lzo"};
    size_t pos = 0;
    for (const char* name : names) {
        size_t nl = out.find('\n', pos);
        ASSERT_NE(nl, std::string::npos);
        std::vector<uint8_t> frame = Unhex(out.substr(pos, nl - pos));
        pos = nl + 1;
        CFrameAssembler a;
        ASSERT_TRUE(a.Append(frame.data(), frame.size()));
        const uint8_t* f;
        size_t n;
        // The assembler accepts each of these frames whole, so the refusal must come from Decode.
        ASSERT_EQ(a.Extract(&f, &n), kExtractFrame) << name;
        CGrowBuf dec(32768);
        EXPECT_FALSE(codec.Decode(f, n, &dec)) << name;
    }
}

TEST(FrameCodec, UncompressedFramesUpToOneRingEntryAreUsedUnchanged) {
    CFrameCodec codec;
    // Plain payloads just over kMaxPlainPayload, up to a frame of kMaxPlainFrame bytes, must
    // decode.
    for (size_t payload : {kMaxPlainPayload + 1, kMaxPlainFrame - kFrameHeaderSize}) {
        std::vector<uint8_t> frame(kFrameHeaderSize + payload, 0x5A);
        WriteFrameHeader(frame.data(), 0, static_cast<uint16_t>(payload), 7);
        CGrowBuf dec(32768);
        ASSERT_TRUE(codec.Decode(frame.data(), frame.size(), &dec)) << payload;
        // The decoded output is the input frame unchanged, header included.
        EXPECT_EQ(std::vector<uint8_t>(dec.Data(), dec.Data() + dec.Size()), frame) << payload;
    }
}

TEST(FrameCodec, EncodeRefusesEmptyAndOversizedPayloadsLeavingBufferUnchanged) {
    CFrameCodec codec;
    CGrowBuf out(32768);
    auto prev = MakeFrame(codec, 10, 1);
    ASSERT_TRUE(out.Append(prev.data(), prev.size()));
    std::vector<uint8_t> big(kMaxPlainPayload + 1, 1);
    // An empty payload, an oversized one and a null pointer are each refused, and out still holds
    // only the earlier frame.
    EXPECT_FALSE(codec.Encode(big.data(), 0, 2, &out));
    EXPECT_FALSE(codec.Encode(big.data(), big.size(), 2, &out));
    EXPECT_FALSE(codec.Encode(nullptr, 10, 2, &out));
    EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()), prev);
}

TEST(GrowBuf, GrowsToTheNextStepAndStopsAtOneGiB) {
    CGrowBuf b(16384);
    ASSERT_TRUE(b.Append(std::string(100, 'x').data(), 100));
    EXPECT_EQ(b.Capacity(), 16384u);
    // The 100 bytes used plus 16284 come to exactly 16384, so capacity stays the same.
    ASSERT_TRUE(b.Reserve(16284));  // fits exactly
    EXPECT_EQ(b.Capacity(), 16384u);
    // One byte more, 16385 in all, needs two steps of 16384, so capacity becomes 32768.
    ASSERT_TRUE(b.Reserve(16285));
    EXPECT_EQ(b.Capacity(), 32768u);
    // 100 + 49052 = 49152 is exactly three steps, yet capacity becomes 65536.
    ASSERT_TRUE(b.Reserve(49052));  // needs exactly 3 steps: one step more
    EXPECT_EQ(b.Capacity(), 65536u);
    // Appending zero bytes is refused.
    EXPECT_FALSE(b.Append("x", 0));
    // A reservation one byte over 0x40000000 (1 GiB) is refused.
    EXPECT_FALSE(b.Reserve(0x40000001));
}

}  // namespace
