/*
 * Owns a session's multicast workers, at most 32, together with the memory pool, filter holder,
 * callback and channel filter values that they share. Each Add operation locks list_mu_, checks
 * capacity, builds the worker from Env, presets its filter value, starts it and appends it. Env
 * passes pointers to the set's own pool and filter, so workers must not outlive the set; the
 * destructor's StopAll ensures this. StopAll takes the workers out under the lock and stops them
 * outside it.
 */
#include "marketdata/feed/mcb_worker_set.h"

#include <cstring>

namespace mcb {

// Example: mode 5 with first channel 199 gives kFpgaSz, 200 gives kFpgaSh, and anything else gives
// kChannel. Mode 7 maps only 199, to kMdgw. Mode 4 and unknown modes always give kChannel.
McbKind McbKindFor(int mode, uint8_t first) {
    switch (mode) {
        case kModeFpgaMcb:
            return first == 199   ? McbKind::kFpgaSz
                   : first == 200 ? McbKind::kFpgaSh
                                  : McbKind::kChannel;
        case kModeTacMcb:
            return first == 199   ? McbKind::kTacSz
                   : first == 200 ? McbKind::kTacSh
                                  : McbKind::kChannel;
        case kModeMdgwMcb:
            return first == 199 ? McbKind::kMdgw : McbKind::kChannel;
        default:
            return McbKind::kChannel;
    }
}

cMcbWorkerSet::cMcbWorkerSet() {
    // Packages and decoder buffers: 16384 x 8 KiB now, 16384 x 16 KiB and
    // 4096 x 32 KiB on first use (slabs are untouched until used).
    pool_.Create(8192, 16384, 16384, 32768, 4096, &cs_);
}

cMcbWorkerSet::~cMcbWorkerSet() { StopAll(); }

void cMcbWorkerSet::SetCallback(t_mcbmsgcb cb, void* user) {
    // The lock is taken because Env reads cb_ under list_mu_. Workers that already exist keep the
    // callback they were given.
    std::lock_guard<std::mutex> g(list_mu_);
    cb_ = cb;
    user_ = user;
}

void cMcbWorkerSet::SetFilter(const t_mcbfilter& table) { filter_.Set(table); }

void cMcbWorkerSet::SetChannelFilterValue(uint32_t flags, uint32_t value) {
    std::lock_guard<std::mutex> g(list_mu_);
    flags_ = flags;
    value_ = value;
    for (size_t i = 0; i < count_; ++i) workers_[i]->SetFilterValue(flags, value);
}

// Called with list_mu_ held. The callback is copied, but the filter and pool are passed as
// pointers into this set.
McbWorkerEnv cMcbWorkerSet::Env() {
    McbWorkerEnv env;
    env.cb = cb_;
    env.user = user_;
    env.filter = &filter_;
    env.pool = &pool_;
    return env;
}

bool cMcbWorkerSet::Add(CMcbWorker* w, const char* local, const char* group, uint16_t port,
                        const uint8_t* channels, size_t nchannels, ec::cLog* log) {
    // Called with list_mu_ held; the worker is new, so its start cannot call back into the set.
    std::unique_ptr<CMcbWorker> owned(w);
    if (count_ >= kMaxWorkers) return false;
    // The values are applied before Start, so they are stored when the receiver joins.
    owned->SetFilterValue(flags_, value_);
    owned->Start(local, group, port, channels, nchannels, log);  // a failed start leaves it idle
    workers_[count_++] = std::move(owned);
    return true;
}

#define MCB_ADD_WORKER(fn, cls)                                                                  \
    bool cMcbWorkerSet::fn(const char* local, const char* group, uint16_t port, ec::cLog* log) { \
        std::lock_guard<std::mutex> g(list_mu_);                                                 \
        if (count_ >= kMaxWorkers) return false;                                                 \
        return Add(new cls(Env()), local, group, port, nullptr, 0, log);                         \
    }
MCB_ADD_WORKER(AddFpgaSzWorker, CFPGAMcbWorker)
MCB_ADD_WORKER(AddFpgaShWorker, CSHFPGAMcbWorker)
MCB_ADD_WORKER(AddTacSzWorker, CTACMcbWorker)
MCB_ADD_WORKER(AddTacShWorker, CTACSHMcbWorker)
MCB_ADD_WORKER(AddMdgwWorker, CMdgwMcbWorker)
#undef MCB_ADD_WORKER

bool cMcbWorkerSet::AddChannelWorker(const char* local, const char* group, uint16_t port,
                                     const uint8_t* channels, size_t nchannels, ec::cLog* log) {
    std::lock_guard<std::mutex> g(list_mu_);
    if (count_ >= kMaxWorkers) return false;
    return Add(new CMcbWorker(Env()), local, group, port, channels, nchannels, log);
}

size_t cMcbWorkerSet::StartFromItems(int mode, const ec::t_mcbitem* items, size_t count,
                                     const t_mcbfilter& filter, ec::cLog* log) {
    SetFilter(filter);
    // Once workers exist, a repeated call only replaces the filter and reports 0 created.
    if (Count() > 0) return 0;  // a further 10036: the filter is all that changes
    size_t made = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!AddItemWorker(*this, mode, items[i], log)) break;  // full: the rest is ignored
        ++made;
    }
    return made;
}

void cMcbWorkerSet::StopAll() {
    // Workers are moved out under the lock and stopped outside it, so list_mu_ is not held while
    // their threads end; Count drops to zero at once.
    std::unique_ptr<CMcbWorker> doomed[kMaxWorkers];
    size_t n;
    {
        std::lock_guard<std::mutex> g(list_mu_);
        n = count_;
        for (size_t i = 0; i < n; ++i) doomed[i] = std::move(workers_[i]);
        count_ = 0;
    }
    for (size_t i = 0; i < n; ++i) {
        doomed[i]->Stop();
        doomed[i].reset();
    }
}

size_t cMcbWorkerSet::Count() {
    std::lock_guard<std::mutex> g(list_mu_);
    return count_;
}

CMcbWorker* cMcbWorkerSet::Worker(size_t i) {
    std::lock_guard<std::mutex> g(list_mu_);
    // An index out of range gives null.
    return i < count_ ? workers_[i].get() : nullptr;
}

}  // namespace mcb
