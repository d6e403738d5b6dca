/*
 * Runs the multicast receive side of a session. In the channelised kind, the receive thread checks
 * each datagram and copies it into a pool block behind a prefix: the arrival tick, then four zero
 * bytes. It steps the block through its channel's reorder buffer and pushes whatever the channel
 * releases into a FIFO whose total bytes are capped by kMaxQueuedBytes. The processing thread
 * CDoMcbPkgs drains that FIFO in batches, runs each package through cPkgProc with a snapshot of
 * the filter, lowers the shared queued_bytes_ count and frees the block. queued_bytes_ is raised
 * before a push and lowered by whoever removes the package. The exchange-feed kinds skip all of
 * this and decode directly in OnData.
 */
#include "marketdata/feed/mcb_worker.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "marketdata/feed/feed_bytes.h"
#include "marketdata/feed/feed_log.h"
#include "marketdata/feed/feed_timing.h"
#include "platform/clock.h"
#include "platform/udp_mcast.h"

namespace mcb {

// The holder starts with a zeroed table, so Get never returns null and, with count 0, nothing
// matches until the first Set.
cFilterHolder::cFilterHolder() {
    auto empty = std::make_shared<t_mcbfilter>();
    std::memset(empty.get(), 0, sizeof(t_mcbfilter));
    cur_ = empty;
}

void cFilterHolder::Set(const t_mcbfilter& table) {
    auto next = std::make_shared<t_mcbfilter>(table);
    // The count is clamped so that readers never index past ent; readers still holding the
    // previous table keep it alive through their shared_ptr until they drop it.
    if (next->count > kFilterEntries) next->count = kFilterEntries;
    std::atomic_store(&cur_, std::shared_ptr<const t_mcbfilter>(std::move(next)));
}

}  // namespace mcb

// ---- processing thread ---------------------------------------------------------

namespace {

// What one queued package counts against the worker's bound.
size_t PkgCharge(const uint8_t* pkg) { return mcb::PkgLen(pkg) + mcb::kPkgPrefix; }

}  // namespace

CDoMcbPkgs::CDoMcbPkgs(ec::cPtrFifo* fifo, const mcb::McbWorkerEnv& env,
                       std::atomic<size_t>* queued_bytes)
    : fifo_(fifo), env_(env), queued_bytes_(queued_bytes), proc_(new mcb::cPkgProc()) {
    proc_->SetCallback(env.cb, env.user);
}

// Packages of a busy feed come microseconds apart, and waking from a sleep costs more
// than that on a loaded machine: after a run the thread watches the FIFO a short while
// (giving way to other threads) before it goes back to its wait. True when a package
// came.
bool CDoMcbPkgs::WatchFifo() {
    // Returns true as soon as the FIFO is non-empty, and false once the window has passed or a
    // stop is requested.
    auto until = std::chrono::steady_clock::now() + kWatch;
    while (!StopRequested()) {
        if (fifo_->Count() > 0) return true;
        std::this_thread::yield();
        if (std::chrono::steady_clock::now() > until) return false;
    }
    return false;
}

// Pops up to kBatchPop packages under the FIFO lock and processes them outside it. It returns to
// the base loop's event wait when a pop finds nothing and either no batch came since the last
// watch or the watch timed out.
void CDoMcbPkgs::RunOnce() {
    void* batch[kBatchPop];
    bool busy = false;
    while (!StopRequested()) {
        size_t n = 0;
        {
            ec::cOptLock g(fifo_->Lock());
            while (n < kBatchPop && fifo_->PopUnlocked(&batch[n])) ++n;
        }
        if (n == 0) {
            // Trace: the first empty pop after a batch has busy set, so the thread watches. If a
            // package arrives, busy is cleared and the next pop takes it. An empty pop with busy
            // clear returns at once.
            if (!busy || !WatchFifo()) return;  // the loop waits on the event again
            busy = false;
            continue;
        }
        busy = true;
        // The filter is loaded once per batch of up to 127 packages; a Set made during a batch
        // applies from the next batch.
        std::shared_ptr<const mcb::t_mcbfilter> filter = env_.filter->Get();
        for (size_t i = 0; i < n; ++i) {
            auto* pkg = static_cast<uint8_t*>(batch[i]);
            proc_->Process(mcb::PkgData(pkg), mcb::PkgLen(pkg), filter.get());
            // The count is lowered only after Process, so a package's bytes count against the
            // bound for as long as it is being processed.
            queued_bytes_->fetch_sub(PkgCharge(pkg));
            env_.pool->FreeLocked(pkg);
        }
    }
}

