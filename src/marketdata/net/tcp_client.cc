#include "marketdata/net/tcp_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "marketdata/net/net_timing.h"
#include "platform/timed_tcp.h"

namespace ZAV {

namespace {
// Constant-initialised and trivially destructible: usable by threads that sessions
// stop during process exit.
NetTiming g_timing;
}  // namespace

NetTiming& Timing() { return g_timing; }

namespace {
constexpr size_t kRecvChunk = 16384;
constexpr uint32_t kInitialRing = 4096;
// How long the event thread looks for the next entry after a run before it sleeps.
constexpr auto kEventWatch = std::chrono::microseconds(100);
}  // namespace

// ---- CEvent --------------------------------------------------------------------------

void CEvent::Set() {
    {
        std::lock_guard<std::mutex> g(mu_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void CEvent::Reset() {
    std::lock_guard<std::mutex> g(mu_);
    signalled_ = false;
}

bool CEvent::Wait(int timeout_ms) {
    std::unique_lock<std::mutex> g(mu_);
    bool ok = cv_.wait_for(g, std::chrono::milliseconds(timeout_ms), [this] { return signalled_; });
    if (ok && !manual_) signalled_ = false;
    return ok;
}

// ---- CThread -------------------------------------------------------------------------

CThread::~CThread() { Stop(); }

void CThread::RunOnce() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void CThread::Start(CEvent* event, Job job, void* arg) {
    std::lock_guard<std::mutex> g(ctl_);
    if (running_.load()) return;
    if (thread_.joinable()) thread_.join();  // ended on its own
    event_ = event;
    job_ = job;
    arg_ = arg;
    // Flags are set before the thread exists, so a Stop right after Start is not lost.
    stop_.store(0);
    running_.store(1);
    thread_ = std::thread(&CThread::Loop, this);
}

void CThread::Stop() {
    std::lock_guard<std::mutex> g(ctl_);
    if (!thread_.joinable()) return;
    stop_.store(1);
    if (thread_.get_id() == std::this_thread::get_id()) return;  // cannot join itself
    thread_.join();
    stop_.store(0);
}

void CThread::Loop() {
    id_.store(std::this_thread::get_id());
    OnStart();
    while (!stop_.load()) {
        if (event_ && !event_->Wait(Timing().event_wait_ms.load())) continue;
        if (!job_) {
            RunOnce();
        } else if (!job_(arg_)) {
            break;
        }
    }
    running_.store(0);
    id_.store(std::thread::id());
    OnStop();
}

// ---- CEventRing ----------------------------------------------------------------------

CEventRing::CEventRing(uint32_t capacity) { Resize(capacity); }

CEventRing::~CEventRing() { FreeSlots(); }

void CEventRing::FreeSlots() {
    for (uint32_t i = 0; i < capacity_; ++i) std::free(slots_[i]);
    for (uint32_t i = 0; i < spare_count_; ++i) std::free(spares_[i]);
    std::free(slots_);
    std::free(spares_);
    slots_ = nullptr;
    spares_ = nullptr;
    spare_count_ = 0;
    capacity_ = 0;
}

// Entries exist only in the slots, in the spares, and one each with the producer and
// the consumer (their staged and popped entries), so capacity + 4 places always do;
// the check is a safety net.
RingEntry* CEventRing::TakeSpareLocked() { return spare_count_ ? spares_[--spare_count_] : nullptr; }

void CEventRing::KeepSpareLocked(RingEntry* e) {
    if (!e) return;
    if (spare_count_ < capacity_ + 4) {
        spares_[spare_count_++] = e;
    } else {
        std::free(e);
    }
}

bool CEventRing::Resize(uint32_t capacity) {
    std::lock_guard<CSpinLock> g(lock_);
    read_ = write_ = 0;
    used_.store(0, std::memory_order_relaxed);
    // A new consumer may be about to wait; a signal it did not need costs a pass.
    asleep_.store(true);
    if (capacity == capacity_ && slots_) return true;
    FreeSlots();
    if (capacity) {
        slots_ = static_cast<RingEntry**>(std::calloc(capacity, sizeof(RingEntry*)));
        spares_ = static_cast<RingEntry**>(std::calloc(capacity + size_t{4}, sizeof(RingEntry*)));
        if (!slots_ || !spares_) {
            std::free(slots_);
            std::free(spares_);
            slots_ = nullptr;
            spares_ = nullptr;
        }
    }
    capacity_ = slots_ ? capacity : 0;
    capacity_seen_.store(capacity_, std::memory_order_relaxed);
    return slots_ != nullptr;
}

void CEventRing::Reset() {
    std::lock_guard<CSpinLock> g(lock_);
    read_ = write_ = 0;
    used_.store(0, std::memory_order_relaxed);
    // A new consumer may be about to wait; a signal it did not need costs a pass.
    asleep_.store(true);
}

uint32_t CEventRing::Capacity() {
    std::lock_guard<CSpinLock> g(lock_);
    return capacity_;
}

uint32_t CEventRing::Used() {
    std::lock_guard<CSpinLock> g(lock_);
    return UsedLocked();
}

uint32_t CEventRing::UsedLocked() const {
    return capacity_ ? (write_ + capacity_ - read_) % capacity_ : 0;
}

bool CEventRing::RoomLikely(uint32_t reserve) const {
    uint32_t capacity = capacity_seen_.load(std::memory_order_relaxed);
    uint32_t used = used_.load(std::memory_order_relaxed);
    uint32_t need = reserve == 0 ? 1 : reserve;
    return capacity >= 2 && used + 1 + need <= capacity;
}

void CEventRing::WakeConsumer() {
    if (asleep_.load(std::memory_order_acquire) && asleep_.exchange(false)) event_.Set();
}

bool CEventRing::SleepIfEmpty() {
    asleep_.store(true);
    std::lock_guard<CSpinLock> g(lock_);
    if (!slots_ || read_ == write_) return true;
    asleep_.store(false, std::memory_order_relaxed);
    return false;
}

bool CEventRing::StoreLocked(uint32_t type, const void* data, int32_t length) {
    if (length < 0) length = 0;
    if (length > static_cast<int32_t>(kRingDataSize)) length = kRingDataSize;
    RingEntry*& e = slots_[write_];
    if (!e) e = TakeSpareLocked();
    if (!e) e = static_cast<RingEntry*>(std::malloc(sizeof(RingEntry)));
    if (!e) return false;
    e->type = type;
    e->length = length;
    if (length && data) std::memcpy(e->data, data, static_cast<size_t>(length));
    write_ = (write_ + 1) % capacity_;
    used_.store(UsedLocked(), std::memory_order_relaxed);
    return true;
}

bool CEventRing::HasRoomLocked(uint32_t reserve) {
    if (!slots_ || capacity_ < 2) return false;
    uint32_t used = UsedLocked();
    uint32_t free_slots = capacity_ - used - 1;
    if (free_slots > 0 && (reserve == 0 || free_slots >= reserve)) return true;
    wants_room_ = true;
    return false;
}

bool CEventRing::RoomWantedLocked() {
    if (!wants_room_) return false;
    uint32_t used = UsedLocked();
    if (used > capacity_ / 2) return false;
    wants_room_ = false;
    return true;
}

bool CEventRing::Store(uint32_t type, const void* data, int32_t length, uint32_t reserve) {
    {
        std::lock_guard<CSpinLock> g(lock_);
        if (!HasRoomLocked(reserve) || !StoreLocked(type, data, length)) return false;
    }
    WakeConsumer();
    return true;
}

bool CEventRing::StoreSwap(RingEntry** entry, uint32_t reserve) {
    {
        std::lock_guard<CSpinLock> g(lock_);
        if (!*entry || !HasRoomLocked(reserve)) return false;
        RingEntry* former = slots_[write_];
        slots_[write_] = *entry;
        *entry = TakeSpareLocked();
        if (!*entry) {
            *entry = former;
        } else {
            KeepSpareLocked(former);
        }
        write_ = (write_ + 1) % capacity_;
        used_.store(UsedLocked(), std::memory_order_relaxed);
    }
    WakeConsumer();
    return true;
}

void CEventRing::StoreOverwrite(uint32_t type, const void* data, int32_t length) {
    {
        std::lock_guard<CSpinLock> g(lock_);
        if (!slots_ || capacity_ < 2) return;
        if ((write_ + 1) % capacity_ == read_) read_ = (read_ + 1) % capacity_;
        if (!StoreLocked(type, data, length)) return;
    }
    WakeConsumer();
}

bool CEventRing::WaitForRoom(int timeout_ms) { return room_.Wait(timeout_ms); }

bool CEventRing::Pop(RingEntry* out) {
    bool room;
    {
        std::lock_guard<CSpinLock> g(lock_);
        if (!slots_ || read_ == write_) return false;
        const RingEntry& e = *slots_[read_];
        out->type = e.type;
        out->length = e.length;
        if (e.length > 0) std::memcpy(out->data, e.data, static_cast<size_t>(e.length));
        read_ = (read_ + 1) % capacity_;
        used_.store(UsedLocked(), std::memory_order_relaxed);
        room = RoomWantedLocked();
    }
    if (room) room_.Set();
    return true;
}

bool CEventRing::PopSwap(RingEntry** entry) {
    bool room;
    {
        std::lock_guard<CSpinLock> g(lock_);
        if (!slots_ || read_ == write_) return false;
        KeepSpareLocked(*entry);
        *entry = slots_[read_];
        slots_[read_] = nullptr;
        read_ = (read_ + 1) % capacity_;
        used_.store(UsedLocked(), std::memory_order_relaxed);
        room = RoomWantedLocked();
    }
    if (room) room_.Set();
    return true;
}

// ---- CTcpC ---------------------------------------------------------------------------

CTcpC::CTcpC()
    : ring_(kInitialRing),
      recv_buf_(static_cast<uint8_t*>(std::malloc(kRecvChunk))) {}

CTcpC::~CTcpC() {
    // Derived classes close first (their handlers must not run on a half-destroyed
    // object); this is the last safety net.
    StopThreads();
    CloseSocket();
    std::free(popped_);
    std::free(recv_buf_);
}

uint8_t* CTcpC::ReceiveSpace(size_t* room) {
    *room = kRecvChunk;
    return recv_buf_;
}

void CTcpC::SetSocketOptions(int sock) { platform::SetTcpKeepAlive(sock, 30000, 1000); }

int CTcpC::Connect(const char* host, uint16_t port, int timeout_s, bool async) {
    // A connection that is up or being made is left as it is: emptying the ring would
    // drop the messages it received, or the request or outcome of the connect.
    if (sock_.load() >= 0 || connecting_.load()) return 0;
    ring_.Reset();  // pending events of an earlier connection are dropped
    {
        std::lock_guard<std::mutex> g(params_mu_);
        if (host && *host) {
            std::strncpy(host_, host, sizeof host_ - 1);
            host_[sizeof host_ - 1] = '\0';
        }
        if (port) port_ = port;
        if (timeout_s) timeout_s_ = timeout_s;
    }
    if (!event_thread_.Running()) event_thread_.Start(&ring_.Event(), &CTcpC::EventJob, this);
    if (async) {
        connecting_.store(true);
        ring_.StoreOverwrite(kEvConnectRequest, nullptr, 0);
        return 0;
    }
    return ConnectNow(false);
}

// The synchronous connect. When called for a queued request (event thread), the
// connected entry is stored before the receive thread starts, so that the
// connection's first messages follow it in the ring.
int CTcpC::ConnectNow(bool from_event_thread) {
    // An earlier receive thread ends by itself once its socket is gone; join it
    // before the socket lock is taken (it takes that lock on its way out).
    std::lock_guard<std::mutex> serial(connect_mu_);
    if (sock_.load() >= 0) return 0;
    if (!recv_thread_.IsCurrent()) recv_thread_.Stop();
    std::lock_guard<std::mutex> g(sock_lock_);
    if (sock_.load() >= 0) return 0;
    if (pending_close_ >= 0) {
        close(pending_close_);
        pending_close_ = -1;
    }
    char host[sizeof host_];
    uint16_t port;
    int timeout_s;
    {
        std::lock_guard<std::mutex> p(params_mu_);
        std::memcpy(host, host_, sizeof host);
        port = port_;
        timeout_s = timeout_s_;
    }
    int fd = platform::TimedConnect(host, port, timeout_s * 1000);
    if (fd < 0) {
        PostText("TCPC_ERR_CONNECT");
        return 2;
    }
    int rc = Handshake(fd);
    if (rc != 0) {
        close(fd);
        PostText("LOGINERR");
        return rc;
    }
    SetSocketOptions(fd);
    sock_.store(fd);
    if (from_event_thread) ring_.StoreOverwrite(kEvConnected, nullptr, 0);
    drain_first_.store(true);
    recv_thread_.Start(nullptr, &CTcpC::ReceiveJob, this);
    return 0;
}

void CTcpC::DetachSocketLocked() {
    int fd = sock_.exchange(-1);
    if (fd < 0) return;
    shutdown(fd, SHUT_RDWR);
    if (pending_close_ >= 0) close(pending_close_);
    pending_close_ = fd;
}

void CTcpC::PostDisconnect() {
    bool was_open;
    {
        std::lock_guard<std::mutex> g(sock_lock_);
        was_open = sock_.load() >= 0;
        DetachSocketLocked();
    }
    if (was_open) ring_.StoreOverwrite(kEvDisconnected, "DISCONNECT", 11);
}

void CTcpC::PostText(const char* text) {
    ring_.StoreOverwrite(kEvErrorText, text, static_cast<int32_t>(std::strlen(text) + 1));
}

long CTcpC::SendRaw(const void* data, size_t length) {
    std::lock_guard<std::mutex> g(sock_lock_);
    int fd = sock_.load();
    if (fd < 0) return -10;
    return platform::TimedSendAll(fd, data, length, Timing().send_wait_ms.load());
}

void CTcpC::StopThreads() {
    event_thread_.Stop();
    ring_.Reset();
    connecting_.store(false);  // a request still queued is gone with the ring
    recv_thread_.Stop();
}

void CTcpC::CloseSocket() {
    {
        std::lock_guard<std::mutex> g(sock_lock_);
        DetachSocketLocked();
        if (pending_close_ >= 0) {
            close(pending_close_);
            pending_close_ = -1;
        }
    }
    ring_.Reset();
}

void CTcpC::Close() {
    StopThreads();
    CloseSocket();
}

// Frames of a busy stream come microseconds apart, and waking from a sleep costs more
// than that on a loaded machine: after a run of entries the event thread watches the
// ring a short while before it goes back to its wait. It watches without the ring's
// lock, which the receive thread takes for every frame. True when an entry came.
bool CTcpC::WatchForEvents() {
    auto until = std::chrono::steady_clock::now() + kEventWatch;
    while (!event_thread_.StopRequested()) {
        if (ring_.UsedHint() > 0) return true;
        std::this_thread::yield();
        if (std::chrono::steady_clock::now() > until) return false;
    }
    return false;
}

// Handles entries while there are any (and a while after, see WatchForEvents); the
// thread's loop then waits for the ring's event again.
bool CTcpC::EventJob(void* arg) {
    CTcpC* self = static_cast<CTcpC*>(arg);
    bool busy = false;
    while (!self->event_thread_.StopRequested()) {
        if (!self->ring_.PopSwap(&self->popped_)) {
            if (busy && self->WatchForEvents()) {
                busy = false;
                continue;
            }
            // Producers signal the ring's event only to a consumer that has said it
            // sleeps; one that stored while it was saying so is seen here.
            if (self->ring_.SleepIfEmpty()) return true;
            continue;
        }
        busy = true;
        RingEntry* e = self->popped_;
        if (e->type == kEvConnectRequest) {
            int rc = self->ConnectNow(true);
            if (rc != 0) self->ring_.StoreOverwrite(kEvConnectFailed, &rc, sizeof rc);
            // After the socket is open or the failure is stored: a Connect asked
            // meanwhile finds the connection up, or may start anew.
            self->connecting_.store(false);
            continue;
        }
        self->OnEvent(*e);
    }
    return true;
}

bool CTcpC::ReceiveJob(void* arg) {
    CTcpC* self = static_cast<CTcpC*>(arg);
    int fd = self->sock_.load();
    if (fd >= 0) {
        if (self->drain_first_.exchange(false)) self->OnReceive(nullptr, 0);
        self->OnTick();
        size_t room = 0;
        uint8_t* space = self->ReceiveSpace(&room);
        long n = space ? platform::TimedRecv(fd, space, room, Timing().recv_poll_ms.load()) : -1;
        if (n == 0) return true;
        if (n > 0) {
            self->OnReceive(space, static_cast<size_t>(n));
            return true;
        }
        self->PostDisconnect();
    }
    // Leaving: nobody reads the shut-down socket any more.
    std::lock_guard<std::mutex> g(self->sock_lock_);
    if (self->sock_.load() < 0 && self->pending_close_ >= 0) {
        close(self->pending_close_);
        self->pending_close_ = -1;
    }
    return false;
}

}  // namespace ZAV
