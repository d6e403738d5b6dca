// One channel of the channelised feed: puts packages back into sequence.
//
// Package on the wire (little-endian):
//   | off | width | field                                              |
//   |   0 |    u8 | channel 1..255                                     |
//   |   1 |    u8 | compression: 0 none, 1 LZO1X, 2 LZ4 block          |
//   |   2 |   u16 | whole datagram length, this header included        |
//   |   4 |   u32 | sequence within the channel from 1; 0 = reset      |
//   |   8 |   ... | payload: a record batch, compressed as stated      |
// In memory (t_mcbpkg) a package is {u32 receive tick, u32 0, datagram} in a
// block of the worker set's pool.
//
// Delivery rules: the first package after creation or reset passes whatever
// its sequence; then packages pass in sequence. An early package waits in a
// buffer of 128; every advance drains the buffer as far as it continues the
// sequence; packages at or below the last delivered sequence (repeats, late
// arrivals of given-up ones) are dropped. A hole is given up when its oldest
// waiting package is older than the overtime (checked at every arrival and by
// Expire, which the receive thread calls periodically) or when the buffer is
// full, and the buffered packages that follow are then delivered.
//
// Threading: used under the worker's channel lock only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ec/md/containers.h"
#include "ec/md/mem_pool.h"

namespace ec {
inline namespace ixomd {
class cLog;
}
}  // namespace ec

namespace mcb {

// Accessors of a package block (t_mcbpkg).
constexpr size_t kPkgPrefix = 8;
inline uint32_t PkgTick(const uint8_t* pkg) {
    uint32_t t;
    std::memcpy(&t, pkg, sizeof(t));
    return t;
}
inline const uint8_t* PkgData(const uint8_t* pkg) { return pkg + kPkgPrefix; }
inline uint8_t PkgChannel(const uint8_t* pkg) { return pkg[kPkgPrefix]; }
uint32_t PkgSeq(const uint8_t* pkg);
uint16_t PkgLen(const uint8_t* pkg);

using PkgList = ec::cGrowArray<uint8_t*>;

class cChnBuf {
public:
    static constexpr size_t kSlots = 128;

    cChnBuf(uint8_t channel, ec::cLog* log, ec::cMemPool* pool)
        : chn_(channel), log_(log), pool_(pool) {}
    ~cChnBuf() { Reset(); }
    cChnBuf(const cChnBuf&) = delete;
    cChnBuf& operator=(const cChnBuf&) = delete;

    // Takes ownership of `pkg` (received at `now_ms`); appends the packages that
    // may be passed on, in order, to `out`; frees dropped ones to the pool.
    void Step(uint8_t* pkg, uint32_t now_ms, PkgList* out);
    // Gives up a hole whose oldest waiting package is past the overtime.
    void Expire(uint32_t now_ms, PkgList* out);
    // Frees the buffered packages; the next package passes whatever its sequence.
    void Reset();

    uint8_t Channel() const { return chn_; }
    uint32_t Last() const { return last_; }
    size_t Buffered() const { return n_; }
    void SetLog(ec::cLog* log) { log_ = log; }

private:
    void Drain(PkgList* out);
    // Gives up every missing sequence below `next` (L becomes next - 1).
    void GiveUpBelow(uint32_t next);
    bool Holds(uint32_t seq) const;
    void Insert(uint8_t* pkg);
    uint32_t OldestTick() const;
    void Free(uint8_t* pkg);

    uint8_t chn_;
    ec::cLog* log_;
    ec::cMemPool* pool_;
    uint32_t last_ = 0;
    size_t n_ = 0;
    uint8_t* buf_[kSlots];  // ascending sequence
};

}  // namespace mcb
