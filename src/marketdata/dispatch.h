// Dispatch of record batches to the application's data callbacks.
//
// With fewer than two configured servers DispatchBatch delivers every record at once
// on the calling thread (a session's event thread or a multicast worker's thread).
// With two servers each record is pushed into one of six lock-free queues chosen by
// its type: as a reference into its batch when the batch lies in a shared buffer (a
// session put its inflated frame there, see ec::cSharedBufs: the buffer goes back
// once its last record is dispatched), otherwise as a copy in a block of the
// library-wide pool; one dispatch thread per queue delivers its records in queue
// order and drops every record that is not newer than the last one delivered for its
// key (both servers send the same data; dedup.h holds those tables). A batch takes
// its blocks from the pool under one lock and enters each queue as one run, so the
// records of one server keep their order within every queue.
//
// Type -> queue id:
//   1  3002 4002 5002 6002
//   3  1007 1008 1009 1011 2006 2007 2008 3001 4001 5001 6001 8001 8003 8007 11001
//   4  1000 1001 1002 1004 1010
//   5  1005 8002
//   6  2000 2001 2002 2003 2004
//   7  2005 11002
//
// A full queue (the dispatch thread is behind, or the application's callback is
// slow): a delivering thread of a TCP stream waits for room, so that TCP's flow
// control holds the server back and nothing is lost. The give-up belongs to the
// stream and the queue: a wait is bounded (ApiTiming().full_queue_wait_ms), and one
// that runs out marks its queue as given up for the stream; from then on the stream's
// records that do not fit in that queue are refused at once, until the queue has
// room again when one of the stream's batches begins; then it makes the stream wait
// again. The stream's other queues still make it wait for room as usual, each at most
// one bound until it has room again, so a record type whose callback keeps up loses
// nothing while another type's callback stalls. A wait that ends in room marks nothing; Stop
// (EndWaits) ends every wait at once and marks nothing.
//
// Refused records are counted per server and reported at level 10 with the count
// since the last line, at most once a second (one tally for a server's TCP stream,
// one for its multicast feeds; multicast feeds refuse what does not fit without
// waiting). A stream's count not reported yet is reported when its refusals end (no
// queue is given up any more) and at Stop; a dispatch thread that finds its queue
// empty reports counts a second old. Any other delivery (kRefuse) logs once per batch.
//
// Threads: DispatchBatch from any number of delivering threads at once; Start and
// Stop from the owner only. Records left in a queue at Stop stay there and are
// delivered after the next Start; the destructor releases them. Those that lie in a
// shared buffer are copied into pool blocks by Stop: the buffers are the whole
// process's, and a stopped dispatcher holds none of them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "IxoMdApi.h"
#include "ec/md/mem_pool.h"
#include "ec/md/shared_bufs.h"
#include "ec/md/thread.h"
#include "ec/md/thread_event.h"
#include "marketdata/block_ring.h"
#include "marketdata/dedup.h"
#include "marketdata/record/md_record.h"

