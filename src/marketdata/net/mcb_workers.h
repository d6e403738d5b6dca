// What a market-data session needs of the multicast worker set.
//
// A session in a multicast connect mode creates its set when the server's 10036
// message first arrives and asks it for one worker per committed INI item; it stops
// and deletes every worker when the connection is lost or on Disconnect. The feed
// library's set (mcb::cMcbWorkerSet) is the default; SetMcbWorkerSetFactory replaces
// it (tests); without a factory no multicast worker is started and the session logs
// that.
//
// Threads: every call comes from the session's event thread, except StopAll, which
// Disconnect also calls from the application's thread (never concurrently with the
// event thread's calls: Disconnect runs once the event thread has been stopped or
// from the interface object's Stop).
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/feed/mcb_filter.h"

namespace ec {
inline namespace ixomd {
class cLog;
}
}  // namespace ec

namespace md {

// Receives every message of a session: (message starting with u16 type and u16
// length, user pointer). Workers call it on their own threads. Same shape as the
// workers' own callback type, so one function serves both.
using MdMessageFn = void (*)(const void* msg, void* user);

class IMcbWorkerSet {
public:
    virtual ~IMcbWorkerSet() = default;
    // Each returns false when the set is full (32 workers); a worker whose start
    // failed stays in the set and counts as added.
    virtual bool AddChannelWorker(const char* local, const char* group, uint16_t port,
                                  const uint8_t* channels, size_t channel_count, ec::cLog* log) = 0;
    virtual bool AddFpgaSzWorker(const char* local, const char* group, uint16_t port,
                                 ec::cLog* log) = 0;
    virtual bool AddFpgaShWorker(const char* local, const char* group, uint16_t port,
                                 ec::cLog* log) = 0;
    virtual bool AddTacSzWorker(const char* local, const char* group, uint16_t port,
                                ec::cLog* log) = 0;
    virtual bool AddTacShWorker(const char* local, const char* group, uint16_t port,
                                ec::cLog* log) = 0;
    virtual bool AddMdgwWorker(const char* local, const char* group, uint16_t port,
                               ec::cLog* log) = 0;
    // Filter flags and value of a 10102 login answer, for the channelised workers.
    virtual void SetChannelFilter(uint32_t flags, uint32_t value) = 0;
    // The subscription filter the workers test their records against (copied).
    virtual void SetFilter(const mcb::t_mcbfilter& table) = 0;
    virtual size_t WorkerCount() const = 0;
    // Stops and deletes every worker; the set is empty afterwards.
    virtual void StopAll() = 0;
};

// Creates an empty set whose workers deliver to `fn`/`user`.
using McbWorkerSetFactory = IMcbWorkerSet* (*)(MdMessageFn fn, void* user);

// The factory of the feed library's worker set (the default).
IMcbWorkerSet* MakeFeedWorkerSet(MdMessageFn fn, void* user);

// Replaces the factory used by later first 10036 messages (null: no multicast
// workers; tests install a fake).
void SetMcbWorkerSetFactory(McbWorkerSetFactory factory);
McbWorkerSetFactory GetMcbWorkerSetFactory();

}  // namespace md
