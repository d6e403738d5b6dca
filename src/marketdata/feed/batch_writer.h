// Builds one record batch (type 10014) in a fixed buffer.
//
// Batch: u16 msgtype 10014, u16 total length (header included), u32 count,
// then records. Record: char[36] key (NUL-terminated, zero-filled), u16 type,
// u16 body length, body. All little-endian, byte-packed.
// Not thread-safe: each decoder owns its writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "marketdata/feed/feed_bytes.h"

namespace mcb {

constexpr uint16_t kBatchType = 10014;
constexpr size_t kBatchHeader = 8;
constexpr size_t kRecHeader = 40;
constexpr size_t kKeySize = 36;
constexpr size_t kBatchCap = 30688;  // largest batch the feeds build
constexpr size_t kBatchMaxRecords = 255;

// Writes "<market>.<code>.<kind>" into key[36], zero-filled; the code is at
// most `code_max` characters of `code`, ending at its first NUL.
void MakeKey(char* key, const char* market, const uint8_t* code, size_t code_max, const char* kind);

class cBatchWriter {
public:
    cBatchWriter() { Reset(); }

    void Reset() {
        total_ = kBatchHeader;
        count_ = 0;
        Sync();
    }

    // Appends a record with a zeroed body of `len` bytes and returns the body,
    // or null when the batch would pass its capacity or record limit.
    uint8_t* Add(const char* key, uint16_t type, uint16_t len) {
        size_t need = kRecHeader + len;
        if (total_ + need > kBatchCap || count_ >= kBatchMaxRecords) return nullptr;
        uint8_t* r = buf_ + total_;
        std::memcpy(r, key, kKeySize);
        StoreLe<uint16_t>(r + 36, type);
        StoreLe<uint16_t>(r + 38, len);
        std::memset(r + kRecHeader, 0, len);
        total_ += need;
        ++count_;
        Sync();
        return r + kRecHeader;
    }

    // Appends a whole record (header and body) as it is; false when it does not fit.
    bool AddRaw(const uint8_t* rec, size_t size) {
        if (total_ + size > kBatchCap || count_ >= kBatchMaxRecords) return false;
        std::memcpy(buf_ + total_, rec, size);
        total_ += size;
        ++count_;
        Sync();
        return true;
    }

    const uint8_t* Data() const { return buf_; }
    size_t Total() const { return total_; }
    uint32_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

private:
    void Sync() {
        StoreLe<uint16_t>(buf_, kBatchType);
        StoreLe<uint16_t>(buf_ + 2, static_cast<uint16_t>(total_));
        StoreLe<uint32_t>(buf_ + 4, count_);
    }

    alignas(8) uint8_t buf_[kBatchCap];
    size_t total_;
    uint32_t count_;
};

}  // namespace mcb
