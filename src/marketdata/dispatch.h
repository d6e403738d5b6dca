// Dispatch of record batches to the application's data callbacks.
//
// With fewer than two configured servers DispatchBatch delivers every record at once
// on the calling thread (a session's event thread or a multicast worker's thread).
// With two servers each record is copied into a block of the library-wide pool and
// pushed into one of six lock-free queues chosen by its type; one dispatch thread per
// queue delivers its records in queue order and drops every record that is not
// newer than the last one delivered for its key (both servers send the same data).
//
// Type -> queue id:
//   1  3002 4002 5002 6002
//   3  1007 1008 1009 1011 2006 2007 2008 3001 4001 5001 6001 8001 8003 8007 11001
//   4  1000 1001 1002 1004 1010
//   5  1005 8002
//   6  2000 2001 2002 2003 2004
//   7  2005 11002
// De-duplication families ("newer": the first value larger, or equal and the second
// larger; a key not seen yet is always newer):
//   1000 2000        i64@28                  1011            i32@0
//   1004 2004        i64@192, i32@0          1002 2002       i32@4
//   2006             i64@188, i32@0          2003 2001       i64@2 (own tables)
//   1005 2005        i64@112, i32@0          1001 1010       i32@0
//   8002 11002       i64@236, i32@0          1007 2007       i32@4
//   3002..6002       i64@40, i32@0
//   1008 2008 3001 4001 5001 6001 8001 11001: once per key and local calendar day
//
// Threads: DispatchBatch from any number of delivering threads at once; Start and
// Stop from the owner only. Records left in a queue at Stop stay there and are
// delivered after the next Start; the destructor releases them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <boost/lockfree/queue.hpp>

#include "IxoMdApi.h"
#include "ec/md/thread.h"
#include "ec/md/thread_event.h"
#include "marketdata/record/md_record.h"

namespace md {

constexpr int kQueueCount = 6;
constexpr int kDedupFamilies = 13;

// Queue id (1, 3, 4, 5, 6, 7) of a record type, 0 for a type that is not queued.
int QueueIdOfType(uint16_t type);
// Index 0..5 of a queue id, -1 for any other id.
int QueueIndexOfId(int id);
// De-duplication family 0..12 of a type, -1 for a type without one.
int DedupFamilyOfType(uint16_t type);

// Calls the callback of the record's type with (market,) code and body. False when
// the type has no callback or the key has no code. The record must have passed
// MdRecShortReason.
bool DeliverRecord(api::CIxoMdSpi* spi, const MdRecView& r);

// The last value delivered per record key, per family.
class DedupTables {
public:
    DedupTables();
    // True (and the record's value stored) when the record is newer than the last one
    // of its key; records of types without a family are always newer.
    bool Admit(const MdRecView& r);

private:
    struct KeyText {
        char s[kMdKeySize];
        bool operator==(const KeyText& o) const { return std::memcmp(s, o.s, sizeof s) == 0; }
    };
    struct KeyHash {
        size_t operator()(const KeyText& k) const;
    };
    struct Stamp {
        int64_t first;
        int64_t second;
    };
    std::unordered_map<KeyText, Stamp, KeyHash> maps_[kDedupFamilies];
};

// Today's local date as YYYYMMDD (or the timing seam's override).
int TodayYmd();

using DispatchLogFn = void (*)(void* user, int level, const char* tag, const char* text);

class Dispatcher;

// One dispatch queue and its thread.
class QueueLoop : public ec::cThread {
public:
    explicit QueueLoop(Dispatcher* owner);
    ~QueueLoop() override;
    // False when no queue node could be obtained. Signals the thread after the push.
    bool Push(uint8_t* block);
    void RunOnce() override;
    // Stops the thread without waiting out its idle wait.
    void Halt();
    // Pops and frees every queued block (owner only, thread stopped).
    void Drain();
    size_t Pending() const { return pending_.load(); }

private:
    Dispatcher* owner_;
    boost::lockfree::queue<uint8_t*> queue_{256};
    ec::cThreadEvent event_;
    std::atomic<bool> sleeping_{false};
    std::atomic<bool> halting_{false};
    std::atomic<size_t> pending_{0};
    DedupTables tables_;
};

class Dispatcher {
public:
    Dispatcher(api::CIxoMdSpi* spi, DispatchLogFn log, void* log_user);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // One 10014 batch of `received` bytes (the batch's own total bounds it further).
    // `servers`: configured server count; `tag`: the delivering server's address text.
    void DispatchBatch(const uint8_t* batch, size_t received, int servers, const char* tag);
    // Type switch, de-duplication (servers >= 2, with `tables`) and callback of one
    // record. Returns true when a callback was called.
    bool DispatchRecord(const MdRecView& r, int servers, DedupTables* tables);

    void Start();  // starts each dispatch thread that does not run
    void Stop();   // stops them; queued records stay
    size_t Pending() const;

    void Log(int level, const char* tag, const char* text) const;

private:
    static void ReaderLog(void* user, int level, const char* text);

    api::CIxoMdSpi* spi_;
    DispatchLogFn log_;
    void* log_user_;
    std::unique_ptr<QueueLoop> queues_[kQueueCount];
};

}  // namespace md