// ---- CMcbWorker ------------------------------------------------------------------

CMcbWorker::CMcbWorker(const mcb::McbWorkerEnv& env, bool channelised)
    : env_(env), channelised_(channelised) {
    // Only the channelised kind gets a FIFO and a processing thread; in the other kinds proc_
    // stays null.
    if (channelised_) {
        fifo_.Init(kFifoSlots, true);
        proc_.reset(new CDoMcbPkgs(&fifo_, env_, &queued_bytes_));
    }
}

// In a destructor the virtual Stop resolves to CMcbWorker::Stop, because the derived part is
// already gone.
CMcbWorker::~CMcbWorker() { Stop(); }

void CMcbWorker::SetSocketOptions(int s) {
    // 268435456 is 256 MiB. A failed set is logged at level 10; a smaller grant is logged at level
    // 20 with both sizes.
    const long want = 268435456;  // bursts must survive while the decoder is busy
    long got = platform::McastSetRecvBuffer(s, want);
    if (got < 0) {
        mcb::FeedLog(Log(), 10, "%s", RcvBufFailText());
    } else if (got < want) {
        mcb::FeedLog(Log(), 20, "multicast receive buffer is %ld bytes, asked for %ld", got, want);
    }
}

int CMcbWorker::Start(const char* local, const char* group, uint16_t port, const uint8_t* channels,
                      size_t nchannels, ec::cLog* log) {
    // A running worker keeps its addresses and returns 0.
    if (IsRunning()) return 0;
    // The copies are cut to 23 characters. A null address becomes an empty text, which the
    // receiver rejects.
    std::snprintf(group_copy_, sizeof(group_copy_), "%.23s", group == nullptr ? "" : group);
    std::snprintf(local_copy_, sizeof(local_copy_), "%.23s", local == nullptr ? "" : local);
    port_copy_ = port;
    mcb::FeedLog(log, 30, "start MCB %s,%s:%u ...", group_copy_, local_copy_, port);
    if (channelised_) {
        // The list ends at nchannels or at the first zero, so channel 0 cannot be added here.
        for (size_t i = 0; i < nchannels && channels != nullptr && channels[i] != 0; ++i) {
            if (AddChannel(channels[i], log)) {
                mcb::FeedLog(log, 30, "add channel %u success.", channels[i]);
            } else {
                mcb::FeedLog(log, 10, "add channel %u failed.", channels[i]);
            }
        }
    }
    // The log is published before the receiver starts, so the receive-thread hooks can use it. It
    // is cleared again if the start fails.
    log_.store(log);
    int rc = StartReceiver(group_copy_, local_copy_, port);
    if (rc != 0) {
        mcb::FeedLog(log, 10, "start MCB %s,%s:%u failed.", group_copy_, local_copy_, port);
        log_.store(nullptr);
        return rc;
    }
    mcb::FeedLog(log, 30, "start MCB %s,%s:%u success.", group_copy_, local_copy_, port);
    return 0;
}

bool CMcbWorker::AddChannel(uint8_t number, ec::cLog* log) {
    std::lock_guard<ec::cCritSec> g(chn_cs_);
    // A channel number that already exists counts as success.
    if (chn_by_num_[number] != nullptr) {
        mcb::FeedLog(log, 10, "channel %u is exist.", number);
        return true;
    }
    // At most 128 channels may exist, while the table is indexed by the full byte, 0 to 255.
    if (nchannels_ >= kMaxChannels) return false;
    chn_by_num_[number] = new mcb::cChnBuf(number, log, env_.pool);
    ++nchannels_;
    return true;
}

