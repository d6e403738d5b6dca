#include "marketdata/net/session.h"

#include <time.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "ec/md/log.h"
#include "marketdata/feed/mcb_worker_set.h"
#include "marketdata/net/credentials.h"
#include "marketdata/net/net_timing.h"
#include "marketdata/net/result_codes.h"
#include "platform/program_path.h"
#include "platform/timed_tcp.h"

namespace md {

using ZAV::LoadU16;
using ZAV::LoadU32;
using ZAV::StoreU16;
using ZAV::StoreU32;

namespace {

constexpr uint32_t kLoginVersion = 0x02010000;
constexpr int kRingLnk = 1024;
constexpr int kRingOther = 16;
constexpr size_t kAddressMax = 23;  // characters of the server address
constexpr size_t kIniPathMax = 255;
constexpr int kRecvBufferBytes = 64 * 1024 * 1024;
constexpr size_t kSubReplyEntry = 28;

McbWorkerSetFactory g_worker_factory = &MakeFeedWorkerSet;

static_assert(kModeFPGAMCB == mcb::kModeFpgaMcb && kModeTACMCB == mcb::kModeTacMcb &&
                  kModeMDGWMCB == mcb::kModeMdgwMcb,
              "the session and the feed library number the connect modes alike");

bool IsMulticastMode(int mode) { return mode >= kModeSRCMCB && mode <= kModeMDGWMCB; }

void CopyText(uint8_t* field, size_t width, const char* text) {
    if (!text) return;
    size_t n = strnlen(text, width - 1);
    std::memcpy(field, text, n);
}

}  // namespace

void SetMcbWorkerSetFactory(McbWorkerSetFactory factory) { g_worker_factory = factory; }
McbWorkerSetFactory GetMcbWorkerSetFactory() { return g_worker_factory; }

// ---- host text -----------------------------------------------------------------------

bool ReadHostToken(const char* text, size_t* pos, char* out, size_t size) {
    size_t i = *pos;
    for (;;) {
        size_t n = 0;
        bool started = false;
        size_t kept = 0;  // length without trailing blanks
        while (text[i] && text[i] != ',') {
            char c = text[i++];
            if (c == '\r' || c == '\n') continue;
            if (!started && (c == ' ' || c == '\t')) continue;
            started = true;
            if (n + 1 >= size) return false;  // reached the size limit
            out[n++] = c;
            if (c != ' ' && c != '\t') kept = n;
        }
        out[kept] = '\0';
        if (kept > 0) {
            if (text[i] == ',') ++i;
            *pos = i;
            return true;
        }
        if (!text[i]) return false;  // empty token at the end
        ++i;                         // empty token between commas: skipped
    }
}

// ---- CUiCls --------------------------------------------------------------------------

CUiCls::CUiCls(MdMessageFn fn, void* user) : fn_(fn), user_(user) {
    std::memset(login_req_, 0, sizeof login_req_);
    std::memset(sub_msg_, 0, sizeof sub_msg_);
    std::memset(login_block_, 0, sizeof login_block_);
    std::memset(&filter_, 0, sizeof filter_);
}

CUiCls::~CUiCls() {
    // Threads first: the handlers they run belong to this class.
    StopThreads();
    StopMcbWorkersAndLog();
    CloseSocket();
}

void CUiCls::Log(int level, const char* fmt, ...) {
    std::lock_guard<std::mutex> g(log_mu_);
    if (!log_) return;
    va_list ap;
    va_start(ap, fmt);
    log_->VPrint(level, fmt, ap);
    va_end(ap);
}

void CUiCls::BuildRequest(const char* user, const char* password, int mode) {
    std::lock_guard<std::mutex> g(req_mu_);
    std::memset(login_req_, 0, sizeof login_req_);
    StoreU16(login_req_, kMsgLogin);
    StoreU16(login_req_ + 2, kLoginRequestSize);
    StoreU32(login_req_ + 4, kLoginVersion);
    StoreU32(login_req_ + 8, static_cast<uint32_t>(IsMulticastMode(mode) ? 3 : mode));
    CopyText(login_req_ + 12, 16, user);
    std::string program = platform::BaseNameWithoutExtension(platform::ExecutablePath());
    CopyText(login_req_ + 80, 32, program.c_str());
    if (password) ZAV::Md5Digest(password, std::strlen(password), login_req_ + 28);
    ZAV::AdapterAddress adapters[ZAV::kMaxAdapters];
    if (ZAV::ReadAdapterAddresses(adapters) > 0)
        std::memcpy(login_req_ + 60, adapters[0].permanent, 6);
}

// Multicast modes: "address,ini-path". Reads the INI file and (re)opens the file log.
int CUiCls::PrepareMulticast(const char* host, char* address, size_t address_size) {
    size_t pos = 0;
    char ini[kIniPathMax + 1];
    if (!ReadHostToken(host, &pos, address, address_size) ||
        !ReadHostToken(host, &pos, ini, sizeof ini)) {
        return kRcIniFile;
    }
    if (!cfg_.Load(ini)) return kRcIniFile;
    std::lock_guard<std::mutex> g(log_mu_);
    if (cfg_.LogPath()[0]) {
        if (log_) {
            log_->Flush();
        } else {
            log_.reset(new ec::cLog());
        }
        if (!log_->Open(cfg_.LogPath())) log_.reset();
    }
    if (log_) {
        log_->SetLevel(cfg_.LogLevel());
        log_->Print(30, "load %s success.", ini);
    }
    return kRcOk;
}

int CUiCls::Login(const char* host, uint16_t port, const char* user, const char* password,
                  int mode) {
    if (!host || !*host || port == 0) return ZAV::kRcErrArgs;
    std::lock_guard<std::mutex> g(login_lock_);
    // Under the login lock, so no other login starts a connect in between. Resizing
    // (emptying) the ring now would drop the records received and the connection's
    // own events.
    if (IsConnected() || ConnectUnderWay()) {
        Log(30, "login left as it is: the connection is up or being made.");
        return kRcLoginUnderWay;
    }
    ResizeRing(mode == kModeLNK ? kRingLnk : kRingOther);
    BuildRequest(user, password, mode);
    mode_ = mode;
    char address[kAddressMax + 1];
    if (IsMulticastMode(mode)) {
        int rc = PrepareMulticast(host, address, sizeof address);
        if (rc != kRcOk) return rc;
    } else {
        size_t n = strnlen(host, kAddressMax);
        std::memcpy(address, host, n);
        address[n] = '\0';
    }
    return Connect(address, port, ZAV::Timing().connect_timeout_s.load(), true);
}

void CUiCls::StopMcbWorkersAndLog() {
    if (workers_) workers_->StopAll();
    std::lock_guard<std::mutex> g(log_mu_);
    if (log_) {
        log_->Print(30, "disconnect!");
        log_->Flush();
        log_.reset();
    }
}

void CUiCls::FlushLog() {
    std::lock_guard<std::mutex> g(log_mu_);
    if (log_) log_->Flush();
}

void CUiCls::Disconnect() {
    // The event thread is stopped before the login lock is taken: its handlers take
    // that lock themselves (a re-login or re-subscription from a connection event).
    StopThreads();
    StopMcbWorkersAndLog();
    std::lock_guard<std::mutex> g(login_lock_);
    CloseSocket();
}

int CUiCls::SendEntry(uint16_t type, const char* key, bool subscribe, bool all_codes) {
    std::lock_guard<std::mutex> g(login_lock_);
    StoreU16(sub_msg_, type);
    StoreU16(sub_msg_ + 2, 8);
    StoreU32(sub_msg_ + 4, 0);
    uint8_t* e = sub_msg_ + 8;
    std::memset(e, 0, kSubEntrySize);
    if (key) std::memcpy(e, key, strnlen(key, 23));
    if (subscribe) {
        StoreU32(e + 24, 0xFFFFFFFFu);
        e[28] = all_codes ? 1 : 0;
    }
    StoreU32(sub_msg_ + 4, 1);
    StoreU16(sub_msg_ + 2, static_cast<uint16_t>(8 + kSubEntrySize));
    return SendMessage(sub_msg_, 8 + kSubEntrySize);
}

int CUiCls::SendSubscribe(const char* key, bool all_codes) {
    return SendEntry(kMsgSubscribe, key, true, all_codes);
}

int CUiCls::SendUnsubscribe(const char* key) {
    return SendEntry(kMsgUnsubscribe, key, false, false);
}

size_t CUiCls::McbWorkerCount() {
    std::lock_guard<std::mutex> g(login_lock_);
    return workers_ ? workers_->WorkerCount() : 0;
}

mcb::t_mcbfilter CUiCls::FilterTable() {
    std::lock_guard<std::mutex> g(login_lock_);
    return filter_;
}

// ---- handlers of the client ------------------------------------------------------

void CUiCls::SetSocketOptions(int sock) {
    if (!platform::SetRecvBufferSize(sock, kRecvBufferBytes)) Log(10, "set SO_RCVBUF 64M failed!");
    platform::SetTcpKeepAlive(sock, 30000, 1000);
}

void CUiCls::OnTick() {
    std::lock_guard<std::mutex> g(log_mu_);
    if (log_) log_->Tick(static_cast<int64_t>(::time(nullptr)));
}

int CUiCls::BuildLoginRequest(const uint8_t** payload) {
    std::lock_guard<std::mutex> g(req_mu_);
    std::memcpy(req_copy_, login_req_, sizeof req_copy_);
    *payload = req_copy_;
    return static_cast<int>(kLoginRequestSize);
}

int CUiCls::OnLoginReply(const uint8_t* payload, size_t length) {
    if (length < 8) return ZAV::kRcTcpMsgErr;  // no room for the code
    uint16_t type = LoadU16(payload);
    int32_t code = static_cast<int32_t>(LoadU32(payload + 4));
    int result;
    if (type == kMsgLoginReply || type == 2) {
        result = code;
    } else if (type == kMsgLoginReplyMcb || type == kMsgLoginReplyBlock) {
        if (code == 0) {
            // A short answer is kept only as far as it goes; the rest of the block is 0.
            size_t n = length < kLoginBlockSize ? length : kLoginBlockSize;
            std::memset(login_block_, 0, sizeof login_block_);
            std::memcpy(login_block_, payload, n);
            if (type == kMsgLoginReplyMcb && workers_) {
                workers_->SetChannelFilter(LoadU32(login_block_ + 816),
                                           LoadU32(login_block_ + 820));
            }
        }
        result = code;
    } else {
        result = kRcVersion;
    }
    if (result > 11) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(ZAV::Timing().refused_login_delay_ms.load()));
    }
    return result;
}