namespace md {

constexpr int kQueueCount = 6;
// Records a dispatch queue holds: fed by TCP streams, which wait when it is full,
// and in the multicast modes, where a full queue refuses. There it is sized for a
// burst of what the feeds' receive buffers release after a stall: the dispatch
// thread is far quicker than the feeds, so only such a burst fills it.
constexpr size_t kQueueCapacity = 32768;
constexpr size_t kMcastQueueCapacity = 262144;

// Queue id (1, 3, 4, 5, 6, 7) of a record type, 0 for a type that is not queued.
int QueueIdOfType(uint16_t type);
// Index 0..5 of a queue id, -1 for any other id.
int QueueIndexOfId(int id);

// Calls the callback of the record's type with (market,) code and body. False when
// the type has no callback or the key has no code. The record must have passed
// MdRecShortReason.
bool DeliverRecord(api::CIxoMdSpi* spi, const MdRecView& r);
// The same for a record whose code MdRecShortReason has located.
bool DeliverRecord(api::CIxoMdSpi* spi, const MdRecView& r, MdCodeSpan span);

using DispatchLogFn = void (*)(void* user, int level, const char* tag, const char* text);

// Marks the calling thread, for the scope's life, as one that runs callbacks of the
// object `owner`. Every call into the application runs inside one: on the interface
// object's own threads (dispatch, re-login: marked for their whole life), on its
// sessions' threads while they hand a message on, and on the application's thread
// while the library calls back inside the application's own call (a log line, a
// disconnect during Stop, a subscription result). Start, Stop and Release ask it:
// Stop and Release wait for those threads, or would free the object under the running
// call, and Start would restart what they are ending. Scopes nest,
// also those of different objects (a callback of one object that calls another).
class CallbackScope {
public:
    explicit CallbackScope(const void* owner);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
    static bool Inside(const void* owner);
    // Marks the calling thread for the rest of its life (a thread that runs nothing else).
    static void MarkThread(const void* owner);

private:
    const void* owner_;
    const CallbackScope* outer_;
};

class Dispatcher;

// One dispatch queue and its thread.
//
// The queue is a bounded ring (BlockRing) of records: pool blocks, or places in a
// shared buffer. Producers push a batch's records of this queue as one run and wake
// the thread at most once per run; the thread delivers what it finds, returns the
// blocks to the pool a handful at a time (a shared buffer's references once per run
// of its records), and spins a while before it sleeps, since under a steady stream
// the next run comes within microseconds.
class QueueLoop : public ec::cThread {
public:
    explicit QueueLoop(Dispatcher* owner);
    ~QueueLoop() override;
    // Pushes blocks[0..n) in order; returns how many went in (the rest are the
    // caller's to free). Wakes the thread when it sleeps.
    size_t PushRun(uint8_t* const* blocks, size_t n);
    bool Push(uint8_t* block) { return PushRun(&block, 1) == 1; }
    bool OnStart() override;
    void RunOnce() override;
    // Stops the thread without waiting out its idle wait.
    void Halt();
    // Pops and frees every queued block (owner only, thread stopped).
    void Drain();
    // Replaces every queued reference into a shared buffer by a copy in a pool block,
    // order kept, and gives the references back (owner only, thread stopped). Returns
    // the records dropped for want of a block.
    size_t Unshare();
    // A ring of `capacity` places, queued blocks kept in order (owner only, thread
    // stopped, no producer at work).
    void Resize(size_t capacity);
    size_t Capacity() const { return ring_.Capacity(); }
    size_t Pending() const { return ring_.Size(); }

private:
    // Gives back what a queued block holds: a pool block, or a reference to a shared
    // buffer (the references of consecutive records of one buffer at once).
    class Releaser;

    Dispatcher* owner_;
    ec::cMemPool& pool_;  // the process's block pool (see Dispatcher::pool_)
    ec::cSharedBufs& shared_;  // the sessions' shared buffers (see Dispatcher::pool_)
    BlockRing ring_{kQueueCapacity};
    ec::cThreadEvent event_;
    alignas(64) std::atomic<bool> sleeping_{false};
    std::atomic<bool> halting_{false};
    bool recently_busy_ = false;  // dispatch thread only
    DedupTables tables_;
};

class Dispatcher {
public:
    // What a delivering thread does with records that a full queue cannot take.
    enum class OnFull : uint8_t {
        kRefuse,  // refuse them: one log line per batch with the count
        kWait,    // wait for room (a TCP stream, `server` its index), at most
                  // ApiTiming().full_queue_wait_ms per queue; a queue whose wait ran
                  // out refuses the stream's records at once until it has room again
                  // (see the file comment). Refusals are counted as with kCount in
                  // the server's stream tally
        kCount,   // refuse them and count them for the server (a multicast feed): one
                  // log line a second at most, with the count since the last one
    };

    Dispatcher(api::CIxoMdSpi* spi, DispatchLogFn log, void* log_user);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // One 10014 batch of `received` bytes (the batch's own total bounds it further).
    // `servers`: configured server count; `tag`: the delivering server's address text;
    // `server`: its index (0 or 1), whose stream (kWait) or multicast (kCount) count
    // its refusals add to.
    void DispatchBatch(const uint8_t* batch, size_t received, int servers, const char* tag,
                       OnFull on_full = OnFull::kRefuse, int server = 0);
    // The type switch and callback of a queued record its dispatch thread judged
    // newer (a single server's records go straight to DeliverRecord with their code's
    // span). True when a callback was called.
    bool Deliver(const MdRecView& r) { return DeliverRecord(spi_, r); }