size_t CMcbWorker::ChannelCount() {
    std::lock_guard<ec::cCritSec> g(chn_cs_);
    return nchannels_;
}

void CMcbWorker::SetFilterValue(uint32_t flags, uint32_t value) {
    // The values are stored so that OnJoined can apply them to a restarted processing thread.
    filter_flags_.store(flags);
    filter_value_.store(value);
    if (proc_) proc_->SetFilterValue(flags, value);
}

void CMcbWorker::OnData(const uint8_t* buf, size_t len) {
    if (!channelised_) return;
    // The little-endian u16 at offset 2 must equal the datagram length, for example 100 for a
    // 100-byte datagram. Otherwise the datagram is dropped without a log line.
    if (len < 8 || len > kMaxDatagram || mcb::LoadLe<uint16_t>(buf + 2) != len) return;
    uint32_t now = platform::TickMs();
    // The bound is checked before allocating, so a drop costs no pool block. The channel never
    // sees the package and treats its sequence number as lost.
    if (!RoomFor(len + mcb::kPkgPrefix, now)) return;
    auto* pkg = static_cast<uint8_t*>(env_.pool->AllocLocked(len + mcb::kPkgPrefix));
    if (pkg == nullptr) return;
    std::memcpy(pkg, &now, 4);
    std::memset(pkg + 4, 0, 4);
    std::memcpy(pkg + mcb::kPkgPrefix, buf, len);
    staging_.Clear();
    {
        std::lock_guard<ec::cCritSec> g(chn_cs_);
        // The first byte selects the channel; a package for an unknown channel is freed here.
        mcb::cChnBuf* chn = chn_by_num_[buf[0]];
        if (chn == nullptr) {
            env_.pool->FreeLocked(pkg);
            return;
        }
        size_t before = chn->Buffered();
        chn->Step(pkg, now, &staging_);
        // When Step releases more than it buffers, the difference is negative; unsigned wraparound
        // makes the atomic add come out as a decrease.
        buffered_hint_.fetch_add(chn->Buffered() - before);
    }
    // The push happens after chn_cs_ is released, so the FIFO lock is never taken inside the
    // channel lock.
    PushStaging();
}

void CMcbWorker::OnIdle(uint32_t now_ms) {
    if (!channelised_) return;
    ReportDrops(now_ms);
    // Holes are also given up when nothing more arrives on their channel.
    if (buffered_hint_.load() == 0 || now_ms - last_expire_ms_ < 5) return;
    last_expire_ms_ = now_ms;
    staging_.Clear();
    {
        std::lock_guard<ec::cCritSec> g(chn_cs_);
        size_t left = 0;
        for (mcb::cChnBuf* chn : chn_by_num_) {
            if (chn == nullptr || chn->Buffered() == 0) continue;
            chn->Expire(now_ms, &staging_);
            left += chn->Buffered();
        }
        // The hint is recounted exactly here, which corrects any drift.
        buffered_hint_.store(left);
    }
    PushStaging();
}

bool CMcbWorker::RoomFor(size_t charge, uint32_t now_ms) {
    // Example: with 67,100,000 bytes queued and a charge of 1,000, the total is 67,101,000, which
    // is at most 67,108,864 (64 MiB), so the package is let in.
    if (queued_bytes_.load() + charge <= kMaxQueuedBytes) return true;
    overload_drops_.fetch_add(1);
    ReportDrops(now_ms);
    return false;
}

void CMcbWorker::ReportDrops(uint32_t now_ms) {
    const uint64_t drops = overload_drops_.load();
    // Logs only when the count has moved since the last line and at least 1000 ms have passed.
    if (drops == drops_logged_ || now_ms - last_drop_log_ms_ < 1000) return;
    mcb::FeedLog(Log(), 10, "MCB %s:%u overload: %llu packages dropped so far, %zu bytes queued",
                 group_copy_, port_copy_, static_cast<unsigned long long>(drops),
                 queued_bytes_.load());
    drops_logged_ = drops;
    last_drop_log_ms_ = now_ms;
}

