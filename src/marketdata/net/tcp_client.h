// ZAV::CTcpC: a TCP client with a receive thread, an event thread and an event ring.
//
// Threads:
//   receive thread  reads the socket in slices of 100 ms (also calling OnTick), hands
//                   the bytes to OnReceive, and ends when the connection ends.
//   event thread    pops the ring, runs asynchronous connect requests and calls
//                   OnEvent for every other entry; it runs from the first Connect
//                   until Close.
//   callers         Connect, SendRaw, Close (Close never from the client's threads).
//
// Event ring entry types:
//   1 connection lost  "DISCONNECT"          4 connected (length 0)
//   2 error text       "TCPC_ERR_CONNECT"    5 connect failed (int32 code)
//                      or "LOGINERR"         10000 message (decoded frame)
//                                            10001 message (compressed frame)
//   3 connect request (handled by the event thread itself)
// Connection events (1..5) overwrite the oldest entry when the ring is full; messages
// need 4 free slots, so delivery applies back-pressure instead of dropping.
//
// The socket descriptor is closed only once no thread can still read it: a
// disconnect from another thread shuts the socket down and leaves the close to the
// receive thread (or to whoever has joined it), so a descriptor number is never
// reused under a reader.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ZAV {

// Scoped lock over an optional mutex that also clears an optional flag on exit.
class CSafeLock {
public:
    CSafeLock(std::mutex* mu, std::atomic<int32_t>* flag = nullptr) : mu_(mu), flag_(flag) {
        if (mu_) mu_->lock();
    }
    virtual ~CSafeLock() {
        if (mu_) mu_->unlock();
        if (flag_) flag_->store(0);
    }
    CSafeLock(const CSafeLock&) = delete;
    CSafeLock& operator=(const CSafeLock&) = delete;

private:
    std::mutex* mu_;
    std::atomic<int32_t>* flag_;
};

// Auto-reset (or manual-reset) event.
class CEvent {
public:
    explicit CEvent(bool manual_reset = false) : manual_(manual_reset) {}
    void Set();
    void Reset();
    bool Wait(int timeout_ms);  // true when signalled (and consumed, when auto-reset)

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool signalled_ = false;
    bool manual_;
};

// Thread object running a job in a loop: with an event, each pass first waits on it
// (100 ms at a time); a job returning false ends the loop; without a job RunOnce runs.
class CThread {
public:
    using Job = bool (*)(void* arg);
    CThread() = default;
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the loop unless it runs; a thread that ended on its own is joined first.
    void Start(CEvent* event, Job job, void* arg);
    // Asks the loop to end and joins it; never from the thread itself.
    void Stop();
    bool Running() const { return running_.load() != 0; }
    bool StopRequested() const { return stop_.load() != 0; }
    bool IsCurrent() const { return std::this_thread::get_id() == id_.load(); }

    virtual bool OnStart() { return true; }
    virtual void OnStop() {}
    virtual void RunOnce();
    virtual const char* Name() const { return "CThread"; }

private:
    void Loop();

    std::atomic<int32_t> running_{0};
    std::atomic<int32_t> stop_{0};
    CEvent* event_ = nullptr;
    void* arg_ = nullptr;
    Job job_ = nullptr;
    std::mutex ctl_;  // guards thread_
    std::thread thread_;
    std::atomic<std::thread::id> id_{};
};

constexpr size_t kRingDataSize = 32768;
constexpr uint32_t kEvDisconnected = 1;
constexpr uint32_t kEvErrorText = 2;
constexpr uint32_t kEvConnectRequest = 3;
constexpr uint32_t kEvConnected = 4;
constexpr uint32_t kEvConnectFailed = 5;
constexpr uint32_t kEvMessage = 10000;
constexpr uint32_t kEvPackedMessage = 10001;

struct RingEntry {
    uint32_t type;
    int32_t length;
    uint8_t data[kRingDataSize];
};

