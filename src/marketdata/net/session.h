// The market-data session: one connection to one market-data server (CUiCls), and
// the process-wide table of session handles the interface object uses.
//
// Usage by the interface object:
//   int h = md::CreateSession(&OnServer0Message, this);      // at construction
//   md::LoginSession(h, "10.0.0.1", 9000, user, pass, 0);    // Start; outcome arrives
//                                                            // as a connection event
//   md::FindSession(h)->SendSubscribe("SH.600000.L2", false);
//   md::FindSession(h)->Disconnect();                        // Stop
//   md::DestroySession(h);                                   // Release
//
// Every message reaches the callback as (message, user): connection events (type 1,
// 128 bytes: int32 code at 4, text at 8), subscription replies 10012, record batches
// 10014 (the server's 10034 and 10036 relabelled), all on the session's event
// thread, and in the multicast modes the workers' 10014 batches on their threads;
// with SetDirectBatches(true), the batches of the TCP modes on the session's receive
// thread, decoded there (the owner queues them for its dispatch threads, so the
// event thread's turn would only add a hand-off);
// log lines about the connection (type 2, same layout: int32 level at 4, text at 8)
// on the receive thread, in every mode (the multicast modes also write them to the
// file log).
// Messages passed on hold their own u16 length (offset 2) within the bytes received.
// The message stays valid only during the call.
//
// Login request (payload of the login frame, 624 bytes, unlisted bytes 0):
//   0  u16 type 10001     12 char[16] user (15 chars)   80 char[32] program name
//   2  u16 length 624     28 u8[16] MD5 of password      (31 chars, no directory
//   4  u32 0x02010000     60 u8[6] permanent MAC of      or extension)
//   8  u32 mode 0, 1, 3      the first adapter
// Login answer: u16 type, u16 length, int32 code at 4; for 10102/10202 a login block
// whose first 944 bytes are kept: u32 filter count at 44, 64 entries {market[9],
// kind[3]} at 48, filter flags at 816 and value at 820 (10102 only).
// Subscription (10011) / unsubscribe (10017): u16 type, u16 length 8 + 32n, u32 n,
// entries {char key[24]; int32 -1 (0 for 10017); u8 all-codes; u8 reserved[3]}.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ec/md/mcb_cfg.h"
#include "marketdata/feed/mcb_filter.h"
#include "marketdata/net/mcb_workers.h"
#include "marketdata/net/msg_client.h"

namespace ec {
inline namespace ixomd {
class cLog;
}
}  // namespace ec

namespace md {

// Connect modes as the sessions number them.
constexpr int kModeNR = 0;
constexpr int kModeLNK = 1;
constexpr int kModeSRCMCB = 4;
constexpr int kModeFPGAMCB = 5;
constexpr int kModeTACMCB = 6;
constexpr int kModeMDGWMCB = 7;

// Result codes of the session's own operations.
constexpr int kRcOk = 0;
constexpr int kRcVersion = 120;  // IXOE_VERSION: unknown login answer type
constexpr int kRcIniFile = 157;  // multicast INI file not readable / host text malformed
// Login: the connection is up or being made and was left as it is (internal: the
// owner logs it; never an application's result).
constexpr int kRcLoginUnderWay = -2;

// Message types.
constexpr uint16_t kMsgConnEvent = 1;
constexpr uint16_t kMsgLogText = 2;
constexpr uint16_t kMsgLogin = 10001;
constexpr uint16_t kMsgLoginReply = 10002;
constexpr uint16_t kMsgLoginReplyMcb = 10102;
constexpr uint16_t kMsgLoginReplyBlock = 10202;
constexpr uint16_t kMsgSubscribe = 10011;
constexpr uint16_t kMsgSubscribeReply = 10012;
constexpr uint16_t kMsgBatch = 10014;
constexpr uint16_t kMsgUnsubscribe = 10017;
constexpr uint16_t kMsgBatch34 = 10034;
constexpr uint16_t kMsgBatchMcb = 10036;

constexpr size_t kLoginRequestSize = 624;
constexpr size_t kLoginBlockSize = 944;
constexpr size_t kConnEventSize = 128;
constexpr size_t kSubEntrySize = 32;
constexpr size_t kSubMaxEntries = 255;

class CUiCls : public ZAV::CMsgClient {
public:
    CUiCls(MdMessageFn fn, void* user);
    ~CUiCls() override;