void CUiCls::StartMcbWorkers() {
    std::lock_guard<std::mutex> g(login_lock_);  // the INI items are reloaded by Login
    uint32_t count = LoadU32(login_block_ + 44);
    if (count > mcb::kFilterEntries) count = mcb::kFilterEntries;
    filter_.count = count;
    std::memcpy(filter_.ent, login_block_ + 48, sizeof filter_.ent);
    if (!workers_) {
        if (!g_worker_factory) {
            Log(10, "no multicast worker set available, feeds not started.");
            return;
        }
        workers_.reset(g_worker_factory(fn_, user_));
        if (!workers_) return;
    }
    workers_->SetFilter(filter_);
    if (workers_->WorkerCount() > 0) return;  // started by an earlier 10036 already
    ec::cLog* log;
    {
        std::lock_guard<std::mutex> lg(log_mu_);
        log = log_.get();
    }
    for (size_t i = 0; i < cfg_.ItemCount(); ++i) {
        const ec::t_mcbitem& it = cfg_.Item(i);
        bool added = mcb::AddItemWorker(*workers_, mode_.load(), it, log);
        if (!added) Log(10, "multicast worker refused for %.23s:%u.", it.mip, it.mport);
    }
}

void CUiCls::OnMessage(uint8_t* payload, size_t length) {
    if (length < 4) return;
    uint16_t type = LoadU16(payload);
    uint16_t declared = LoadU16(payload + 2);
    // The callback sees only the message, so its own length must hold within what
    // arrived; batches and replies need their 8-byte head.
    bool sane = declared >= 8 && declared <= length;
    switch (type) {
        case kMsgSubscribeReply:
            if (!sane || (declared - 8) / kSubReplyEntry < LoadU32(payload + 4)) {
                Log(10, "malformed subscription reply dropped (length %u).", declared);
                return;
            }
            fn_(payload, user_);
            return;
        case kMsgBatch:
        case kMsgBatch34:
            PassBatch(payload, length);
            return;
        case kMsgBatchMcb:
            if (PassBatch(payload, length) && IsMulticastMode(mode_.load())) StartMcbWorkers();
            return;
        default:
            return;
    }
}