// A lock for sections of a few instructions that two busy threads take for every
// entry: it never sleeps in the kernel, where a contended mutex would on each
// hand-off. A holder that does not come back soon (descheduled) is waited for with
// yields.
class CSpinLock {
public:
    void lock() {
        for (int spins = 0; locked_.exchange(true, std::memory_order_acquire);) {
            do {
                if (++spins < 128) {
                    __builtin_ia32_pause();
                } else {
                    std::this_thread::yield();
                }
            } while (locked_.load(std::memory_order_relaxed));
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

// Ring of entries between the receive and the event thread.
//
// The slots hold pointers to entries, allocated when a slot is first written (a large
// ring costs memory only as far as it fills). Besides the copying Store and Pop, the
// swapping StoreSwap and PopSwap exchange a whole entry with the caller under the
// lock, so that a 32 KiB message is written once by its producer and read in place
// by its consumer.
//
// An entry the consumer is done with goes onto a stack of spare entries, and a
// producer swapping a message in gets the top one back: the most recently read, whose
// lines are still in a cache. Left in its slot, it would come back only after a full
// lap of the ring, and a busy stream would cycle through every entry of the ring
// (32 MiB for 1024 slots) instead of the few that are in flight.
class CEventRing {
public:
    explicit CEventRing(uint32_t capacity);
    ~CEventRing();
    CEventRing(const CEventRing&) = delete;
    CEventRing& operator=(const CEventRing&) = delete;

    // Same capacity keeps the slots; another gets empty ones. Both indexes go to 0.
    bool Resize(uint32_t capacity);
    void Reset();
    // Fails when the array is missing, when fewer than `reserve` slots are free, or
    // when the ring is full. Lengths are clamped to 32768.
    bool Store(uint32_t type, const void* data, int32_t length, uint32_t reserve);
    // The same refusals as Store for an entry the caller has filled (type, length and
    // data, length within 0..32768): on success the entry belongs to the ring and
    // *entry is another one to fill next (the newest spare, else the slot's former
    // entry), possibly null.
    bool StoreSwap(RingEntry** entry, uint32_t reserve);
    // Drops the oldest entry when full, then stores.
    void StoreOverwrite(uint32_t type, const void* data, int32_t length);
    bool Pop(RingEntry* out);
    // Pops the oldest entry into *entry without copying it; the caller's former entry
    // (possibly null) becomes a spare.
    bool PopSwap(RingEntry** entry);
    // After a refused store: waits until pops have freed half the ring, at most
    // `timeout_ms`. True when woken by a pop.
    bool WaitForRoom(int timeout_ms);
    uint32_t Capacity();
    uint32_t Used();
    // Without the lock, for watching loops: the entries in the ring as last counted,
    // and whether a store with `reserve` would now find room. Either may be stale;
    // the store or pop that follows decides.
    uint32_t UsedHint() const { return used_.load(std::memory_order_relaxed); }
    bool RoomLikely(uint32_t reserve) const;
    // The consumer's side of the event: stores signal Event() only after the consumer
    // has called SleepIfEmpty, which looks at the ring once more after saying so.
    // True when the ring is empty and the consumer may wait on Event(); false when an
    // entry came meanwhile (the consumer stays awake and pops it).
    bool SleepIfEmpty();
    CEvent& Event() { return event_; }

private:
    bool StoreLocked(uint32_t type, const void* data, int32_t length);
    uint32_t UsedLocked() const;
    void WakeConsumer();
    bool HasRoomLocked(uint32_t reserve);
    // After a pop under the lock: whether a waiting producer should be woken.
    bool RoomWantedLocked();
    // An entry for the caller: the newest spare, else null.
    RingEntry* TakeSpareLocked();
    // Keeps `e` (may be null) as a spare; frees it when the stack is full.
    void KeepSpareLocked(RingEntry* e);
    void FreeSlots();

    CSpinLock lock_;
    CEvent event_;
    CEvent room_;
    RingEntry** slots_ = nullptr;
    uint32_t capacity_ = 0;
    RingEntry** spares_ = nullptr;  // capacity_ + 4 places
    uint32_t spare_count_ = 0;
    uint32_t read_ = 0;
    uint32_t write_ = 0;
    bool wants_room_ = false;
    std::atomic<uint32_t> used_{0};           // UsedLocked() after each change
    std::atomic<uint32_t> capacity_seen_{0};  // capacity_, for RoomLikely
    // Whether the consumer may be waiting on event_; it starts so (a thread's loop
    // waits before its first pass).
    std::atomic<bool> asleep_{true};
};

class CTcpC {
public:
    CTcpC();
    virtual ~CTcpC();
    CTcpC(const CTcpC&) = delete;
    CTcpC& operator=(const CTcpC&) = delete;

    // 0 success (or queued when async, or already connected, or an asynchronous
    // connect already under way: nothing changes then); 2 connect failed; any
    // non-zero result of Handshake. A null/empty host, port 0 or time-out 0 keeps the
    // stored value.
    int Connect(const char* host, uint16_t port, int timeout_s, bool async);
    // Stops both threads and closes the socket. Not from the client's own threads.
    void Close();
    // -10 socket closed; otherwise TimedSendAll's result (all bytes, 0, or -1).
    long SendRaw(const void* data, size_t length);
    // When the socket is open: drop it and store a connection-lost entry.
    void PostDisconnect();
    void PostText(const char* text);
    bool ResizeRing(uint32_t capacity) { return ring_.Resize(capacity); }
    bool IsConnected() const { return sock_.load() >= 0; }
    // True from an asynchronous Connect until the event thread has made the attempt
    // (the socket is then open, or the failure's entries are in the ring), or until
    // the threads are stopped. With IsConnected() it tells whether the connection is
    // up or being made.
    bool ConnectUnderWay() const { return connecting_.load(); }
    uint32_t RingCapacity() { return ring_.Capacity(); }
    // True on the client's event thread (the one that hands received messages on).
    bool OnEventThread() const { return event_thread_.IsCurrent(); }
    // True on the client's receive thread.
    bool OnReceiveThread() const { return recv_thread_.IsCurrent(); }

protected:
    virtual int Handshake(int sock) = 0;
    // Receive thread; `length` 0 asks to process bytes already buffered.
    virtual void OnReceive(const uint8_t* data, size_t length) = 0;
    virtual void OnEvent(RingEntry& entry) = 0;  // the event thread's own copy
    virtual void SetSocketOptions(int sock);
    virtual void OnTick() {}
    // Receive thread: where the next read goes and how much fits there (the default is
    // the client's own 16 KiB buffer). OnReceive then gets exactly that pointer. Null
    // ends the connection.
    virtual uint8_t* ReceiveSpace(size_t* room);

    CEventRing& Ring() { return ring_; }
    // True while the event thread should go on (used by waits on the client's threads).
    bool EventThreadStopping() const { return event_thread_.StopRequested(); }
    bool ReceiveThreadStopping() const { return recv_thread_.StopRequested(); }
    // Stops the event and receive threads and empties the ring (Close without the socket).
    void StopThreads();
    // Closes the socket after StopThreads (Close's last step).
    void CloseSocket();

private:
    static bool EventJob(void* self);
    bool WatchForEvents();
    static bool ReceiveJob(void* self);
    int ConnectNow(bool from_event_thread);
    void DetachSocketLocked();  // socket lock held

    CThread recv_thread_;
    CThread event_thread_;
    CEventRing ring_;
    std::mutex connect_mu_;  // one synchronous connect at a time
    std::mutex sock_lock_;
    std::mutex params_mu_;  // host_, port_, timeout_s_ (not the socket lock: a
                            // connect in progress must not hold up a new request)
    char host_[16] = {0};
    uint16_t port_ = 0;
    int timeout_s_ = 4;
    std::atomic<int> sock_{-1};
    std::atomic<bool> connecting_{false};  // see ConnectUnderWay()
    int pending_close_ = -1;  // shut down, closed once its reader is gone (socket lock)
    std::atomic<bool> drain_first_{false};
    RingEntry* popped_ = nullptr;  // the event thread's entry being handled
    uint8_t* recv_buf_;            // receive thread's read buffer
};

}  // namespace ZAV
