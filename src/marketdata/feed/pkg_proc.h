// Processing of one channelised package: decompress, filter, re-batch.
//
// The payload (after the 8-byte package header) is a record batch, plain,
// LZO1X or LZ4-block compressed. Its records are walked within the batch's
// total length and the decompressed length, at most `count` and 255 of them;
// a record above 8208 bytes or running past the payload abandons the whole
// package. Records whose key the subscription filter accepts are copied into
// a new batch (at most 30688 bytes and 255 records) handed to the callback.
// When every record passes and the payload's own header (type 10014, total,
// count) describes exactly the records walked, that batch would be the payload
// byte for byte: the payload itself goes to the callback, uncopied.
// A key beginning "0." is kept only when the filter flags have bit 0x100 or
// its body starts with the filter value.
//
// Threading: owned by the processing thread; SetFilterValue may be called from
// any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "marketdata/feed/batch_writer.h"
#include "marketdata/feed/exch_decoders.h"
#include "marketdata/feed/mcb_filter.h"

namespace mcb {

class cPkgProc {
public:
    static constexpr size_t kLzoOut = 32768;
    static constexpr size_t kLz4Out = 30720;
    static constexpr size_t kMaxRecord = 8208;

    enum Result { kDelivered, kFiltered, kDropped };

    cPkgProc();
    cPkgProc(const cPkgProc&) = delete;
    cPkgProc& operator=(const cPkgProc&) = delete;

    void SetCallback(t_mcbmsgcb cb, void* user) {
        cb_ = cb;
        user_ = user;
    }
    void SetFilterValue(uint32_t flags, uint32_t value) {
        flags_.store(flags);
        value_.store(value);
    }

    // One package: `dgram` is the datagram (header included), `len` its length.
    Result Process(const uint8_t* dgram, size_t len, const t_mcbfilter* filter);

private:
    // Copies the records from `from` up to `to` (walked and checked already) into the
    // batch.
    void CopyRecords(const uint8_t* from, const uint8_t* to);

    bool lzo_ok_;
    alignas(16) uint8_t out_[kLzoOut];
    cBatchWriter batch_;
    t_mcbmsgcb cb_ = nullptr;
    void* user_ = nullptr;
    std::atomic<uint32_t> flags_{0};
    std::atomic<uint32_t> value_{0};
};

}  // namespace mcb