bool CUiCls::PassBatch(uint8_t* payload, size_t length) {
    uint16_t type = LoadU16(payload);
    uint16_t declared = LoadU16(payload + 2);
    // The callback sees only the message, so its own length must hold within what
    // arrived, its 8-byte head included.
    if (declared < 8 || declared > length) {
        Log(10, "malformed batch %u dropped (length %u of %zu).", type, declared, length);
        return false;
    }
    // A 10036 without records only starts the multicast workers.
    if (type == kMsgBatchMcb && LoadU32(payload + 4) == 0) return true;
    StoreU16(payload, kMsgBatch);
    fn_(payload, user_);
    return true;
}

bool CUiCls::DirectDelivery() const {
    return direct_batches_.load(std::memory_order_relaxed) && !IsMulticastMode(mode_.load());
}

bool CUiCls::OnReceivedMessage(uint8_t* payload, size_t length) {
    if (length < 4) return false;
    // Every batch type: they keep their order in the stream. DirectDelivery() leaves
    // out the multicast modes, where a 10036 starts the workers.
    uint16_t type = LoadU16(payload);
    if (type != kMsgBatch && type != kMsgBatch34 && type != kMsgBatchMcb) return false;
    PassBatch(payload, length);
    return true;
}

void CUiCls::PassEvent(int code, const char* text) { PassMessage(kMsgConnEvent, code, text); }

