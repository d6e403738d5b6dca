#include "marketdata/ixomd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "marketdata/md_api_timing.h"
#include "marketdata/net/session.h"

namespace api {
namespace {

constexpr int kSubReplyHead = 8;
constexpr int kSubReplyEntry = 28;  // key char[24], int32 code

std::unique_ptr<t_subresult> NewBlock(int server) {
    std::unique_ptr<t_subresult> b(new t_subresult);
    std::memset(b.get(), 0, sizeof *b);
    b->server = static_cast<uint32_t>(server);
    return b;
}

int MsFrom(std::atomic<int>& v) { return v.load(std::memory_order_relaxed); }

// The object whose refusal line the calling thread is logging, for the line's call.
thread_local const cIxomd* tls_refusing = nullptr;

// Marks the calling thread as logging `self`'s refusal line until the scope ends, also
// when OnLog throws.
class RefusingScope {
public:
    explicit RefusingScope(const cIxomd* self) : outer_(tls_refusing) { tls_refusing = self; }
    ~RefusingScope() { tls_refusing = outer_; }
    RefusingScope(const RefusingScope&) = delete;
    RefusingScope& operator=(const RefusingScope&) = delete;

private:
    const cIxomd* outer_;
};

}  // namespace

// ---- construction and messages ---------------------------------------------------

cIxomd::cIxomd(CIxoMdSpi* spi) : spi_(spi), dispatcher_(spi, &cIxomd::DispatchLog, this) {
    for (int i = 0; i < 2; ++i) {
        state_[i].store(-1);
        started_[i].store(false);
        reply_code_[i].store(0);
    }
    handle_[0] = md::CreateSession(&cIxomd::OnMessage0, this);
    handle_[1] = md::CreateSession(&cIxomd::OnMessage1, this);
    session_[0] = md::FindSession(handle_[0]);
    session_[1] = md::FindSession(handle_[1]);
    Log(40, "TEST", "cIxomd construct");
}

cIxomd::~cIxomd() {}

void cIxomd::OnMessage0(const void* msg, void* user) {
    static_cast<cIxomd*>(user)->HandleMessage(0, static_cast<const uint8_t*>(msg));
}
void cIxomd::OnMessage1(const void* msg, void* user) {
    static_cast<cIxomd*>(user)->HandleMessage(1, static_cast<const uint8_t*>(msg));
}

void cIxomd::HandleMessage(int server, const uint8_t* msg) {
    if (!msg || server < 0 || server > 1) return;
    md::CallbackScope scope(&dispatcher_);
    uint16_t type, length;
    std::memcpy(&type, msg, 2);
    std::memcpy(&length, msg + 2, 2);
    switch (type) {
        case md::kMsgConnEvent: {
            if (length < md::kConnEventSize) return;
            int32_t code;
            std::memcpy(&code, msg + 4, 4);
            char text[121];
            std::memcpy(text, msg + 8, 120);
            text[120] = '\0';
            OnConnectionEvent(server, code, text);
            return;
        }
        case md::kMsgLogText: {
            // A session's line about its connection (receive thread).
            if (length < md::kConnEventSize) return;
            int32_t level;
            std::memcpy(&level, msg + 4, 4);
            char text[121];
            std::memcpy(text, msg + 8, 120);
            text[120] = '\0';
            Notify(level, addr_[server], text);
            return;
        }
        case md::kMsgSubscribeReply:
            OnSubscribeReply(server, msg, length);
            return;
        case md::kMsgBatch: {
            if (!accepting_.load(std::memory_order_acquire)) return;
            // A TCP stream's receive (or event) thread may wait for room: the server is
            // held back meanwhile. The multicast workers cannot hold a sender back.
            const int servers = servers_.load(std::memory_order_relaxed);
            bool stream = servers >= 2 && session_[server] &&
                          (session_[server]->OnReceiveThread() || session_[server]->OnEventThread());
            dispatcher_.DispatchBatch(msg, length, servers, addr_[server],
                                      stream ? md::Dispatcher::OnFull::kWait
                                             : md::Dispatcher::OnFull::kCount,
                                      server);
            return;
        }
        default:
            return;
    }
}

// ---- logging ---------------------------------------------------------------------

void cIxomd::Notify(int level, const char* tag, const char* text) {
    // Also on the application's thread, inside its own call (Init, Stop, Release, a
    // subscription): Stop and Release called from OnLog are refused there too.
    md::CallbackScope scope(&dispatcher_);
    if (spi_) spi_->OnLog(level, tag, text);
}

void cIxomd::Log(int level, const char* tag, const char* fmt, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    Notify(level, tag, text);
}

void cIxomd::DispatchLog(void* user, int level, const char* tag, const char* text) {
    static_cast<cIxomd*>(user)->Notify(level, tag, text);
}

// ---- Init, Start, Stop, Release -------------------------------------------------

int cIxomd::Init(const char* text) {
    if (!text || !*text) return IXOE_INITTEXT;
    md::InitFields f;
    md::ParseInitText(text, &f);
    {
        // Under mu_: the re-login thread reads these when it repeats a login.
        std::lock_guard<std::mutex> g(mu_);
        for (int i = 0; i < 2; ++i) {
            if (f.has_host[i]) std::memcpy(host_[i], f.host[i], sizeof host_[i]);
            if (f.has_port[i]) port_[i] = f.port[i];
        }
        if (f.has_mode) mode_ = f.mode;
        if (f.has_user) std::memcpy(user_, f.user, sizeof user_);
        if (f.has_password) std::memcpy(password_, f.password, sizeof password_);
        for (int i = 0; i < 2; ++i) {
            if (!host_[i][0]) continue;
            std::snprintf(addr_[i], sizeof addr_[i], "%s:%d", host_[i], port_[i]);
            servers_.fetch_add(1);
        }
    }
    Log(40, "TEST", "%s", text);
    return IXO_OK;
}

// Issues server i's login and marks it as on its way when it was issued, or when the
// session found its connection up or being made and left it as it is (its outcome
// comes as its event, or it is in already); mu_ held. *left is set in that case: the
// caller logs it once it has let go of mu_.
int cIxomd::IssueLogin(int server, bool* left) {
    login_issued_[server] = true;
    int rc =
        md::LoginSession(handle_[server], host_[server], port_[server], user_, password_, mode_);
    *left = rc == md::kRcLoginUnderWay;
    if (*left) rc = 0;
    login_issued_[server] = rc == 0;
    return rc;
}

int cIxomd::Start() {
    // Refused before the lock: the thread that holds it may be waiting for this one.
    if (RefusedInCallback("Start")) return IXO_ERROR;
    std::unique_lock<std::mutex> life = TakeTurn(false);
    // Only two servers queue their records. In the multicast modes a full queue
    // refuses records, so it is sized for a burst of the feeds' receive buffers.
    size_t capacity = servers_.load() >= 2 && mode_ >= md::kModeSRCMCB ? md::kMcastQueueCapacity
                                                                        : md::kQueueCapacity;
    if (int forced = md::ApiTiming().queue_capacity.load()) capacity = static_cast<size_t>(forced);
    dispatcher_.Start(capacity);
    // With two servers the records go to the dispatch queues: the sessions pass
    // their batches on from the receive threads, where they were decoded.
    for (int i = 0; i < 2; ++i) {
        if (session_[i]) session_[i]->SetDirectBatches(servers_.load() >= 2);
    }
    accepting_.store(true, std::memory_order_release);
    int result = 0;
    bool any = false;
    bool left[2] = {false, false};
    {
        std::lock_guard<std::mutex> g(mu_);
        if (!relogin_thread_.joinable()) {
            relogin_run_ = true;
            relogin_thread_ = std::thread(&cIxomd::ReloginLoop, this);
        }
        for (int i = 0; i < 2; ++i) {
            if (!host_[i][0]) continue;
            any = true;
            // A started object: a logged-in server stays as it is, and a login on
            // its way (also the library's re-login after a loss that is being
            // reported) is waited for; a new login would only reset its state. A
            // re-login that is due but not made yet is made here in its place.
            if (state_[i].load() == 1 || login_issued_[i]) continue;
            // State first: a fast login's event must find the login issued.
            state_[i].store(0);
            started_[i].store(true);
            relogin_due_[i] = false;
            relogin_failures_[i] = 0;
            int rc = IssueLogin(i, &left[i]);
            if (rc != 0) result = rc;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (left[i]) Log(30, addr_[i], "login left as it is: the connection is up or being made");
    }
    if (result != 0) return result;
    if (!any) return IXO_OK;
    std::unique_lock<std::mutex> lk(mu_);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(MsFrom(md::ApiTiming().start_wait_ms));
    auto all_in = [this] {
        for (int i = 0; i < 2; ++i) {
            if (started_[i].load() && state_[i].load() != 1) return false;
        }
        return true;
    };
    // A Stop or Release waiting for its turn ends the wait: the logins are being
    // undone, and the caller of Stop should not wait out the whole login wait.
    auto done = [&] { return all_in() || stoppers_.load() > 0; };
    if (!cv_.wait_until(lk, deadline, done) || !all_in()) return IXOE_CONSVRFAIL;
    return IXO_OK;
}

// Counts a Stop or Release as a stopper and wakes Start's login wait.
void cIxomd::AddStopper() {
    stoppers_.fetch_add(1);
    // Under mu_: Start checks the count under it before it sleeps.
    { std::lock_guard<std::mutex> g(mu_); }
    cv_.notify_all();
}

std::unique_lock<std::mutex> cIxomd::TakeTurn(bool stopper) {
    waiting_.fetch_add(1);
    if (stopper) AddStopper();
    std::unique_lock<std::mutex> life(life_mu_);
    if (stopper) stoppers_.fetch_sub(1);
    waiting_.fetch_sub(1);
    turn_cv_.notify_all();  // a Release that lets the calls before it go first
    return life;
}

bool cIxomd::RefusedInCallback(const char* what) {
    if (!md::CallbackScope::Inside(&dispatcher_)) return false;
    // The refusal's own line goes to OnLog, which may call Start, Stop or Release
    // again: that call is refused without a line of its own, or the two would recurse
    // without end.
    if (tls_refusing == this) return true;
    RefusingScope refusing(this);
    Log(10, "TEST", "%s refused: called from a callback of this library", what);
    return true;
}

int cIxomd::Stop() {
    if (RefusedInCallback("Stop")) return IXO_ERROR;
    std::unique_lock<std::mutex> life = TakeTurn(true);
    StopLocked();
    return IXO_OK;
}

void cIxomd::StopLocked() {
    accepting_.store(false, std::memory_order_release);
    // A session's event thread waiting for room in a dispatch queue gives up, so
    // that the session can stop.
    dispatcher_.EndWaits();
    {
        std::lock_guard<std::mutex> g(mu_);
        started_[0].store(false);
        started_[1].store(false);
        relogin_run_ = false;
        relogin_due_[0] = relogin_due_[1] = false;
        login_issued_[0] = login_issued_[1] = false;  // the sessions drop them below
    }
    cv_.notify_all();
    if (relogin_thread_.joinable()) relogin_thread_.join();
    for (int i = 0; i < 2; ++i) {
        md::CUiCls* s = md::FindSession(handle_[i]);
        if (!s) continue;
        bool was_connected = s->IsConnected();
        // Every session, a connecting one too: its threads end here, so no record
        // of it reaches a callback once Stop has returned.
        s->Disconnect();
        if (state_[i].load() >= 0) state_[i].store(2);
        if (was_connected && spi_) {
            md::CallbackScope scope(&dispatcher_);
            spi_->OnDisconnect(i);
        }
    }
    dispatcher_.Stop();
    Log(40, "TEST", "stop success");
}

void cIxomd::Release() {
    if (RefusedInCallback("Release")) return;
    AddStopper();
    {
        std::unique_lock<std::mutex> life(life_mu_);
        // Start and Stop calls that were waiting for their turn go first: they wait
        // for the lock that is freed with the object. Each lets go of the object when
        // it lets go of the lock.
        turn_cv_.wait(life, [this] { return waiting_.load() == 0; });
        stoppers_.fetch_sub(1);
        StopLocked();
        Log(40, "TEST", "cIxomd releasing...");
        for (int i = 0; i < 2; ++i) {
            md::DestroySession(handle_[i]);
            handle_[i] = -1;
            session_[i] = nullptr;
        }
        Log(40, "TEST", "cIxomd destruct");
    }
    delete this;
}

// ---- connection events and re-login -------------------------------------------

void cIxomd::OnConnectionEvent(int server, int code, const char* text) {
    switch (code) {
        case IXOE_DISCONNECT:
        case IXOE_CONSVRFAIL: {
            // The state and the re-login are settled before the application hears of
            // the loss: a Start it makes meanwhile (from another thread) finds the
            // re-login on its way and waits for it, or makes it in its place.
            bool notice = false;
            {
                std::lock_guard<std::mutex> g(mu_);
                state_[server].store(2);
                Clock::time_point now = Clock::now();
                auto gap = std::chrono::milliseconds(MsFrom(md::ApiTiming().disconnect_notice_ms));
                if (!noticed_[server] || now - last_notice_[server] > gap) {
                    noticed_[server] = true;
                    last_notice_[server] = now;
                    notice = true;
                }
                ScheduleReloginLocked(server);
            }
            cv_.notify_all();
            // Without any of the object's locks: the application may call Start from
            // another thread now, and wait for it here.
            if (notice) {
                Notify(10, addr_[server], text);
                if (spi_) spi_->OnDisconnect(server);
            }
            break;
        }
        case IXOE_ASYNCONNECTOK: {
            Notify(30, addr_[server], "asynconnect ok");
            std::unique_ptr<t_subresult> failed;
            {
                std::lock_guard<std::mutex> g(sub_mu_);
                // Also after the first login: keys subscribed before it are sent now.
                if (state_[server].exchange(1) != 1) failed = ResubscribeLocked(server);
            }
            {
                std::lock_guard<std::mutex> g(mu_);
                relogin_failures_[server] = 0;
                login_issued_[server] = false;
            }
            cv_.notify_all();
            if (failed && failed->code != 0 && spi_) spi_->OnSubscribeResult(failed.get());
            break;
        }
        case IXOE_ASYNCONNECTERR:
            state_[server].store(2);
            Notify(10, addr_[server], text);
            break;
        default:
            break;
    }
}

void cIxomd::ScheduleReloginLocked(int server) {
    // A failed login's event (or a lost connection's): no login is on its way.
    login_issued_[server] = false;
    if (!started_[server].load()) return;
    // The first attempt after a loss goes out at once; repeated failures wait min_ms
    // and then doubling up to max_ms. A server that drops every connection soon after
    // the login gets one immediate attempt per max_ms.
    int min_ms = MsFrom(md::ApiTiming().relogin_min_ms);
    int max_ms = MsFrom(md::ApiTiming().relogin_max_ms);
    Clock::time_point now = Clock::now();
    bool at_once = relogin_failures_[server] == 0 &&
                   (!relogin_at_once_[server] ||
                    now - last_at_once_[server] >= std::chrono::milliseconds(max_ms));
    long long delay = 0;
    if (at_once) {
        relogin_at_once_[server] = true;
        last_at_once_[server] = now;
    } else {
        delay = min_ms;
        for (int k = 1; k < relogin_failures_[server] && delay < max_ms; ++k) delay *= 2;
        if (delay > max_ms) delay = max_ms;
        if (delay < min_ms) delay = min_ms;
    }
    ++relogin_failures_[server];
    relogin_at_[server] = now + std::chrono::milliseconds(delay);
    relogin_due_[server] = true;
}

void cIxomd::ReloginLoop() {
    md::CallbackScope::MarkThread(&dispatcher_);  // its log lines reach OnLog
    std::unique_lock<std::mutex> lk(mu_);
    while (relogin_run_) {
        int next = -1;
        for (int i = 0; i < 2; ++i) {
            if (relogin_due_[i] && started_[i].load() &&
                (next < 0 || relogin_at_[i] < relogin_at_[next])) {
                next = i;
            }
        }
        if (next < 0) {
            cv_.wait(lk);
            continue;
        }
        if (Clock::now() < relogin_at_[next]) {
            cv_.wait_until(lk, relogin_at_[next]);
            continue;
        }
        relogin_due_[next] = false;
        // A server logged in meanwhile, or whose login is on its way (a Start's), is
        // left as it is: a second login would empty its session's event ring.
        if (state_[next].load() == 1 || login_issued_[next]) continue;
        // Under mu_: Stop clears the started flags under it, so no login is issued
        // once Stop has passed that point.
        bool left = false;
        int rc = IssueLogin(next, &left);
        if (left) {
            lk.unlock();
            Log(30, addr_[next], "login left as it is: the connection is up or being made");
            lk.lock();
        }
        if (rc != 0) {
            lk.unlock();
            Log(10, addr_[next], "login failed: %d", rc);
            lk.lock();
            if (started_[next].load()) {
                relogin_due_[next] = true;
                int max_ms = MsFrom(md::ApiTiming().relogin_max_ms);
                relogin_at_[next] = Clock::now() + std::chrono::milliseconds(max_ms);
            }
        }
    }
}

// ---- subscriptions -------------------------------------------------------------

bool cIxomd::Connected(int server) const {
    if (state_[server].load() != 1) return false;
    md::CUiCls* s = md::FindSession(handle_[server]);
    return s && s->IsConnected();
}

int cIxomd::SendKeys(int server, const std::vector<md::SubEntry>& keys, t_subresult* block) {
    int rc = 0;
    for (const md::SubEntry& e : keys) {
        md::CUiCls* s = md::FindSession(handle_[server]);
        rc = s ? s->SendSubscribe(e.key, e.all_codes != 0) : IXO_INVALID_IXOHANDLE;
        if (rc == IXO_INVALID_IXOHANDLE || rc == IXOE_DISCONNECT) {
            block->code = rc;
            std::snprintf(block->text, sizeof block->text, "%s",
                          rc == IXO_INVALID_IXOHANDLE ? "ERROR HANDLE" : "IXOSVR DISCONNECT");
            md::RecordSubKey(block, e.key, static_cast<uint32_t>(e.kind));
        }
    }
    return rc;
}

int cIxomd::SubscribeAll(md::SubCategory cat, int market) {
    static const char* const kAll[] = {"*"};
    return Subscribe(cat, market, kAll, 1, true);
}

int cIxomd::UnsubscribeAll(md::SubCategory cat, int market) {
    static const char* const kAll[] = {"*"};
    return Unsubscribe(cat, market, kAll, 1);
}

int cIxomd::Subscribe(md::SubCategory cat, int market, const char* const codes[], int count,
                      bool all_codes) {
    std::vector<md::SubEntry> keys;
    int rc = md::BuildSubKeys(cat, market, codes, count, all_codes, &keys);
    if (rc != 0 || keys.empty()) return rc;
    int sent[2] = {0, 0};
    std::unique_ptr<t_subresult> failed[2];
    {
        std::lock_guard<std::mutex> g(sub_mu_);
        list_.Append(keys);
        reply_code_[0].store(0);
        reply_code_[1].store(0);
        sub_wait_.Set();
        for (int i = 0; i < 2; ++i) {
            if (!Connected(i)) continue;
            sub_wait_.Reset();
            failed[i] = NewBlock(i);
            sent[i] = SendKeys(i, keys, failed[i].get());
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (sent[i] != 0 && spi_) {
            md::CallbackScope scope(&dispatcher_);
            spi_->OnSubscribeResult(failed[i].get());
        }
    }
    if (sent[0] != 0 && sent[1] != 0) return sent[0];
    sub_wait_.WaitMs(MsFrom(md::ApiTiming().subscribe_wait_ms));
    bool agree = true;
    for (int i = 0; i < 2; ++i) {
        if (Connected(i) != (reply_code_[i].load() != 0)) agree = false;
    }
    if (agree) {
        sub_wait_.Reset();
        int r0 = reply_code_[0].load();
        return r0 != 0 ? r0 : reply_code_[1].load();
    }
    return IXO_OK;
}

int cIxomd::Unsubscribe(md::SubCategory cat, int market, const char* const codes[], int count) {
    std::vector<md::SubEntry> keys;
    int rc = md::BuildSubKeys(cat, market, codes, count, false, &keys);
    if (rc != 0) return rc;
    int sent[2] = {0, 0};
    std::lock_guard<std::mutex> g(sub_mu_);
    for (int i = 0; i < 2; ++i) {
        if (!Connected(i)) continue;
        for (const md::SubEntry& e : keys) {
            md::CUiCls* s = md::FindSession(handle_[i]);
            sent[i] = s ? s->SendUnsubscribe(e.key) : IXO_INVALID_IXOHANDLE;
            list_.Remove(e.key);
        }
    }
    return sent[0] != 0 && sent[1] != 0 ? sent[0] : IXO_OK;
}

std::unique_ptr<t_subresult> cIxomd::ResubscribeLocked(int server) {
    std::vector<md::SubEntry> keys;
    list_.Snapshot(&keys);  // a copy: nothing is sent under the list's lock
    if (keys.empty()) return nullptr;
    std::unique_ptr<t_subresult> block = NewBlock(server);
    SendKeys(server, keys, block.get());
    return block;
}

void cIxomd::OnSubscribeReply(int server, const uint8_t* msg, size_t length) {
    std::unique_ptr<t_subresult> block = NewBlock(server);
    uint32_t n = 0;
    if (length >= kSubReplyHead) std::memcpy(&n, msg + 4, 4);
    // As many entries as the payload holds, and as the block holds.
    size_t fit = length >= kSubReplyHead ? (length - kSubReplyHead) / kSubReplyEntry : 0;
    if (n > fit) n = static_cast<uint32_t>(fit);
    if (n > kIxoSubResultMax) n = kIxoSubResultMax;
    int32_t code = 0;
    if (n > 0) std::memcpy(&code, msg + kSubReplyHead + 24, 4);
    block->code = code;
    std::snprintf(block->text, sizeof block->text, "%s: subscribe failed:", addr_[server]);
    for (uint32_t k = 0; k < n; ++k) {
        const char* key = reinterpret_cast<const char*>(msg + kSubReplyHead + k * kSubReplyEntry);
        md::RecordSubKey(block.get(), key, md::KindOfKey(key));
    }
    if (spi_) spi_->OnSubscribeResult(block.get());
    reply_code_[server].store(code);
    sub_wait_.Set();
}

}  // namespace api
