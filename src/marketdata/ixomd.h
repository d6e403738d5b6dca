// api::cIxomd: the implementation of api::CIxoMdApi.
//
// Owns two server sessions (md::CUiCls through the session table), the subscription
// list and the dispatcher. Threads:
//   application      Init, Start, Stop, Release, the subscription operations;
//   session events   connection events, subscription replies 10012 and (TCP) record
//                    batches of each session, on that session's event thread;
//   multicast        record batches of a session's multicast workers;
//   re-login         one thread from Start to Stop that repeats failed logins after a
//                    pause (1 s doubling to 4 s), so that a refused server is not
//                    hammered and Stop can end the pause at once;
//   dispatch         six queue threads when two servers are configured.
// With two servers a full dispatch queue holds back a TCP stream's event thread (and
// through TCP's flow control the server) instead of losing its records; records of
// the multicast feeds that a full queue refuses are counted per server and reported
// once a second.
// Start, Stop and Release are refused inside every callback of this object, on
// whatever thread it runs: on the object's own threads and its sessions', and on the
// application's thread inside its own call (OnLog, OnDisconnect during Stop,
// OnSubscribeResult of keys that could not be sent). Stop and Release wait for the
// threads that run callbacks (or would free the object under the running call), and
// a Start there would restart what Stop is ending, or wait for the lifecycle lock
// that the thread waiting for the callback holds.
// Locks: life_mu_ is held by Start and Stop for their whole run on the application's
// thread, and by Release for all of its work, so that they never overlap; never by a
// callback (they are refused there before it is taken), so no thread that Stop waits
// for waits for it. It comes before every other lock. Letting go of it is the last
// thing Start and Stop do with the object: they are counted as waiting for their turn
// only until they hold it. Release takes it and then lets go of it while it waits
// (turn_cv_) until no call is counted, so that the counted calls go first; it stops
// and frees the sessions holding it again, and frees the object after letting go. A
// Start or Stop that has begun but is not counted yet is not waited for.
// sub_mu_ orders the subscription sends of the application's calls and of the
// re-subscription after a login, so that a key subscribed at the moment a login
// succeeds is sent once, by one of the two; mu_ guards the login states' waits, the
// logins on their way and the re-login schedule (a lost connection's state and
// re-login are settled under it before the application hears of the loss). Both come
// before a session's login lock. The subscription list's own lock is held only to
// change or copy it, never while sending. Callbacks run without any of the object's
// locks held, except life_mu_ on the application's thread inside Start, Stop and
// Release.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "IxoMdApi.h"
#include "ec/md/thread_event.h"
#include "marketdata/dispatch.h"
#include "marketdata/init_text.h"
#include "marketdata/sub_keys.h"
#include "marketdata/sub_list.h"

namespace md {
class CUiCls;
}

namespace api {

class cIxomd final : public CIxoMdApi {
public:
    explicit cIxomd(CIxoMdSpi* spi);

    int Init(const char* text) override;
    int Start() override;
    int Stop() override;
    void Release() override;
    const char* GetVersion() override { return "1.0.0"; }

#define IXOMD_CATEGORY_OPS(Name, Cat)                                                  \
    int SubscribeAll##Name(int market) override { return SubscribeAll(Cat, market); }  \
    int Subscribe##Name(int market, const char* const codes[], int count) override {  \
        return Subscribe(Cat, market, codes, count, false);                            \
    }                                                                                  \
    int UnSubscribeAll##Name(int market) override { return UnsubscribeAll(Cat, market); } \
    int UnSubscribe##Name(int market, const char* const codes[], int count) override {  \
        return Unsubscribe(Cat, market, codes, count);                                 \
    }
    IXOMD_CATEGORY_OPS(L2, md::SubCategory::L2)
    IXOMD_CATEGORY_OPS(L1, md::SubCategory::L1)
    IXOMD_CATEGORY_OPS(ZK, md::SubCategory::ZK)
    IXOMD_CATEGORY_OPS(WD, md::SubCategory::WD)
    IXOMD_CATEGORY_OPS(ZC, md::SubCategory::ZC)
    IXOMD_CATEGORY_OPS(ZW, md::SubCategory::ZW)
    IXOMD_CATEGORY_OPS(JC, md::SubCategory::JC)
    IXOMD_CATEGORY_OPS(FK, md::SubCategory::FK)
    IXOMD_CATEGORY_OPS(FuturesL1, md::SubCategory::FuturesL1)
    IXOMD_CATEGORY_OPS(JJ, md::SubCategory::JJ)
