/*
 * Decodes gateway datagrams into SZ binary messages. OnData first expires stale groups, then sends
 * a complete datagram straight to Payload, or a fragment through Fragment. Fragment gathers parts
 * per 8-byte message id via FindOrAdd and hands a finished group to Complete, which joins it into
 * joined_. Payload inflates compressed data into the single out_ buffer when needed, and Walk
 * splits the result into typed messages for sz_. Incomplete groups live in groups_ in arrival
 * order, and the ids of completed ones are kept in a ring so that their late fragments are
 * ignored.
 */
#include "marketdata/feed/mdgw_decoder.h"

#include <zlib.h>

#include <cstring>

#include "marketdata/feed/feed_bytes.h"
#include "marketdata/feed/feed_log.h"
#include "marketdata/feed/feed_timing.h"

namespace mcb {
namespace {

constexpr size_t kHeadSize = 40;  // complete datagram or first fragment
constexpr size_t kFragHead = 22;  // later fragments
// Message types that Walk passes to sz_; any other type is skipped by its body length.
constexpr uint32_t kMsgSnapshot = 300111;
constexpr uint32_t kMsgTrade = 300191;
constexpr uint32_t kMsgOrder = 300192;
constexpr uint32_t kMsgIndex = 309011;

}  // namespace

cMdgwDecoder::cMdgwDecoder() : out_(new uint8_t[kInflateCap]) {}
cMdgwDecoder::~cMdgwDecoder() = default;

void cMdgwDecoder::OnData(const uint8_t* d, size_t n, const t_mcbfilter* filter, uint32_t now_ms) {
    // Expiry runs on every datagram, short or malformed ones included, so stale groups go even
    // when no valid fragment arrives.
    Expire(now_ms);
    // Count and index occupy bytes 10 to 17, so a shorter datagram cannot be classified at all.
    if (n < 18) return;
    uint32_t count = LoadBe<uint32_t>(d + 10);
    uint32_t index = LoadBe<uint32_t>(d + 14);
    if (count < 2) {
        if (n < kHeadSize) return;
        uint8_t flag = d[26];
        uint32_t plen = LoadBe<uint32_t>(d + 28);
        uint32_t clen = LoadBe<uint32_t>(d + 32);
        // An uncompressed datagram passes every byte after the head, and Payload checks plen
        // against them; a compressed one passes exactly clen bytes, which must fit.
        size_t avail = n - kHeadSize;
        if (flag == 1 && clen > avail) return;  // compressed data runs past the datagram
        Payload(flag, plen, d + kHeadSize, flag == 1 ? clen : avail, filter);
        return;
    }
    Fragment(d, n, count, index, filter, now_ms);
}

void cMdgwDecoder::Payload(uint8_t flag, uint32_t plen, const uint8_t* data, size_t n,
                           const t_mcbfilter* filter) {
    if (flag == 1) {
        size_t out_len = 0;
        if (!Inflate(data, n, &out_len)) return;
        // The declared payload length must not exceed what inflation produced; any extra inflated
        // bytes are ignored.
        if (plen > out_len) return;
        Walk(out_.get(), plen, filter);
    } else if (flag == 0) {
        if (plen > n) return;
        Walk(data, plen, filter);
    }
}

// Inflates in one shot with Z_FINISH into out_. The stream must end within kInflateCap bytes, so a
// payload inflating past 2 MiB returns something other than Z_STREAM_END and is refused.
bool cMdgwDecoder::Inflate(const uint8_t* src, size_t n, size_t* out_len) {
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    int rc = inflateInit(&zs);
    if (rc != Z_OK) {
        FeedLog(log_, 10, "Z_OK:%d\n", rc);
        return false;
    }
    zs.next_in = const_cast<Bytef*>(src);
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = out_.get();
    zs.avail_out = static_cast<uInt>(kInflateCap);
    rc = inflate(&zs, Z_FINISH);
    *out_len = kInflateCap - zs.avail_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        FeedLog(log_, 10, "Z_STREAM_END:%d\n", rc);
        return false;
    }
    return true;
}

void cMdgwDecoder::Walk(const uint8_t* payload, size_t plen, const t_mcbfilter* filter) {
    // The first two payload bytes are skipped; each message then needs an 8-byte type and length
    // header.
    size_t pos = 2;
    // Testing plen >= 8 first keeps plen - 8 from wrapping. Example: with plen 30 and pos 2, the
    // message at pos 2 may hold up to 20 body bytes; a 20-byte body moves pos to 30 and the loop
    // ends.
    while (plen >= 8 && pos <= plen - 8) {
        uint32_t type = LoadBe<uint32_t>(payload + pos);
        uint32_t blen = LoadBe<uint32_t>(payload + pos + 4);
        // A body running past plen stops the walk; the messages before it have already been passed
        // on.
        if (blen > plen - pos - 8) break;
        const uint8_t* body = payload + pos + 8;
        switch (type) {
            case kMsgSnapshot:
                sz_.Snapshot(body, blen, filter);
                break;
            case kMsgTrade:
                sz_.Trade(body, blen, filter);
                break;
            case kMsgOrder:
                sz_.Order(body, blen, filter);
                break;
            case kMsgIndex:
                sz_.Index(body, blen, filter);
                break;
            default:
                break;
        }
        pos += 8 + static_cast<size_t>(blen);
    }
}

