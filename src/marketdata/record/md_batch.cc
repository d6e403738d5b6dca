/*
 * Builds and walks record batches. MdBatchBuilder appends records into a caller's buffer and
 * rewrites the 8-byte header (type, total, count) after each append. MdBatchReader reads that
 * header and bounds its walk by the smaller of the total and the bytes received. Its inline Next
 * falls back to NextChecked, which logs and counts every record it skips. MdEncodeQueue separately
 * writes a count-prefixed array of fixed-size queue entries.
 */
#include "marketdata/record/md_batch.h"

#include <cstdio>
#include <cstring>

#include "marketdata/record/md_bodies.h"

namespace md {

// `out` must hold 4 + n * kMdQueueEntryLen bytes: the uint32 count, then each entry at its fixed
// stride.
void MdEncodeQueue(const MdQueueEntry* entries, uint32_t n, uint8_t* out) {
    MdStore<uint32_t>(out, n);
    for (uint32_t i = 0; i < n; ++i) MdEncode(entries[i], out + 4 + kMdQueueEntryLen * i);
}

// Clamping `cap` to kMdBatchMaxTotal keeps total_ within the 16-bit total field that WriteHeader
// stores.
MdBatchBuilder::MdBatchBuilder(void* buf, size_t cap, uint32_t max_records)
    : buf_(static_cast<uint8_t*>(buf)),
      cap_(cap > kMdBatchMaxTotal ? kMdBatchMaxTotal : cap),
      max_records_(max_records) {
    Reset();
}

void MdBatchBuilder::WriteHeader() {
    // A buffer smaller than the header gets nothing written; Fits then refuses every record, so
    // such a builder stays empty.
    if (cap_ < kMdBatchHeaderSize) return;
    MdStore<uint16_t>(buf_, kMdBatchMsgType);
    MdStore<uint16_t>(buf_ + 2, static_cast<uint16_t>(total_));
    MdStore<uint32_t>(buf_ + 4, count_);
}

void MdBatchBuilder::Reset() {
    total_ = kMdBatchHeaderSize;
    count_ = 0;
    WriteHeader();
}

bool MdBatchBuilder::Fits(size_t body_len) const {
    return cap_ >= kMdBatchHeaderSize && count_ < max_records_ && body_len <= UINT16_MAX &&
           total_ + kMdRecHeaderSize + body_len <= cap_;
}

uint8_t* MdBatchBuilder::AddRecord(const char* key, uint16_t type, uint16_t length) {
    if (!Fits(length)) return nullptr;
    uint8_t* rec = buf_ + total_;
    // At most kMdKeySize - 1 characters are copied and the rest of the field is zero-filled, so
    // the stored key always ends in a terminator, even when `key` is longer.
    const size_t klen = key == nullptr ? 0 : strnlen(key, kMdKeySize - 1);
    if (klen != 0) std::memcpy(rec, key, klen);
    std::memset(rec + klen, 0, kMdKeySize - klen);
    MdStore<uint16_t>(rec + 36, type);
    MdStore<uint16_t>(rec + 38, length);
    std::memset(rec + kMdRecHeaderSize, 0, length);
    total_ += kMdRecHeaderSize + length;
    ++count_;
    // Rewriting the header after each record leaves buf_ a complete batch at every moment.
    WriteHeader();
    return rec + kMdRecHeaderSize;
}

bool MdBatchBuilder::Append(const char* key, uint16_t type, const void* body, uint16_t length) {
    uint8_t* dst = AddRecord(key, type, length);
    if (dst == nullptr) return false;
    if (length != 0) std::memcpy(dst, body, length);
    return true;
}

bool MdBatchBuilder::AppendRecord(const MdRecView& r) {
    if (!Fits(r.length)) return false;
    std::memcpy(buf_ + total_, r.rec, r.Size());
    total_ += r.Size();
    ++count_;
    WriteHeader();
    return true;
}

MdBatchReader::MdBatchReader(const void* data, size_t received, MdLogFn log, void* user)
    : data_(static_cast<const uint8_t*>(data)), log_(log), user_(user) {
    if (data_ == nullptr || received < kMdBatchHeaderSize) return;
    msgtype_ = MdLoad<uint16_t>(data_);
    total_ = MdLoad<uint16_t>(data_ + 2);
    count_ = MdLoad<uint32_t>(data_ + 4);
    // For example, a total of 1000 with 600 bytes received gives limit_ 600, and records past that
    // are counted as dropped instead of read. With fewer bytes than the header, count_ stays 0 and
    // Next returns false at once.
    limit_ = total_ < received ? total_ : received;
}

void MdBatchReader::Log(const char* text) {
    if (log_ != nullptr) log_(user_, 10, text);
}

bool MdBatchReader::NextChecked(MdRecView* out, MdCodeSpan* span) {
    char text[160];
    while (walked_ < count_ && off_ < limit_) {
        // Read straight into the caller's view, which it then reads field by field: a
        // copy of a whole view just after its fields were written would wait for them.
        MdRecView& r = *out;
        if (!MdParseRecord(data_ + off_, limit_ - off_, &r)) {
            std::snprintf(
                text, sizeof text,
                "batch record %u of %u runs past the batch end (%zu of %zu bytes), rest dropped",
                walked_ + 1, count_, limit_ - off_, static_cast<size_t>(total_));
            Log(text);
            // A record cut off by limit_ leaves nothing after it locatable, so every record not
            // yet walked counts as dropped and the walk ends.
            dropped_ += count_ - walked_;
            walked_ = count_;
            return false;
        }
        ++walked_;
        off_ += r.Size();
        // off_ has already moved past this record, so a record failing the check is skipped alone
        // and the loop tries the next.
        if (const char* why = MdRecShortReason(r, text, sizeof text, span)) {
            Log(why);
            ++dropped_;
            continue;
        }
        return true;
    }
    // limit_ ran out before count_ records. The missing ones are counted as dropped only once,
    // since walked_ is then set to count_.
    if (walked_ < count_) {
        std::snprintf(text, sizeof text, "batch ends after %u of %u records (%zu of %u bytes)",
                      walked_, count_, limit_, static_cast<unsigned>(total_));
        Log(text);
        dropped_ += count_ - walked_;
        walked_ = count_;
    }
    return false;
}

}  // namespace md
