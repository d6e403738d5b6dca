// Building and walking record batches.
//
// MdBatchBuilder appends records to a caller's buffer and keeps the batch
// header (msgtype 10014, total, count) current:
//   uint8_t buf[30688];
//   md::MdBatchBuilder b(buf, sizeof buf, 255);
//   if (uint8_t* body = b.AddRecord("SZ.000001.ZC", md::kMdSzTrade, md::kMdSzTradeBodyLen))
//       md::MdEncode(trade, body);
//   deliver(b.Data(), b.Size()) when b.Count() > 0
//
// MdBatchReader walks a received batch: it stops after `count` records or at
// the batch's total length or at the bytes actually received, whichever comes
// first, and skips (with a log line) every record that cannot be used safely:
// a key without terminator or shorter than its market prefix plus ".XX", a
// body too short for its type, a record running past the end.
//   md::MdBatchReader r(data, len, LogFn, user);
//   md::MdRecView rec;
//   while (r.Next(&rec)) use(rec);   // pointers valid while `data` is
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/record/md_record.h"
#include "marketdata/record/md_types.h"

namespace md {

class MdBatchBuilder {
public:
    // `cap` bytes at `buf` (the batch never passes 65535 bytes); at most
    // `max_records` records. Starts an empty batch.
    MdBatchBuilder(void* buf, size_t cap, uint32_t max_records = UINT32_MAX);

    // Empties the batch.
    void Reset();
    // Appends a record header with `key` (cut to 35 characters, zero-filled)
    // and returns its zeroed body of `length` bytes to fill, or null when the
    // record does not fit (the batch is unchanged).
    uint8_t* AddRecord(const char* key, uint16_t type, uint16_t length);
    // Appends a record with a copy of `body`.
    bool Append(const char* key, uint16_t type, const void* body, uint16_t length);
    // Appends a copy of a whole record (header and body).
    bool AppendRecord(const MdRecView& r);
    // True when a record of `body_len` bytes still fits.
    bool Fits(size_t body_len) const;

    const uint8_t* Data() const { return buf_; }
    size_t Size() const { return total_; }
    uint32_t Count() const { return count_; }

private:
    void WriteHeader();

    uint8_t* buf_;
    size_t cap_;
    uint32_t max_records_;
    size_t total_ = kMdBatchHeaderSize;
    uint32_t count_ = 0;
};

// Receives the reader's log lines (level 10), e.g. towards the file log or
// the application's log callback.
using MdLogFn = void (*)(void* user, int level, const char* text);

class MdBatchReader {
public:
    // `received`: bytes available at `data`. `log` may be null.
    MdBatchReader(const void* data, size_t received, MdLogFn log = nullptr, void* user = nullptr);

    // The header fields as sent (0 when fewer than 8 bytes were received).
    uint16_t MsgType() const { return msgtype_; }
    uint16_t Total() const { return total_; }
    uint32_t Count() const { return count_; }

    // The next usable record; false at the end of the batch. `span` (when given)
    // receives where its key's code lies.
    bool Next(MdRecView* out, MdCodeSpan* span = nullptr) {
        // The usual record is taken here, inline; anything else (and the end) is
        // left to the full walk, which logs what it skips.
        if (walked_ < count_ && off_ < limit_ && MdParseRecord(data_ + off_, limit_ - off_, out) &&
            MdRecPassesAtOnce(*out, span)) {
            ++walked_;
            off_ += out->Size();
            return true;
        }
        return NextChecked(out, span);
    }
    // Records skipped so far.
    uint32_t Dropped() const { return dropped_; }

private:
    bool NextChecked(MdRecView* out, MdCodeSpan* span);
    void Log(const char* text);

    const uint8_t* data_;
    size_t limit_ = 0;  // min(total, received)
    size_t off_ = kMdBatchHeaderSize;
    uint16_t msgtype_ = 0;
    uint16_t total_ = 0;
    uint32_t count_ = 0;
    uint32_t walked_ = 0;
    uint32_t dropped_ = 0;
    MdLogFn log_;
    void* user_;
};

}  // namespace md