void CMcbWorker::PushStaging() {
    if (staging_.Empty()) return;
    size_t queued;
    {
        ec::cOptLock g(fifo_.Lock());
        for (uint8_t* pkg : staging_) {
            // Packages released from a channel's buffer together can overshoot
            // what RoomFor let in: the bound holds here as well.
            if (queued_bytes_.load() + PkgCharge(pkg) > kMaxQueuedBytes) {
                overload_drops_.fetch_add(1);
                env_.pool->FreeLocked(pkg);
                continue;
            }
            // Counted before it is visible to the processing thread, which lowers it.
            size_t total = queued_bytes_.fetch_add(PkgCharge(pkg)) + PkgCharge(pkg);
            // Raises the peak only when total exceeds it; compare_exchange_weak reloads peak on
            // failure and the loop retries.
            size_t peak = peak_queued_bytes_.load();
            while (total > peak && !peak_queued_bytes_.compare_exchange_weak(peak, total)) {
            }
            // When the FIFO is full, the oldest package is popped, logged, uncharged and freed,
            // and the push is retried once. If that retry fails too, the new package is uncharged
            // and freed.
            if (fifo_.PushUnlocked(pkg) == 1) continue;
            void* old = nullptr;
            if (fifo_.PopUnlocked(&old)) {
                mcb::FeedLog(Log(), 10, "FIFO overflow, lost pkgseq=%u",
                             mcb::PkgSeq(static_cast<uint8_t*>(old)));
                queued_bytes_.fetch_sub(PkgCharge(static_cast<uint8_t*>(old)));
                env_.pool->FreeLocked(old);
            }
            if (fifo_.PushUnlocked(pkg) != 1) {
                queued_bytes_.fetch_sub(PkgCharge(pkg));
                env_.pool->FreeLocked(pkg);
            }
        }
        queued = fifo_.CountUnlocked();
    }
    // Every staged package is now either in the FIFO or freed.
    staging_.Clear();
    // The processing thread is woken only when something is queued.
    if (queued > 0) event_.Set();
}

// The caller stops the processing thread first; each leftover package is uncharged and returned to
// the pool.
void CMcbWorker::FreeQueued() {
    void* p = nullptr;
    while (fifo_.Pop(&p)) {
        queued_bytes_.fetch_sub(PkgCharge(static_cast<uint8_t*>(p)));
        env_.pool->FreeLocked(p);
    }
}

void CMcbWorker::FreeChannels() {
    std::lock_guard<ec::cCritSec> g(chn_cs_);
    for (mcb::cChnBuf*& chn : chn_by_num_) {
        delete chn;  // frees its buffered packages
        chn = nullptr;
    }
    nchannels_ = 0;
    buffered_hint_.store(0);
}

// On each join, the channels drop their buffered state and the processing thread is restarted. The
// restart takes the stored filter values, and packages left in the FIFO are freed first.
void CMcbWorker::OnJoined() {
    if (!channelised_) return;
    {
        std::lock_guard<ec::cCritSec> g(chn_cs_);
        for (mcb::cChnBuf* chn : chn_by_num_) {
            if (chn != nullptr) chn->Reset();
        }
        buffered_hint_.store(0);
    }
    StopProcessing();
    proc_->SetFilterValue(filter_flags_.load(), filter_value_.load());
    proc_->Start(&event_);
}

void CMcbWorker::Stop() {
    // The receiver is stopped before the channels are freed, so OnData cannot reach a deleted
    // channel. Processing stops last, and the FIFO is drained.
    log_.store(nullptr);
    StopReceiver();
    if (!channelised_) return;
    FreeChannels();
    StopProcessing();
}

void CMcbWorker::StopProcessing() {
    // Setting the event before Stop makes the thread's wait return at once.
    event_.Set();  // cut its wait short
    proc_->Stop();
    FreeQueued();
}

// ---- exchange-feed workers ----------------------------------------------------------

void CMdgwMcbWorker::OnData(const uint8_t* buf, size_t len) {
    // The temporary shared_ptr lives until the end of the full expression, so the table stays
    // valid through the decoder call.
    dec_->OnData(buf, len, Filter().get(), platform::TickMs());
}
