// The gateway multicast feed: groups of SZ binary messages, optionally zlib
// compressed and split into fragments.
//
// Datagram (big-endian):
//   | off | width | field                                  | in               |
//   |   0 |     2 | not used                               | all              |
//   |   2 |     8 | message id (raw bytes)                 | all              |
//   |  10 |   u32 | fragment count (0 or 1: complete)      | all              |
//   |  14 |   u32 | fragment index, 0 first                | all              |
//   |  18 |   u32 | fragment data length                   | index >= 1       |
//   |  22 |   ... | fragment data                          | index >= 1       |
//   |  26 |    u8 | compression: 0 none, 1 zlib            | complete, first  |
//   |  28 |   u32 | payload length after decompression     | complete, first  |
//   |  32 |   u32 | compressed length of the whole group   | complete, first  |
//   |  40 |   ... | payload (first fragment: its share)    | complete, first  |
// Payload: 2 bytes skipped, then messages {u32 type, u32 body length, body}.
//
// A split group is reassembled by fragment index: the first fragment gives the
// bytes after its offset 40, every later one its declared data; the parts are
// joined in index order once all have arrived, and must add up to the
// compressed length. Out-of-order arrival is fine; duplicates are ignored
// (also those arriving after their group completed); a
// group that stays incomplete longer than the expiry time is dropped.
//
// Threading: one receive thread. The batch handed to the callback is valid
// only during the callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "marketdata/feed/exch_decoders.h"

namespace ec {
inline namespace ixomd {
class cLog;
}
}  // namespace ec

namespace mcb {

class cMdgwDecoder {
public:
    static constexpr size_t kInflateCap = 2097152;  // one group's inflated payload
    static constexpr size_t kMaxGroups = 64;        // incomplete groups kept at once
    static constexpr uint32_t kMaxFragments = 4096;

    cMdgwDecoder();
    ~cMdgwDecoder();
    cMdgwDecoder(const cMdgwDecoder&) = delete;
    cMdgwDecoder& operator=(const cMdgwDecoder&) = delete;

    void SetCallback(t_mcbmsgcb cb, void* user) { sz_.SetCallback(cb, user); }
    void SetLog(ec::cLog* log) { log_ = log; }

    // One datagram, received at `now_ms` (a wrapping millisecond tick).
    void OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter, uint32_t now_ms);
    // Drops incomplete groups older than the expiry time.
    void Expire(uint32_t now_ms);
    size_t PendingGroups() const { return groups_.size(); }

private:
    struct Group {
        uint8_t id[8];
        uint32_t count = 0;
        uint32_t received = 0;
        uint32_t first_ms = 0;
        bool has_head = false;
        uint8_t flag = 0;
        uint32_t plen = 0;
        uint32_t clen = 0;
        size_t stored = 0;
        std::vector<std::vector<uint8_t>> parts;  // by index; empty = not yet
        std::vector<uint8_t> have;
    };

    void Fragment(const uint8_t* d, size_t n, uint32_t count, uint32_t index,
                  const t_mcbfilter* filter, uint32_t now_ms);
    Group* FindOrAdd(const uint8_t* id, uint32_t count, uint32_t now_ms);
    void Complete(size_t gi, const t_mcbfilter* filter);
    // Inflates or walks one group's data of `n` bytes.
    void Payload(uint8_t flag, uint32_t plen, const uint8_t* data, size_t n,
                 const t_mcbfilter* filter);
    bool Inflate(const uint8_t* src, size_t n, size_t* out_len);
    void Walk(const uint8_t* payload, size_t plen, const t_mcbfilter* filter);

    cSzBinaryDecoder sz_{true};
    std::unique_ptr<uint8_t[]> out_;
    std::vector<uint8_t> joined_;
    std::vector<Group> groups_;
    // Ids of the last groups completed, so that late duplicates of their
    // fragments do not open new groups.
    static constexpr size_t kRecentIds = 32;
    uint8_t recent_[kRecentIds][8] = {};
    size_t recent_next_ = 0;
    size_t recent_count_ = 0;
    ec::cLog* log_ = nullptr;
};

}  // namespace mcb