    // Starts an asynchronous login: 0 queued, 150 host null/empty or port 0, 157 a
    // multicast mode's host text or INI file is unusable, kRcLoginUnderWay the
    // connection is up or being made: nothing changes (its event ring, with what it
    // received, is kept; the outcome of a connect being made still comes as its
    // event). Any thread but the session's own, or the event thread from a
    // connection event.
    int Login(const char* host, uint16_t port, const char* user, const char* password, int mode);
    // Stops the multicast workers, closes the file log and the connection; no event is
    // passed. Not from the session's own threads.
    void Disconnect();
    // Writes what the file log holds (multicast modes); any thread.
    void FlushLog();
    // One entry per message; `key` is read up to 23 characters. 0 sent, 5 not
    // connected, 8 socket not writable within 2 s.
    int SendSubscribe(const char* key, bool all_codes);
    int SendUnsubscribe(const char* key);

    // The record filter the multicast decoders use.
    static bool MatchSubscription(const mcb::t_mcbfilter* table, const char* key) {
        return mcb::MatchSubscription(table, key);
    }

    int Mode() const { return mode_.load(); }
    // Whether the TCP modes' record batches are passed on the receive thread (see
    // above); from the next frame on.
    void SetDirectBatches(bool on) { direct_batches_.store(on, std::memory_order_relaxed); }
    // For inspection: the login block kept from the last answer (stable from the
    // connected event until the next login), a copy of the filter table, the number of
    // multicast workers.
    const uint8_t* LoginBlock() const { return login_block_; }
    mcb::t_mcbfilter FilterTable();
    size_t McbWorkerCount();

protected:
    void SetSocketOptions(int sock) override;
    void OnTick() override;
    int BuildLoginRequest(const uint8_t** payload) override;
    int OnLoginReply(const uint8_t* payload, size_t length) override;
    void OnMessage(uint8_t* payload, size_t length) override;
    void OnDisconnected(const ZAV::RingEntry& entry) override;
    void OnErrorText(const ZAV::RingEntry& entry) override;
    void OnConnected(int code) override;
    void OnConnectFailed(int code) override;
    void OnFrameError(const char* what) override;
    bool DirectDelivery() const override;
    bool OnReceivedMessage(uint8_t* payload, size_t length) override;

private:
    void BuildRequest(const char* user, const char* password, int mode);
    int PrepareMulticast(const char* host, char* address, size_t address_size);
    void StartMcbWorkers();
    void StopMcbWorkersAndLog();
    void PassEvent(int code, const char* text);
    void PassLogText(int level, const char* text);
    void PassMessage(uint16_t type, int code, const char* text);
    void Log(int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    int SendEntry(uint16_t type, const char* key, bool subscribe, bool all_codes);
    // A 10014, 10034 or 10036 batch: checked, relabelled 10014 and passed on (a 10036
    // only when it holds records). False when it was malformed (dropped, logged).
    bool PassBatch(uint8_t* payload, size_t length);

    MdMessageFn fn_;
    void* user_;
    std::atomic<int> mode_{kModeNR};
    std::atomic<bool> direct_batches_{false};
    std::mutex login_lock_;
    // The request is built by Login and read by the connecting thread; its own lock,
    // because the connecting thread must never wait for the login lock (a sender
    // holding it may be waiting for the socket lock that the connect holds).
    std::mutex req_mu_;
    uint8_t login_req_[kLoginRequestSize];
    uint8_t req_copy_[kLoginRequestSize];  // what the handshake sends
    uint8_t sub_msg_[8 + kSubEntrySize * kSubMaxEntries];
    uint8_t login_block_[kLoginBlockSize];
    mcb::t_mcbfilter filter_;
    std::unique_ptr<IMcbWorkerSet> workers_;
    ec::cMcbCfg cfg_;
    std::mutex log_mu_;  // guards log_ (created by Login, deleted on disconnect)
    std::unique_ptr<ec::cLog> log_;
};

// Splits one token off a host text at *pos: commas end a token; CR and LF are
// skipped everywhere; blanks and tabs before the token are skipped and trailing ones
// removed; empty tokens between commas are skipped. Fails for a token of `size` or
// more characters and for an empty token at the end of the text.
bool ReadHostToken(const char* text, size_t* pos, char* out, size_t size);

// Session table: 2048 slots, handles 1..4096 then 0, 1, ...; each call under the
// table lock. Made on first use and never destroyed: a session is freed only by
// DestroySession, so the threads of one left at exit keep a usable table. At exit the
// file logs of the sessions left in it are flushed.
int CreateSession(MdMessageFn fn, void* user);  // -1 when every slot is taken
void DestroySession(int handle);
CUiCls* FindSession(int handle);
int LoginSession(int handle, const char* host, uint16_t port, const char* user,
                 const char* password, int mode);  // -1 unknown handle

}  // namespace md