    // Starts each dispatch thread that does not run; a non-zero `capacity` first
    // gives the stopped queues rings of that many places (no producer at work).
    void Start(size_t capacity = 0);
    // Gives the stopped queues rings of `capacity` places, queued records kept (no
    // producer at work).
    void Resize(size_t capacity);
    // Ends the waits of delivering threads for room, now and until the next Start
    // (their records are refused); Stop does it first.
    void EndWaits();
    // Stops the threads; queued records stay (copied out of the shared buffers).
    // Reports refusals not reported yet: those of every delivering thread that
    // returned before (the owner ends its sessions' threads first).
    void Stop();
    size_t Pending() const;
    size_t Capacity() const { return queues_[0]->Capacity(); }
    // Records of a server that a full queue refused, in all: of its multicast feeds
    // (kCount) or of its TCP stream (kWait); 0 for kRefuse, which is not counted.
    uint64_t Refused(int server, OnFull on_full = OnFull::kCount) const;
    // Logs the refusals of each server and tally not reported for a second (the
    // dispatch threads ask when they find their queue empty).
    void ReportRefusals();

    void Log(int level, const char* tag, const char* text) const;

private:
    // Refused records of one server's multicast feeds or TCP stream, and when they
    // were last reported.
    enum { kMulticastTally, kStreamTally, kTallyKinds };
    struct Tally {
        std::atomic<uint64_t> total{0};
        std::atomic<uint64_t> unreported{0};
        std::atomic<int64_t> reported_ms{0};
        std::atomic<const char*> tag{nullptr};  // the server's address text, as last given
    };
    static void ReaderLog(void* user, int level, const char* text);
    // Pushes n records, each queue's share as one run: references into `held` (the
    // shared buffer that holds the batch), or with `held` null copies in pool blocks.
    // Returns the records refused.
    size_t QueueChunk(const MdRecView* recs, const int8_t* queue_of, size_t n, OnFull on_full,
                      const char* tag, uint8_t* held, int server);
    // What a full queue `q` left of a stream's run: waited for, or refused at once when
    // the queue has given up on the stream (see the file comment); returns how many
    // went in.
    size_t WaitOrGiveUp(int q, uint8_t* const* blocks, size_t n, const char* tag, int server);
    // Pushes what a full queue left of a run, waiting for room; returns how many went in.
    size_t WaitAndPush(QueueLoop* q, uint8_t* const* blocks, size_t n, const char* tag);
    // Forgets the queues a stream gave up on that have room again; when none is left,
    // reports the stream's refusals not reported yet.
    void Reconsider(int server);
    void Refused(OnFull on_full, int server, const char* tag, size_t n);
    static int TallyOf(OnFull on_full) {
        return on_full == OnFull::kWait ? kStreamTally : kMulticastTally;
    }
    // Logs a tally's unreported refusals when a second has passed since its last line
    // (or at once when `force`).
    void ReportTally(int kind, int server, bool force);

    // The process's block pool, made before the queues (so destroyed after them) and
    // looked up once: the guard of its lazy construction shares a line with the
    // pool's lock, which every other delivering and dispatch thread writes.
    ec::cMemPool& pool_;
    ec::cSharedBufs& shared_;
    api::CIxoMdSpi* spi_;
    DispatchLogFn log_;
    void* log_user_;
    std::atomic<bool> end_waits_{false};
    // Per TCP stream (server 0 and 1): bit q set when queue q refuses the stream's
    // records at once (its wait ran out, and it has had no room since).
    std::atomic<uint8_t> given_up_[2] = {{0}, {0}};
    Tally tallies_[kTallyKinds][2];
    std::unique_ptr<QueueLoop> queues_[kQueueCount];
};

}  // namespace md