void CUiCls::PassLogText(int level, const char* text) { PassMessage(kMsgLogText, level, text); }

void CUiCls::PassMessage(uint16_t type, int code, const char* text) {
    uint8_t ev[kConnEventSize];
    std::memset(ev, 0, sizeof ev);
    StoreU16(ev, type);
    StoreU16(ev + 2, kConnEventSize);
    StoreU32(ev + 4, static_cast<uint32_t>(code));
    CopyText(ev + 8, 120, text);
    fn_(ev, user_);
}

void CUiCls::OnDisconnected(const ZAV::RingEntry&) {
    StopMcbWorkersAndLog();
    PassEvent(5, "IXOE_DISCONNECT");
}

void CUiCls::OnErrorText(const ZAV::RingEntry&) { PassEvent(7, "IXOE_CONSVRFAIL"); }

void CUiCls::OnConnected(int) { PassEvent(15, "IXOE_OK"); }

void CUiCls::OnConnectFailed(int code) {
    const char* name = ResultCodeName(code);
    PassEvent(16, name ? name : "NULL");
}

// Receive or event thread. Outside the multicast modes there is no file log: the line
// goes to the application's log as well, so no frame is dropped unseen.
void CUiCls::OnFrameError(const char* what) {
    Log(10, "%s", what);
    PassLogText(10, what);
}

// ---- session table ---------------------------------------------------------------

namespace {

constexpr int kSlots = 2048;
constexpr int kMaxHandle = 4096;

struct SessionTable {
    std::mutex lock;
    int handles[kSlots];
    CUiCls* sessions[kSlots];
    int last = 0;

    SessionTable() {
        for (int i = 0; i < kSlots; ++i) {
            handles[i] = -1;
            sessions[i] = nullptr;
        }
    }
    bool InUse(int h) const {
        for (int i = 0; i < kSlots; ++i) {
            if (handles[i] == h) return true;
        }
        return false;
    }
    int Slot(int h) const {
        if (h < 0) return -1;
        for (int i = 0; i < kSlots; ++i) {
            if (handles[i] == h) return i;
        }
        return -1;
    }
};

SessionTable& Table() {
    // Never destroyed, nor are the sessions left in it: an application that exits
    // without Release leaves an object's re-login thread and its sessions' threads
    // running through static destruction, and they still look sessions up and log in.
    static SessionTable* const table = new SessionTable;
    return *table;
}

// At exit (or unload) the file logs of the sessions left in the table write what they
// hold, which the sessions' own end would have written. Nothing is destroyed: the
// threads of objects never released may go on using every session.
struct ExitLogFlush {
    ~ExitLogFlush() {
        SessionTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);  // a session in the table stays alive
        for (int i = 0; i < kSlots; ++i) {
            if (t.sessions[i]) t.sessions[i]->FlushLog();
        }
    }
};
ExitLogFlush g_exit_log_flush;

}  // namespace

int CreateSession(MdMessageFn fn, void* user) {
    SessionTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i) {
        if (t.handles[i] == -1) slot = i;
    }
    if (slot < 0) return -1;
    int h = t.last;
    do {
        h = h >= kMaxHandle ? 0 : h + 1;
    } while (t.InUse(h));
    t.sessions[slot] = new CUiCls(fn, user);
    t.handles[slot] = h;
    t.last = h;
    return h;
}

void DestroySession(int handle) {
    CUiCls* victim = nullptr;
    {
        SessionTable& t = Table();
        std::lock_guard<std::mutex> g(t.lock);
        int slot = t.Slot(handle);
        if (slot < 0) return;
        victim = t.sessions[slot];
        t.sessions[slot] = nullptr;
        t.handles[slot] = -1;
    }
    delete victim;  // joins the session's threads: outside the table lock
}

CUiCls* FindSession(int handle) {
    SessionTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    int slot = t.Slot(handle);
    return slot < 0 ? nullptr : t.sessions[slot];
}

int LoginSession(int handle, const char* host, uint16_t port, const char* user,
                 const char* password, int mode) {
    SessionTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    int slot = t.Slot(handle);
    return slot < 0 ? -1 : t.sessions[slot]->Login(host, port, user, password, mode);
}

}  // namespace md