#undef IXOMD_CATEGORY_OPS

    // A message of server `server`'s session: connection event (type 1), subscription
    // reply 10012 or record batch 10014; other types are ignored. `msg` holds its own
    // u16 length at offset 2.
    void HandleMessage(int server, const uint8_t* msg);

    // For tests and the sample: state that the operations above change.
    int ServerCount() const { return servers_.load(); }
    int LoginState(int server) const { return state_[server].load(); }
    int Mode() const { return mode_; }
    const char* Host(int server) const { return host_[server]; }
    uint16_t Port(int server) const { return port_[server]; }
    const char* User() const { return user_; }
    const char* Password() const { return password_; }
    const char* AddressText(int server) const { return addr_[server]; }
    size_t SubscriptionCount() const { return list_.Size(); }
    int SessionHandle(int server) const { return handle_[server]; }
    uint64_t RefusedRecords(int server) const { return dispatcher_.Refused(server); }
    md::Dispatcher& Dispatch() { return dispatcher_; }

private:
    ~cIxomd();

    int SubscribeAll(md::SubCategory cat, int market);
    int UnsubscribeAll(md::SubCategory cat, int market);
    int Subscribe(md::SubCategory cat, int market, const char* const codes[], int count,
                  bool all_codes);
    int Unsubscribe(md::SubCategory cat, int market, const char* const codes[], int count);
    int SendKeys(int server, const std::vector<md::SubEntry>& keys, t_subresult* block);
    // Sends the whole list to the server; sub_mu_ held. Returns the failures' block.
    std::unique_ptr<t_subresult> ResubscribeLocked(int server);
    bool Connected(int server) const;
    // True (and the refusal logged) when the calling thread runs a callback of this
    // object, where `what` must not be called.
    bool RefusedInCallback(const char* what);
    // Stop's work; life_mu_ held.
    void StopLocked();
    // Waits for the calling Start or Stop's turn and returns life_mu_ held. The call
    // is counted in waiting_ (a Stop in stoppers_ too) only until it holds the lock.
    std::unique_lock<std::mutex> TakeTurn(bool stopper);
    void AddStopper();

    void OnConnectionEvent(int server, int code, const char* text);
    void OnSubscribeReply(int server, const uint8_t* msg, size_t length);
    // Clears the login on its way and schedules the re-login of a started server; mu_
    // held.
    void ScheduleReloginLocked(int server);
    void ReloginLoop();
    int IssueLogin(int server, bool* left);

    void Log(int level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 4, 5)));
    void Notify(int level, const char* tag, const char* text);
    static void DispatchLog(void* user, int level, const char* tag, const char* text);
    static void OnMessage0(const void* msg, void* user);
    static void OnMessage1(const void* msg, void* user);

    using Clock = std::chrono::steady_clock;

    // Start, Stop and Release: one at a time (see the top of the file).
    std::mutex life_mu_;
    // Start and Stop calls on their way to life_mu_; Release waits on turn_cv_ (letting
    // go of life_mu_ meanwhile) until none is left, since they wait for the lock that
    // is freed with the object.
    std::atomic<int> waiting_{0};
    std::condition_variable turn_cv_;
    // Stop and Release calls on their way to life_mu_ (a Release also while it lets
    // the waiting calls go first): a Start that holds it ends its login wait for them.
    std::atomic<int> stoppers_{0};
    CIxoMdSpi* spi_;
    int handle_[2] = {-1, -1};
    md::CUiCls* session_[2] = {nullptr, nullptr};  // of handle_, from construction to Release
    char addr_[2][512] = {{0}, {0}};
    std::atomic<uint16_t> servers_{0};
    std::atomic<int32_t> state_[2];
    char host_[2][md::kHostBuf] = {{0}, {0}};
    uint16_t port_[2] = {0, 0};
    std::atomic<bool> started_[2];
    Clock::time_point last_notice_[2];
    bool noticed_[2] = {false, false};
    int mode_ = 0;
    char user_[md::kCredentialBuf] = {0};
    char password_[md::kCredentialBuf] = {0};

    // Subscriptions.
    md::SubList list_;
    std::mutex sub_mu_;
    std::atomic<int32_t> reply_code_[2];
    ec::cThreadEvent sub_wait_;

    // Logins: states, Start's wait and the re-login schedule.
    std::mutex mu_;
    std::condition_variable cv_;
    bool relogin_due_[2] = {false, false};
    Clock::time_point relogin_at_[2];
    int relogin_failures_[2] = {0, 0};
    // A login issued (by Start or the re-login thread) whose outcome has not come:
    // a Start on the started object waits for it rather than issuing another.
    bool login_issued_[2] = {false, false};
    bool relogin_at_once_[2] = {false, false};  // an immediate re-login was made, at:
    Clock::time_point last_at_once_[2];
    bool relogin_run_ = false;
    std::thread relogin_thread_;  // started by Start, joined by Stop: life_mu_ held

    std::atomic<bool> accepting_{false};
    md::Dispatcher dispatcher_;
};

}  // namespace api
