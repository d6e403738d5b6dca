/*
 * Turns one package into a filtered record batch for the callback. Process strips the 8-byte
 * package header and decompresses into out_ according to byte 1. It then walks the records and,
 * through CopyRecords and batch_, rebuilds only the accepted ones; when nothing is rejected it may
 * hand over the payload itself. The filter flags and value are atomics, each read once per
 * package.
 */
#include "marketdata/feed/pkg_proc.h"

#include <lz4.h>
#include <lzo/lzo1x.h>

#include <cstring>

#include "marketdata/feed/feed_bytes.h"

namespace mcb {

cPkgProc::cPkgProc() : lzo_ok_(lzo_init() == LZO_E_OK) {}

cPkgProc::Result cPkgProc::Process(const uint8_t* dgram, size_t len, const t_mcbfilter* filter) {
    if (len <= 8) return kDropped;
    const uint8_t* src = dgram + 8;
    size_t n = len - 8;
    const uint8_t* p;
    size_t plen;
    switch (dgram[1]) {
        case 0:
            p = src;
            plen = n;
            break;
        case 1: {
            if (!lzo_ok_) return kDropped;
            // Passed in as the capacity and returned as the bytes written; the safe decompressor
            // refuses output beyond 32768 bytes.
            lzo_uint out_len = kLzoOut;
            if (lzo1x_decompress_safe(src, n, out_, &out_len, nullptr) != LZO_E_OK) return kDropped;
            p = out_;
            plen = out_len;
            break;
        }
        case 2: {
            int r = LZ4_decompress_safe(reinterpret_cast<const char*>(src),
                                        reinterpret_cast<char*>(out_), static_cast<int>(n),
                                        static_cast<int>(kLz4Out));
            // A zero or negative result means malformed input or too little room in 30720 bytes,
            // and drops the package.
            if (r < 1) return kDropped;
            p = out_;
            plen = static_cast<size_t>(r);
            break;
        }
        default:
            return kDropped;
    }
    // Decompression is still checked before a package without a callback counts as filtered.
    if (cb_ == nullptr) return kFiltered;
    if (plen < kBatchHeader) return kDropped;
    const size_t total = LoadLe<uint16_t>(p + 2);
    // Records are walked only within both the header's total and the bytes actually present.
    size_t limit = total;
    if (limit > plen) limit = plen;
    uint32_t count = LoadLe<uint32_t>(p + 4);
    uint32_t flags = flags_.load(std::memory_order_relaxed);
    uint32_t value = value_.load(std::memory_order_relaxed);
    batch_.Reset();
    // While every record passes, none is copied: a payload that is already the batch
    // the copies would make goes to the callback as it is.
    bool whole = true;
    size_t off = kBatchHeader;
    uint32_t walked = 0;
    for (; off < limit && walked < count && walked < kBatchMaxRecords; ++walked) {
        if (limit - off < kRecHeader) return kDropped;
        const uint8_t* rec = p + off;
        // A record's length is its fixed header plus the u16 body length at offset 38.
        size_t size = kRecHeader + LoadLe<uint16_t>(rec + 38);
        if (size > kMaxRecord || size > limit - off) return kDropped;
        off += size;
        char key[kKeySize];
        std::memcpy(key, rec, kKeySize);
        // The key is forced to end within kKeySize bytes, so a key filling the whole field loses
        // its last character.
        key[kKeySize - 1] = '\0';
        bool keep = MatchSubscription(filter, key);
        if (keep && key[0] == '0' && key[1] == '.' && (flags & 0x100) == 0) {
            // A body shorter than 4 bytes cannot hold the value, so the record is rejected.
            keep = size >= kRecHeader + 4 && LoadLe<uint32_t>(rec + kRecHeader) == value;
        }
        if (keep && whole) continue;
        if (whole) {
            whole = false;
            // At the first rejected record, the accepted records before it are copied in; from
            // then on each accepted record is added as it is walked.
            CopyRecords(p + kBatchHeader, rec);
        }
        if (keep) batch_.AddRaw(rec, size);
    }
    if (whole) {
        // The copies would repeat the payload byte for byte only when its header
        // says what they would: type, length and count of exactly these records.
        if (walked > 0 && LoadLe<uint16_t>(p) == kBatchType && off == total &&
            walked == count && total <= kBatchCap) {
            cb_(p, user_);
            return kDelivered;
        }
        // Every record passed but the header does not match them, for example count says 5 while
        // only 3 fit in the payload, so the walked records are copied into a fresh batch.
        CopyRecords(p + kBatchHeader, p + off);
    }
    if (batch_.Empty()) return kFiltered;
    cb_(batch_.Data(), user_);
    return kDelivered;
}

// Re-reads each length at offset 38, so the range must consist of records that Process has already
// walked and bounded.
void cPkgProc::CopyRecords(const uint8_t* from, const uint8_t* to) {
    while (from < to) {
        size_t size = kRecHeader + LoadLe<uint16_t>(from + 38);
        batch_.AddRaw(from, size);
        from += size;
    }
}

}  // namespace mcb