// Looks up the group by its 8-byte id only. The count of an existing group is not compared here;
// Fragment does that.
cMdgwDecoder::Group* cMdgwDecoder::FindOrAdd(const uint8_t* id, uint32_t count, uint32_t now_ms) {
    for (Group& g : groups_) {
        if (std::memcmp(g.id, id, 8) == 0) return &g;
    }
    // Groups are appended at the back and erase keeps their order, so the front is the oldest; at
    // 64 open groups it is evicted to make room.
    if (groups_.size() >= kMaxGroups) {
        FeedLog(log_, 10, "MDGW drops an incomplete group: too many open groups\n");
        groups_.erase(groups_.begin());  // the oldest
    }
    groups_.emplace_back();
    Group& g = groups_.back();
    std::memcpy(g.id, id, 8);
    g.count = count;
    g.first_ms = now_ms;
    // Both vectors are indexed by fragment index and sized by the count that opened the group.
    g.parts.resize(count);
    g.have.assign(count, 0);
    return &g;
}

void cMdgwDecoder::Fragment(const uint8_t* d, size_t n, uint32_t count, uint32_t index,
                            const t_mcbfilter* filter, uint32_t now_ms) {
    // Rejecting index >= count keeps the have and parts lookups within their sized range.
    if (count > kMaxFragments || index >= count) return;
    const uint8_t* data;
    size_t len;
    if (index == 0) {
        if (n < kHeadSize) return;
        data = d + kHeadSize;
        len = n - kHeadSize;
    } else {
        if (n < kFragHead) return;
        uint32_t flen = LoadBe<uint32_t>(d + 18);
        if (flen > n - kFragHead) return;  // declared data runs past the datagram
        data = d + kFragHead;
        len = flen;
    }
    for (size_t i = 0; i < recent_count_; ++i) {
        if (std::memcmp(recent_[i], d + 2, 8) == 0) return;  // late duplicate of a completed group
    }
    Group* g = FindOrAdd(d + 2, count, now_ms);
    if (g->count != count || g->have[index]) return;  // inconsistent or duplicate
    // Only the first fragment carries the flag and the lengths, at the same offsets as a complete
    // datagram; it may arrive after later fragments.
    if (index == 0) {
        g->has_head = true;
        g->flag = d[26];
        g->plen = LoadBe<uint32_t>(d + 28);
        g->clen = LoadBe<uint32_t>(d + 32);
    }
    // The index is taken before any erase, because erasing invalidates g.
    size_t gi = static_cast<size_t>(g - groups_.data());
    // stored already includes earlier fragments, so a head that arrives late checks them against
    // clen as well. Example: with clen 1000 and 600 bytes stored, a 500-byte fragment drops the
    // whole group.
    if (g->stored + len > kInflateCap || (g->has_head && g->stored + len > g->clen)) {
        FeedLog(log_, 10, "%u,CMctRead fragment group too large, dropped\n", index);
        groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(gi));
        return;
    }
    g->parts[index].assign(data, data + len);
    g->have[index] = 1;
    g->stored += len;
    ++g->received;
    if (g->received == g->count) Complete(gi, filter);
}

void cMdgwDecoder::Complete(size_t gi, const t_mcbfilter* filter) {
    // The group is moved out before the erase, so its parts survive while groups_ no longer holds
    // it during decoding.
    Group g = std::move(groups_[gi]);
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(gi));
    // The id is recorded even when the group is dropped below, so its late fragments are still
    // ignored; the ring overwrites the oldest of its 32 ids.
    std::memcpy(recent_[recent_next_], g.id, 8);
    recent_next_ = (recent_next_ + 1) % kRecentIds;
    if (recent_count_ < kRecentIds) ++recent_count_;
    if (!g.has_head || g.stored != g.clen) return;  // sizes disagree: drop the group
    // received equals count and have blocks duplicates, so every index is present; stored equal to
    // clen means the parts fill joined_ exactly.
    joined_.resize(g.clen);
    size_t pos = 0;
    for (const auto& p : g.parts) {
        // Empty parts are skipped because an empty vector's data() may be null.
        if (!p.empty()) std::memcpy(joined_.data() + pos, p.data(), p.size());
        pos += p.size();
    }
    Payload(g.flag, g.plen, joined_.data(), g.clen, filter);
}

void cMdgwDecoder::Expire(uint32_t now_ms) {
    uint32_t limit = static_cast<uint32_t>(FeedTiming().fragment_expiry_ms.load());
    for (size_t i = 0; i < groups_.size();) {
        // Unsigned subtraction survives a wrap of the tick: first_ms 4294967040 and now_ms 256
        // give 512.
        if (now_ms - groups_[i].first_ms > limit) {
            FeedLog(log_, 20, "MDGW group expired with %u of %u fragments\n", groups_[i].received,
                    groups_[i].count);
            groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

}  // namespace mcb
