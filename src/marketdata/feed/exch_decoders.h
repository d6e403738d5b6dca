// Decoders of the exchange feeds: FPGA SZ/SH, TAC SZ/SH and the SZ binary
// messages of the gateway feed. Each turns one datagram (or one message) into
// a record batch and hands the batch to the message callback.
//
// Input layouts and their conversions stand beside each decoder in the .cc.
// Every field read is bounds-checked against the datagram; a short datagram or
// message yields nothing. Order-queue quantity counts never exceed the
// quantities actually stored in the entry.
//
// Threading: a decoder belongs to one receive thread. The filter table passed
// in must stay valid during the call; the batch handed to the callback is
// valid only during the callback.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/feed/batch_writer.h"
#include "marketdata/feed/mcb_filter.h"

namespace mcb {

// The session's message callback: (message beginning with u16 type and u16
// length, user pointer).
typedef void (*t_mcbmsgcb)(const void* msg, void* user);

class cFeedDecoder {
public:
    cFeedDecoder() = default;
    cFeedDecoder(const cFeedDecoder&) = delete;
    cFeedDecoder& operator=(const cFeedDecoder&) = delete;

    void SetCallback(t_mcbmsgcb cb, void* user) {
        cb_ = cb;
        user_ = user;
    }

protected:
    // Delivers the batch when it holds a record.
    void Deliver() {
        if (!batch_.Empty() && cb_ != nullptr) cb_(batch_.Data(), user_);
    }
    cBatchWriter batch_;
    t_mcbmsgcb cb_ = nullptr;
    void* user_ = nullptr;
};

class cFpgaSzDecoder : public cFeedDecoder {
public:
    void OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter);
};

class cFpgaShDecoder : public cFeedDecoder {
public:
    void OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter);
};

class cTacShDecoder : public cFeedDecoder {
public:
    void OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter);
};

// The SZ exchange's binary message bodies (big-endian), as the TAC SZ feed and
// the gateway feed carry them. `p` points at the body (the field after the
// message header), `n` is the body length. One batch per message.
class cSzBinaryDecoder : public cFeedDecoder {
public:
    // `gateway`: the gateway feed's rules (stream ids checked, extra entry
    // types, at most 50 queued quantities); otherwise the TAC SZ rules.
    explicit cSzBinaryDecoder(bool gateway) : gateway_(gateway) {}
    void Snapshot(const uint8_t* p, size_t n, const t_mcbfilter* filter);
    void Order(const uint8_t* p, size_t n, const t_mcbfilter* filter);
    void Trade(const uint8_t* p, size_t n, const t_mcbfilter* filter);
    void Index(const uint8_t* p, size_t n, const t_mcbfilter* filter);

private:
    bool gateway_;
};

class cTacSzDecoder : public cFeedDecoder {
public:
    static constexpr int kMaxCheckedChannel = 3000;
    cTacSzDecoder();
    void SetCallback(t_mcbmsgcb cb, void* user) { sz_.SetCallback(cb, user); }
    void OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter);

private:
    void CheckSequence(const uint8_t* p, bool order);
    cSzBinaryDecoder sz_{false};
    int64_t last_seq_[kMaxCheckedChannel + 1];
};

}  // namespace mcb
