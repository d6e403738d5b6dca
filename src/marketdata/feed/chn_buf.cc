/*
 * Puts one channel's packages back into sequence. Step passes the next expected package on at
 * once, parks early ones in the sorted slot array, and returns repeats and stale packages to the
 * pool. last_ is the highest sequence passed on. Drain releases the parked run that continues it,
 * and GiveUpBelow moves last_ past a hole so that Drain can go on. Expire and a full buffer both
 * give up a hole.
 */
#include "marketdata/feed/chn_buf.h"

#include <cstring>

#include "marketdata/feed/feed_bytes.h"
#include "marketdata/feed/feed_log.h"
#include "marketdata/feed/feed_timing.h"

namespace mcb {

uint32_t PkgSeq(const uint8_t* pkg) { return LoadLe<uint32_t>(pkg + kPkgPrefix + 4); }
uint16_t PkgLen(const uint8_t* pkg) { return LoadLe<uint16_t>(pkg + kPkgPrefix + 2); }

void cChnBuf::Free(uint8_t* pkg) { pool_->FreeLocked(pkg); }

void cChnBuf::Reset() {
    for (size_t i = 0; i < n_; ++i) Free(buf_[i]);
    n_ = 0;
    last_ = 0;
}

bool cChnBuf::Holds(uint32_t seq) const {
    for (size_t i = 0; i < n_; ++i) {
        if (PkgSeq(buf_[i]) == seq) return true;
    }
    return false;
}

void cChnBuf::Insert(uint8_t* pkg) {
    uint32_t s = PkgSeq(pkg);
    size_t i = n_;
    // Insertion from the back keeps buf_ ascending, so buf_[0] holds the lowest parked sequence.
    while (i > 0 && PkgSeq(buf_[i - 1]) > s) {
        buf_[i] = buf_[i - 1];
        --i;
    }
    buf_[i] = pkg;
    ++n_;
}

uint32_t cChnBuf::OldestTick() const {
    uint32_t oldest = PkgTick(buf_[0]);
    for (size_t i = 1; i < n_; ++i) {
        uint32_t t = PkgTick(buf_[i]);
        // The signed difference keeps the older tick across a counter wrap: with oldest 4294967290
        // and t 4, t - oldest is 10, which is positive, so oldest is kept.
        if (static_cast<int32_t>(t - oldest) < 0) oldest = t;
    }
    return oldest;
}

void cChnBuf::Drain(PkgList* out) {
    size_t k = 0;
    // With last_ 5 and parked packages 4, 6, 7, 9, package 4 is freed, 6 and 7 are delivered, and
    // 9 stays.
    while (k < n_ && PkgSeq(buf_[k]) <= last_ + 1) {
        uint8_t* p = buf_[k++];
        uint32_t s = PkgSeq(p);
        if (s == last_ + 1) {
            FeedLog(log_, 40, "chn %u reuse package %u success", chn_, s);
            last_ = s;
            out->Append(p);
        } else {
            Free(p);  // at or below what was already passed on
        }
    }
    if (k > 0) {
        std::memmove(buf_, buf_ + k, (n_ - k) * sizeof(buf_[0]));
        n_ -= k;
    }
}

void cChnBuf::GiveUpBelow(uint32_t next) {
    if (next > last_ + 1) last_ = next - 1;
}

void cChnBuf::Step(uint8_t* pkg, uint32_t now_ms, PkgList* out) {
    uint32_t s = PkgSeq(pkg);
    if (s == 0) {
        FeedLog(log_, 40, "chn %u read reset package.", chn_);
        Reset();
        Free(pkg);
        return;
    }
    if (last_ != 0 && s <= last_) {
        FeedLog(log_, 40, "chn %u lost %u package.", chn_, s);
        Free(pkg);
        return;
    }
    // last_ 0 means nothing has passed since creation or reset.
    if (last_ == 0 || s == last_ + 1) {
        out->Append(pkg);
        last_ = s;
        Drain(out);
        return;
    }
    FeedLog(log_, 40, "chn %u buffered pkg %u/%u, items %zu", chn_, last_, s, n_);
    if (Holds(s)) {
        FeedLog(log_, 40, "chn %u lost %u package.", chn_, s);
        Free(pkg);
        return;
    }
    if (n_ == kSlots) {
        // Full: give up the hole up to the earliest package we have (this one
        // included), deliver what follows, then take this package again.
        uint32_t first = PkgSeq(buf_[0]);
        // After GiveUpBelow, Drain removes at least buf_[0], so the recursive Step never finds the
        // buffer full again.
        uint32_t next = s < first ? s : first;
        FeedLog(log_, 10, "chn %u lost pkg %u as full buffer", chn_, last_ + 1);
        GiveUpBelow(next);
        Drain(out);
        Step(pkg, now_ms, out);
        return;
    }
    Insert(pkg);
    Expire(now_ms, out);
}

void cChnBuf::Expire(uint32_t now_ms, PkgList* out) {
    if (n_ == 0) return;
    uint32_t age = now_ms - OldestTick();
    if (static_cast<int32_t>(age) < FeedTiming().reorder_overtime_ms.load()) return;
    FeedLog(log_, 10, "chn %u lost pkg %u as overtime %u ms", chn_, last_ + 1, age);
    GiveUpBelow(PkgSeq(buf_[0]));
    Drain(out);
}

}  // namespace mcb
