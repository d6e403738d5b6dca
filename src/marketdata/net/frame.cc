/*
 * Builds and parses framed messages: a header of magic, flags, payload length, sequence, eight
 * zero bytes and a CRC-32 of the preceding 20 bytes, followed by a payload that may be
 * LZO-compressed. CGrowBuf is a capped byte buffer whose capacity is rounded up in steps.
 * CFrameAssembler gathers received bytes in one CGrowBuf and cuts whole frames off its front.
 * CFrameCodec compresses a payload into a framed buffer, or turns a received frame back into a
 * plain frame.
 */
#include "marketdata/net/frame.h"

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace ZAV {

namespace {
// Caps a buffer's size. Reserve tests `more` on its own first, so that used_ + more cannot wrap
// around.
constexpr size_t kGrowLimit = 0x40000000;  // 1 GiB
}

// Computes the zlib CRC-32 of header bytes 0 to 19; the result is stored at offset 20.
uint32_t HeaderCrc(const uint8_t* header) { return static_cast<uint32_t>(crc32(0L, header, 20)); }

void WriteFrameHeader(uint8_t* out, uint16_t flags, uint16_t length, uint32_t sequence) {
    StoreU32(out, kFrameMagic);
    StoreU16(out + 4, flags);
    StoreU16(out + 6, length);
    StoreU32(out + 8, sequence);
    std::memset(out + 12, 0, 8);
    StoreU32(out + 20, HeaderCrc(out));
}

FrameHeader ReadFrameHeader(const uint8_t* h) {
    return FrameHeader{LoadU32(h), LoadU16(h + 4), LoadU16(h + 6), LoadU32(h + 8), LoadU32(h + 20)};
}

// ---- CGrowBuf ----------------------------------------------------------------------

CGrowBuf::~CGrowBuf() { std::free(data_); }

// Rounds the capacity past need to a multiple of step_. With step_ 4096 and need 5000, the
// capacity is 5000 + (4096 - 904) = 8192, and a need of exactly 8192 gets 12288. If realloc fails,
// the old block and cap_ stay.
bool CGrowBuf::Reserve(size_t more) {
    if (more > kGrowLimit || used_ + more > kGrowLimit) return false;
    size_t need = used_ + more;
    if (need <= cap_) return true;
    size_t cap = need + (step_ - need % step_);
    void* p = std::realloc(data_, cap);
    if (!p) return false;
    data_ = static_cast<uint8_t*>(p);
    cap_ = cap;
    return true;
}

bool CGrowBuf::Append(const void* data, size_t n) {
    if (n == 0 || !Reserve(n)) return false;
    std::memcpy(data_ + used_, data, n);
    used_ += n;
    return true;
}

// ---- CFrameAssembler -------------------------------------------------------------

void CFrameAssembler::Compact() {
    if (head_ == 0) return;
    size_t rest = buf_.Size() - head_;
    if (rest) std::memmove(buf_.Data(), buf_.Data() + head_, rest);
    buf_.Resize(rest);
    head_ = 0;
}

bool CFrameAssembler::Append(const void* data, size_t n) {
    Compact();
    return buf_.Append(data, n);
}

uint8_t* CFrameAssembler::Space(size_t want, size_t* room) {
    // The bytes already consumed are dropped only when they stand in the way: the
    // part of a frame left at the end moves at most once per read.
    if (buf_.Capacity() - buf_.Size() < want) Compact();
    if (want == 0 || !buf_.Reserve(want)) return nullptr;
    *room = buf_.Capacity() - buf_.Size();
    return buf_.Data() + buf_.Size();
}

// Returns kExtractBad as soon as the buffered bytes, even fewer than four, differ from the magic,
// or when the CRC fails. Returns kExtractMore until the whole frame is buffered. The frame pointer
// points into the buffer.
int CFrameAssembler::Extract(const uint8_t** frame, size_t* size) {
    static const uint8_t kMagicBytes[4] = {0xCC, 0x5A, 0x17, 0xAD};
    const uint8_t* p = buf_.Data() + head_;
    size_t have = buf_.Size() - head_;
    size_t cmp = have < 4 ? have : 4;
    if (cmp && std::memcmp(p, kMagicBytes, cmp) != 0) return kExtractBad;
    if (have < kFrameHeaderSize) return kExtractMore;
    if (HeaderCrc(p) != LoadU32(p + 20)) return kExtractBad;
    size_t total = kFrameHeaderSize + LoadU16(p + 6);
    if (have < total) return kExtractMore;
    *frame = p;
    *size = total;
    head_ += total;
    // Once every byte is consumed, the buffer is emptied, so the next read starts at its front
    // without a memmove.
    if (head_ == buf_.Size()) Clear();
    return kExtractFrame;
}

// ---- CFrameCodec -----------------------------------------------------------------

CFrameCodec::CFrameCodec()
    : out_(static_cast<uint8_t*>(std::malloc(kCodecBufferSize + kCodecBufferSize / 16 + 67))),
      work_(static_cast<uint8_t*>(std::malloc(LZO1X_1_MEM_COMPRESS))) {
    // out_ leaves room for LZO's worst-case growth of a kCodecBufferSize input. If an allocation
    // or lzo_init fails, Encode and Decode refuse every call.
    ready_ = out_ && work_ && lzo_init() == LZO_E_OK;
}

CFrameCodec::~CFrameCodec() {
    std::free(out_);
    std::free(work_);
}

bool CFrameCodec::Encode(const void* payload, size_t length, uint32_t sequence, CGrowBuf* out) {
    if (!payload || length == 0 || length > kMaxPlainPayload || !ready_) return false;
    // lock_ serialises use of the shared out_ and work_ scratch buffers; Decode uses neither.
    std::lock_guard<std::mutex> guard(lock_);
    lzo_uint packed = 0;
    int rc =
        lzo1x_1_compress(static_cast<const unsigned char*>(payload), length, out_, &packed, work_);
    if (rc != LZO_E_OK || packed > kCodecBufferSize) return false;
    size_t total = kFrameHeaderSize + packed;
    // Emptying the buffer first means Reserve needs only total rather than Size() + total. If that
    // fails, the old size is put back.
    if (out->Capacity() < total) {
        size_t keep = out->Size();
        out->Clear();
        if (!out->Reserve(total)) {  // realloc failed: the old content is still there
            out->Resize(keep);
            return false;
        }
    }
    out->Clear();
    uint8_t header[kFrameHeaderSize];
    WriteFrameHeader(header, kFlagCompressed, static_cast<uint16_t>(packed), sequence);
    out->Append(header, sizeof header);
    out->Append(out_, packed);
    return true;
}

bool CFrameCodec::Decode(const uint8_t* frame, size_t size, CGrowBuf* out) const {
    if (!ready_ || size < kFrameHeaderSize) return false;
    out->Clear();
    if (!out->Reserve(kFrameHeaderSize + kCodecBufferSize)) return false;
    size_t n = 0;
    if (!Decode(frame, size, out->Data(), out->Capacity(), &n)) return false;
    out->Resize(n);
    return true;
}

bool CFrameCodec::Decode(const uint8_t* frame, size_t size, uint8_t* out, size_t room,
                         size_t* out_size) const {
    static_assert(kMaxPlainFrame >= kFrameHeaderSize + kMaxPlainPayload, "room for either kind");
    // room must fit the largest plain frame, whichever kind the frame is, and the length field
    // must equal the bytes after the header.
    if (!ready_ || size < kFrameHeaderSize || room < kMaxPlainFrame) return false;
    FrameHeader h = ReadFrameHeader(frame);
    size_t transmitted = size - kFrameHeaderSize;
    if (transmitted != h.length) return false;
    if (!(h.flags & kFlagCompressed)) {
        if (size > kMaxPlainFrame) return false;
        std::memcpy(out, frame, size);
        *out_size = size;
        return true;
    }
    // plain goes in as the room after the header and comes back as the decompressed length;
    // lzo1x_decompress_safe writes no further.
    lzo_uint plain = room - kFrameHeaderSize;
    int rc = lzo1x_decompress_safe(frame + kFrameHeaderSize, transmitted, out + kFrameHeaderSize,
                                   &plain, nullptr);
    if (rc != LZO_E_OK || plain > kMaxPlainPayload) return false;
    // The rebuilt header keeps only the sync-reply and carried flags, drops the compressed flag,
    // and gets the plain length and a fresh CRC.
    uint16_t flags = h.flags & (kFlagSyncReply | kFlagCarried);
    StoreU32(out, h.magic);
    StoreU16(out + 4, flags);
    StoreU16(out + 6, static_cast<uint16_t>(plain));
    StoreU32(out + 8, h.sequence);
    std::memset(out + 12, 0, 8);
    StoreU32(out + 20, HeaderCrc(out));
    *out_size = kFrameHeaderSize + plain;
    return true;
}

}  // namespace ZAV
