// cMcbWorkerSet: the multicast workers of one market-data session.
//
// Usage by the session (all calls from the session's threads; none from a
// worker's callback):
//
//   mcb::cMcbWorkerSet set;                       // one per session
//   set.SetCallback(&OnMessage, session);         // before the first start
//   set.SetChannelFilterValue(flags, value);      // login answer 10102
//   // every 10036 message, in the multicast modes:
//   set.StartFromItems(mode, cfg.Items().Data(), cfg.ItemCount(), filter, log);
//   (the session itself adds per item with AddItemWorker, the same choice)
//   ...
//   set.StopAll();                                // connection lost or Disconnect
//
// StartFromItems creates and starts one worker per item on the first call
// (kind chosen by the connect mode and the item's first channel) and, while
// the workers exist, only replaces the filter on later calls, so a repeated
// 10036 never starts duplicate workers. The filter is copied; workers see the
// new one from their next datagram. The callback receives record batches
// (10014) on the workers' threads; a batch is valid only during the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "ec/md/critsec.h"
#include "ec/md/mcb_cfg.h"
#include "ec/md/mem_pool.h"
#include "marketdata/feed/mcb_worker.h"

namespace mcb {

// Connect modes that start multicast workers.
enum McbMode { kModeSrcMcb = 4, kModeFpgaMcb = 5, kModeTacMcb = 6, kModeMdgwMcb = 7 };

enum class McbKind { kChannel, kFpgaSz, kFpgaSh, kTacSz, kTacSh, kMdgw };

// The worker kind for an item of the given mode whose first channel is `first`.
McbKind McbKindFor(int mode, uint8_t first_channel);

// Adds to `set` the worker that an INI item asks for in connect mode `mode`:
// the kind by McbKindFor, group and local address cut to 23 characters, the
// item's channel list for the channelised kind. Returns the Add operation's
// result (false: the set is full). `Set` is cMcbWorkerSet or the session's
// md::IMcbWorkerSet, which offer the same Add operations: the one choice
// serves both.
template <typename Set>
bool AddItemWorker(Set& set, int mode, const ec::t_mcbitem& item, ec::cLog* log) {
    char group[sizeof(item.mip)], local[sizeof(item.localip)];
    std::memcpy(group, item.mip, sizeof(group));
    group[sizeof(group) - 1] = '\0';
    std::memcpy(local, item.localip, sizeof(local));
    local[sizeof(local) - 1] = '\0';
    switch (McbKindFor(mode, item.channels[0])) {
        case McbKind::kFpgaSz:
            return set.AddFpgaSzWorker(local, group, item.mport, log);
        case McbKind::kFpgaSh:
            return set.AddFpgaShWorker(local, group, item.mport, log);
        case McbKind::kTacSz:
            return set.AddTacSzWorker(local, group, item.mport, log);
        case McbKind::kTacSh:
            return set.AddTacShWorker(local, group, item.mport, log);
        case McbKind::kMdgw:
            return set.AddMdgwWorker(local, group, item.mport, log);
        case McbKind::kChannel:
            break;
    }
    return set.AddChannelWorker(local, group, item.mport, item.channels,
                                ec::McbChannelCount(item), log);
}

class cMcbWorkerSet {
public:
    static constexpr size_t kMaxWorkers = 32;

    cMcbWorkerSet();
    ~cMcbWorkerSet();
    cMcbWorkerSet(const cMcbWorkerSet&) = delete;
    cMcbWorkerSet& operator=(const cMcbWorkerSet&) = delete;

    // The session's message callback and user pointer, given to every worker
    // created afterwards.
    void SetCallback(t_mcbmsgcb cb, void* user);
    // Replaces the subscription filter of every worker (u32 count, 64 entries).
    void SetFilter(const t_mcbfilter& table);
    // Filter flags and value of the channelised workers (login answer 10102):
    // given to the existing workers and kept for those created later.
    void SetChannelFilterValue(uint32_t flags, uint32_t value);

    // One worker per committed item on the first call (at most 32; a worker
    // that cannot start stays in the set, idle); later calls while workers exist
    // only call SetFilter. Returns the number of workers created by this call.
    size_t StartFromItems(int mode, const ec::t_mcbitem* items, size_t count,
                          const t_mcbfilter& filter, ec::cLog* log);

    // Each creates, starts and appends one worker; false only when the set is full.
    bool AddChannelWorker(const char* local, const char* group, uint16_t port,
                          const uint8_t* channels, size_t nchannels, ec::cLog* log);
    bool AddFpgaSzWorker(const char* local, const char* group, uint16_t port, ec::cLog* log);
    bool AddFpgaShWorker(const char* local, const char* group, uint16_t port, ec::cLog* log);
    bool AddTacSzWorker(const char* local, const char* group, uint16_t port, ec::cLog* log);
    bool AddTacShWorker(const char* local, const char* group, uint16_t port, ec::cLog* log);
    bool AddMdgwWorker(const char* local, const char* group, uint16_t port, ec::cLog* log);

    // Stops and deletes every worker and empties the set.
    void StopAll();

    size_t Count();
    // For tests and diagnostics: the worker at `i` (valid until StopAll).
    CMcbWorker* Worker(size_t i);
    ec::cMemPool& Pool() { return pool_; }

private:
    McbWorkerEnv Env();
    bool Add(CMcbWorker* w, const char* local, const char* group, uint16_t port,
             const uint8_t* channels, size_t nchannels, ec::cLog* log);

    ec::cCritSec cs_;  // the pool's lock
    ec::cMemPool pool_;
    std::mutex list_mu_;  // the worker list (never held by a worker thread)
    std::unique_ptr<CMcbWorker> workers_[kMaxWorkers];
    size_t count_ = 0;
    t_mcbmsgcb cb_ = nullptr;
    void* user_ = nullptr;
    cFilterHolder filter_;
    uint32_t flags_ = 0;
    uint32_t value_ = 0;
};

}  // namespace mcb
