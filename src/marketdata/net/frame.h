// The market-data TCP frame: header, CRC, LZO payload and reassembly.
//
// Frame on the wire (little-endian):
//
//   offset  width  field     content
//   0       4      magic     0xAD175ACC (bytes CC 5A 17 AD)
//   4       2      flags     bit 0 payload is LZO1X-compressed; bit 15 synchronous
//                            reply; bit 14 carried through; other bits 0
//   6       2      length    payload bytes that follow, as transmitted
//   8       4      sequence  sender's sequence number
//   12      8      reserved  zero when sent, not checked when received
//   20      4      crc       CRC-32 (zlib's) of header bytes 0..19; payload not covered
//   24      length payload
//
// Frames we send are always compressed (LZO1X-1), with a plain payload of 1..30720
// bytes. A received compressed payload must inflate to at most 30720 bytes. A
// received uncompressed frame is used unchanged when it fits one event-ring entry
// (32768 bytes, header included); a longer one is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace ZAV {

constexpr uint32_t kFrameMagic = 0xAD175ACCu;
constexpr size_t kFrameHeaderSize = 24;
constexpr size_t kMaxPlainPayload = 30720;
constexpr size_t kCodecBufferSize = 32768;
// Largest received uncompressed frame, header included: one event-ring entry.
constexpr size_t kMaxPlainFrame = 32768;
constexpr uint16_t kFlagCompressed = 0x0001;
constexpr uint16_t kFlagCarried = 0x4000;
constexpr uint16_t kFlagSyncReply = 0x8000;

// Extraction results.
constexpr int kExtractFrame = 2;
constexpr int kExtractBad = 254;
constexpr int kExtractMore = 255;

struct FrameHeader {
    uint32_t magic;
    uint16_t flags;
    uint16_t length;
    uint32_t sequence;
    uint32_t crc;
};

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// CRC-32 of the first 20 header bytes.
uint32_t HeaderCrc(const uint8_t* header);
// Writes a 24-byte header with reserved zero and its CRC.
void WriteFrameHeader(uint8_t* out, uint16_t flags, uint16_t length, uint32_t sequence);
FrameHeader ReadFrameHeader(const uint8_t* header);

// Growable byte buffer: capacity grows to the next multiple of the step (one step
// more when already a multiple); never beyond 1 GiB in use. Not thread-safe.
class CGrowBuf {
public:
    explicit CGrowBuf(size_t step) : step_(step) {}
    ~CGrowBuf();
    CGrowBuf(const CGrowBuf&) = delete;
    CGrowBuf& operator=(const CGrowBuf&) = delete;

    bool Reserve(size_t more);
    bool Append(const void* data, size_t n);  // false for n 0 or beyond the limit
    void Clear() { used_ = 0; }
    void Resize(size_t n) { used_ = n; }  // n <= Capacity()
    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return used_; }
    size_t Capacity() const { return cap_; }

private:
    uint8_t* data_ = nullptr;
    size_t used_ = 0;
    size_t cap_ = 0;
    size_t step_;
};

// Collects received bytes and cuts whole frames from them. Used by one thread at a
// time (the handshake, then the receive thread).
class CFrameAssembler {
public:
    CFrameAssembler() : buf_(65536) {}
    bool Append(const void* data, size_t n);
    void Clear() { buf_.Clear(), head_ = 0; }
    size_t Buffered() const { return buf_.Size() - head_; }
    // kExtractFrame: *frame / *size give the whole frame (header and transmitted
    // payload), valid until the next Append or Clear. kExtractMore: an incomplete frame.
    // kExtractBad: the buffered bytes do not start with the magic or the header CRC is
    // wrong; nothing is consumed.
    int Extract(const uint8_t** frame, size_t* size);
    // The same, the frame writable where it lies (a message handed on in place).
    int Extract(uint8_t** frame, size_t* size) {
        const uint8_t* f = nullptr;
        int rc = Extract(&f, size);
        *frame = buf_.Data() + (f ? f - buf_.Data() : 0);
        return rc;
    }
    // Room for a read straight into the buffer, at least `want` bytes (null when the
    // buffer cannot grow); Commit then adds the `n` bytes read there. The pointer is
    // valid until the next Append, Space or Clear.
    uint8_t* Space(size_t want, size_t* room);
    void Commit(size_t n) { buf_.Resize(buf_.Size() + n); }

private:
    void Compact();
    CGrowBuf buf_;
    size_t head_ = 0;  // consumed bytes at the front, dropped by the next Append
};

// LZO1X-1 framing and safe decoding. Encode is serialised by its own lock (it uses
// shared work memory); Decode writes only into the caller's buffer.
class CFrameCodec {
public:
    CFrameCodec();
    ~CFrameCodec();
    CFrameCodec(const CFrameCodec&) = delete;
    CFrameCodec& operator=(const CFrameCodec&) = delete;

    bool Ready() const { return ready_; }
    // Frames 1..30720 payload bytes into `out` (cleared first). Returns false and leaves
    // `out` unchanged for an empty or oversized payload or a compressor failure.
    bool Encode(const void* payload, size_t length, uint32_t sequence, CGrowBuf* out);
    // Decodes one extracted frame into `out`: a compressed one as header (compressed
    // bit cleared, reserved zero, new CRC) and plain payload, an uncompressed one as
    // it came. False when the payload does not inflate or inflates beyond 30720
    // bytes, or when an uncompressed frame exceeds kMaxPlainFrame.
    bool Decode(const uint8_t* frame, size_t size, CGrowBuf* out) const;
    // The same into `out` of `room` bytes (at least kMaxPlainFrame); *out_size is the
    // decoded frame's size.
    bool Decode(const uint8_t* frame, size_t size, uint8_t* out, size_t room,
                size_t* out_size) const;

private:
    std::mutex lock_;
    uint8_t* out_;
    uint8_t* work_;
    bool ready_ = false;
};

}  // namespace ZAV
