/*
 * HtppClient fronts a single HtppClientImpl: it owns it under _mutex and publishes a raw pointer
 * in _impl_ptr so senders and accessors can reach it without the lock. Start checks its arguments,
 * creates the process-wide logger and block pool, builds the transport once, starts it and, if
 * asked, waits for the gateway login. Each send fills the envelope's fixed fields from a
 * per-thread copy of the transport's values, encodes it into a pooled frame and queues that frame
 * for the network thread. PrepareHead and SendPrepared let a caller encode the fixed part once and
 * reuse it while the values version is unchanged. After Shutdown, Start is refused for good.
 */
#include "3rd_tdapi/transport/htpp_client.h"

#include <sys/stat.h>

#include <new>
#include <string_view>

#include "3rd_tdapi/transport/link_timing.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/process_state.h"
#include "3rd_tdapi/transport/seqno.h"
#include "ec/crash_dump.h"
#include "ec/log.h"
#include "ec/memory.h"
#include "platform/exe_dir.h"

namespace ZOR {
namespace {

// Used by CompleteFixedFields only when the sender left destid empty.
constexpr const char* kDefaultDestId = "axqfs5qh";
// Passed unchanged to the shared prtlog constructor.
constexpr int kPrtlogLevel = 20;

// The console logger and the block pool every transport shares; created by
// the first start that needs them. Null and `error` set on failure.
bool SharedTransportObjects(ec::prtlog** log, ec::memory** pool, const char** error) {
  // The lock serializes creation across every client, so each shared object is made once per
  // process and kept in ProcessState for later starts.
  ProcessState& ps = Process();
  std::lock_guard<std::mutex> lock(ps.pools_mutex);
  try {
    if (!ps.prtlog) ps.prtlog = std::make_shared<ec::prtlog>(kPrtlogLevel);
  } catch (const std::bad_alloc&) {
    *error = "new ec::prtlog fail";
    return false;
  }
  // A separate try per object lets the error name the one that failed; a logger made before a
  // failed pool stays for the next start.
  try {
    if (!ps.mem_pool)
      ps.mem_pool = std::make_shared<ec::memory>(16384, 64, 262144, 16, 524288, 8, &ps.mem_pool_lock);
  } catch (const std::bad_alloc&) {
    *error = "new ec::memory fail";
    return false;
  }
  *log = ps.prtlog.get();
  *pool = ps.mem_pool.get();
  return true;
}

// True only for a regular file, so a missing path or a directory makes Start pass no certificate.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// With nothrow a failed allocation leaves _mutex null: Start then returns kHtppNoMemory and
// Shutdown has nothing to do.
HtppClient::HtppClient() : _mutex(new (std::nothrow) std::mutex()) {}

// The transport is stopped before the logger name is released.
HtppClient::~HtppClient() {
  Shutdown();
  ReleaseHtppLoggerName();
}

bool HtppClient::Shutdown() {
  // Stopping the transport joins the network thread, which cannot wait for itself.
  if (OnNetworkThread()) {
    ZLOG_ERROR("HtppClient cannot be shut down from its own network thread (inside a callback)");
    return false;
  }
  if (!_mutex) return true;
  std::unique_ptr<HtppClientImpl> impl;
  {
    std::lock_guard<std::mutex> lock(*_mutex);
    // Under the lock: later Starts see _shut_down, and clearing the published pointer makes
    // accessors return their defaults and sends return kHtppNotInitialized.
    _shut_down = true;
    impl = std::move(_impl);
    _impl_ptr.store(nullptr, std::memory_order_release);
  }
  // The join runs without the mutex: a callback on the network thread may be
  // inside Start (a login retried from OnLogin), which takes it; it now finds
  // the client shut down and returns.
  if (impl) {
    impl->Stop();
    impl.reset();
  }
  return true;
}

bool HtppClient::OnNetworkThread() const {
  HtppClientImpl* impl = this->impl();
  return impl != nullptr && impl->OnNetworkThread();
}

// Each callback captures this, so the client must outlive the transport; the destructor's Shutdown
// keeps that order.
LinkCallbacks HtppClient::MakeCallbacks() {
  LinkCallbacks cb;
  cb.on_recv_msg = [this](const HtppMsg& m) { OnRecvMsg(m); };
  cb.on_disconnect = [this] { OnDisconnect(); };
  cb.on_reconnected = [this] { OnReconnected(); };
  cb.on_login_gw = [this](int code, const char* text) { OnLoginGW(code, text); };
  cb.on_idle = [this] { OnIdle(); };
  cb.next_idle_ms = [this] { return NextIdleMs(); };
  return cb;
}

// Returns 0 or an error code, with the calling thread's HtppError describing the failure.
int HtppClient::Start(const char* ip, int port, const GatewayLoginInfo* info, bool wait) {
  ClearHtppError();
  if (!_mutex) {
    ZLOG_ERROR("No memory to create _mutex");
    SetHtppError(kHtppNoMemory, "No memory to create _mutex");
    return kHtppNoMemory;
  }
  std::lock_guard<std::mutex> lock(*_mutex);
  if (_shut_down) {
    ZLOG_ERROR("HtppClient is shut down, no new start");
    SetHtppError(kHtppInitFailed, "HtppClient is shut down, no new start");
    return kHtppInitFailed;
  }
  ec::InstallCrashDumpFilter();
  int rc = InitLogger(nullptr, nullptr, nullptr);
  if (rc != 0) return rc;
  const char* error = nullptr;
  // Set once: senders read _pool without the mutex once a transport exists.
  if (!_pool) _pool = MsgPool(&error);
  if (!_pool) {
    ZLOG_ERROR("{}", error);
    SetHtppError(kHtppNoMemory, "%s", error);
    return kHtppNoMemory;
  }
  // A port outside 1..65535 would be cut to another port: refuse it.
  if (ip == nullptr || port <= 0 || port > 65535) {
    ZLOG_ERROR("Invalid ip:{}, port:{}", static_cast<const void*>(ip), port);
    SetHtppError(kHtppInvalidParam, "Invalid ip:%p, port:%d", static_cast<const void*>(ip), port);
    return kHtppInvalidParam;
  }
  if (*ip == '\0') {
    ZLOG_ERROR("empty ip:{}", ip);
    SetHtppError(kHtppInvalidParam, "empty ip:%s", ip);
    return kHtppInvalidParam;
  }
  ec::prtlog* log = nullptr;
  ec::memory* mem = nullptr;
  if (!SharedTransportObjects(&log, &mem, &error)) {
    ZLOG_ERROR("{}", error);
    SetHtppError(kHtppNoMemory, "%s", error);
    return kHtppNoMemory;
  }
  // Only the first Start builds the transport; later ones reuse it, updating login info and
  // starting it again.
  if (!_impl) {
    try {
      _impl.reset(new HtppClientImpl(log, mem, MakeCallbacks()));
    } catch (const std::exception&) {
      ZLOG_ERROR("new HtppClientImpl fail");
      SetHtppError(kHtppNoMemory, "new HtppClientImpl fail");
      return kHtppNoMemory;
    }
    // Published only after construction, with release, so a thread loading the pointer sees a
    // complete object.
    _impl_ptr.store(_impl.get(), std::memory_order_release);
  }
  if (info != nullptr) _impl->SetLoginInfo(*info);
  // The certificate is looked for beside the executable; when absent Start passes null.
  const std::string cert = platform::ExeDir() + "vur_gw.cer";
  const bool has_cert = FileExists(cert);
  HtppClientImpl::StartResult started =
      _impl->Start(ip, static_cast<uint16_t>(port), has_cert ? cert.c_str() : nullptr);
  // The transport refuses because the connection budget in Reconnect().max_connect is used up.
  if (started == HtppClientImpl::kStartNoAttemptsLeft) {
    const int max_connect = Reconnect().max_connect.load();
    ZLOG_ERROR("No connection attempts left, ip:{}, port:{}, max_connect:{}", ip, port, max_connect);
    SetHtppError(kHtppInitFailed, "No connection attempts left, ip:%s, port:%d, max_connect:%d", ip,
                 port, max_connect);
    return kHtppInitFailed;
  }
  if (started != HtppClientImpl::kStartOk) {
    ZLOG_ERROR("HtppClientImpl start fail, ip:{}, port:{}", ip, port);
    SetHtppError(kHtppInitFailed, "HtppClientImpl start fail, ip:%s, port:%d", ip, port);
    return kHtppInitFailed;
  }
  // Without wait, 0 means only that the transport started; the login outcome arrives later through
  // OnLoginGW.
  if (!wait) return 0;

  const int timeout = GetLinkTiming().login_wait_ms.load();
  // The event is set on refusal as well as success, so after the wait IsLoginGW decides which one
  // it was.
  if (_impl->IsLoginGW() || (_impl->WaitLoginGW(timeout) && _impl->IsLoginGW())) {
    ZLOG_INFO("LoginGW success, session_id:{}", _impl->GetSessionId());
    return 0;
  }
  // The error is read before the short wait below, which tells a refusal from a timeout; every
  // branch returns kHtppLoginGWFailed.
  const int err = _impl->GetLoginGWError();
  if (_impl->WaitLoginGW(1)) {  // the event is set: refused
    ZLOG_ERROR("LoginGW failed:{}, msg:{}", err, HtppErrorText(err));
    SetHtppError(kHtppLoginGWFailed, "Login failed:%d, msg:%s", err, HtppErrorText(err));
  } else if (err != 0) {
    ZLOG_ERROR("LoginGW timedout, timeout:{}ms, error:{}, msg:{}", timeout, err, HtppErrorText(err));
    SetHtppError(kHtppLoginGWFailed, "LoginGW timedout, timeout:%dms, error:%d, msg:%s", timeout, err,
                 HtppErrorText(err));
  } else {
    ZLOG_ERROR("LoginGW timedout, timeout:{}ms", timeout);
    SetHtppError(kHtppLoginGWFailed, "LoginGW timedout, timeout:%dms", timeout);
  }
  return kHtppLoginGWFailed;
}

namespace {

// The calling thread's copy of the transport's send values, fetched again
// when the transport's version moves. Versions are unique to one state of
// one transport object, so one copy per thread serves every client.
const SendValues& CurrentSendValues(HtppClientImpl* impl) {
  // One thread_local copy serves every client: a thread that alternates between two clients copies
  // again whenever the versions differ.
  thread_local SendValues v;
  if (impl->ValuesVersion() != v.version) impl->CopySendValues(&v);
  return v;
}

// Why a send cannot go out now (0: it can), with the calling thread's
// HtppError set.
int SendRefusal(HtppClientImpl* impl) {
  // Checked in this order, so a missing transport wins over no connection, which wins over no
  // login.
  const int code = impl == nullptr         ? kHtppNotInitialized
                   : !impl->IsConnected()  ? kHtppNotConnected
                   : !impl->IsLoginGW()    ? kHtppLoginGWFailed
                                           : 0;
  if (code != 0) SetHtppErrorCode(code);
  return code;
}

// What SendMsg writes into every envelope apart from its seqno and GUID.
void CompleteFixedFields(const SendValues& values, zor::Htpp& env) {
  env.set_ver(100);
  env.set_cid(values.session_id);
  if (env.destid().empty()) env.set_destid(kDefaultDestId);
  zor::RouteParam* route = env.mutable_route();
  // Route fields the sender set are kept; zero or empty ones are filled, the numeric ones only
  // from positive values. The client system id and role are always overwritten.
  if (route->input_system_type() == 0 && values.input_system_type > 0)
    route->set_input_system_type(values.input_system_type);
  if (route->trade_system_type() == 0 && values.trade_system_type > 0)
    route->set_trade_system_type(values.trade_system_type);
  if (route->terminal_source().empty()) route->set_terminal_source(values.terminal_source);
  route->set_cl_system_id(values.client_system_id);
  route->set_cl_system_role(values.role);
}

int ReportPackFailure(int rc, int32_t msgtype, int32_t seqno, const std::string& cid,
                      const std::string& msg_guid) {
  ZLOG_ERROR("HtppPack::encode failed, ret:{}, msgtype:{}, seqno:{}, cid:{}, msg_guid:{}", rc,
             msgtype, seqno, cid, msg_guid);
  SetHtppError(kHtppPackFailed, "HtppPack::encode failed, ret:%d, msgtype:%d, seqno:%u, cid:%s, msg_guid:%s",
               rc, msgtype, static_cast<unsigned>(seqno), cid.c_str(), msg_guid.c_str());
  return kHtppPackFailed;
}

}  // namespace

int HtppClient::SendMsg(zor::Htpp& env) {
  OwnProtobufWork own;  // the caller's thread, serializing for the library
  ClearHtppError();
  HtppClientImpl* impl = this->impl();
  if (int code = SendRefusal(impl)) return code;
  Msg* msg = TakeFrame(_pool);
  if (msg == nullptr) {
    SetHtppError(kHtppNoMemory, "New Msg object failed");
    return kHtppNoMemory;
  }
  const SendValues& values = CurrentSendValues(impl);
  // A zero seqno or empty GUID means one is assigned; env is changed in place, so the caller sees
  // the values that went out.
  if (env.seqno() == 0) env.set_seqno(SeqnoGenerator());
  if (env.msg_guid().empty()) env.set_msg_guid(NewHtppGuid());
  CompleteFixedFields(values, env);
  // The frame carries the cid, GUID, seqno, type and user key alongside its bytes.
  msg->cid.assign(values.session_id);
  msg->msg_guid = env.msg_guid();
  msg->seqno = env.seqno();
  msg->msgtype = env.msgtype();
  msg->user_key = env.route().user_key();

  int rc = HtppPack::encode(env, msg->frame);
  if (rc != 0) {
    // The unsent frame goes to KeepFrame instead of the queue.
    KeepFrame(msg);
    return ReportPackFailure(rc, env.msgtype(), env.seqno(), env.cid(), env.msg_guid());
  }
  // The frame is its own send task: queuing it allocates nothing and cannot
  // fail, and the network thread gives it back to the pool.
  impl->SendMsg(msg);
  // The success line is written only when CriticalMsgLog is on.
  if (CriticalMsgLog()) {
    ZLOG_INFO("SendMsg succ, msgtype:{}, seqno:{}, cid:{}, msg_guid:{}, user_key:{}", env.msgtype(),
              env.seqno(), env.cid(), env.msg_guid(), env.route().user_key());
  }
  return 0;
}

// out->version stays 0 when there is no transport or preparing fails, which sends SendPrepared
// down the full-envelope path.
void HtppClient::PrepareHead(const zor::Htpp& head, PreparedHead* out) {
  OwnProtobufWork own;  // the caller's thread, serializing for the library
  out->source = head;
  out->version = 0;
  HtppClientImpl* impl = this->impl();
  if (impl == nullptr) return;
  const SendValues& values = CurrentSendValues(impl);
  // Only a copy is completed: out->source keeps the sender's head, from which SendPrepared takes
  // the type and user key and which assemble rebuilds from.
  zor::Htpp completed(head);
  CompleteFixedFields(values, completed);
  if (!HtppPack::prepare(completed, out)) return;
  out->cid = completed.cid();
  out->version = values.version;
}

int HtppClient::SendPrepared(const PreparedHead& head, int32_t seqno, const char* msg_guid,
                             size_t guid_len, const std::string& data_prefix,
                             const google::protobuf::MessageLite& request) {
  OwnProtobufWork own;  // the caller's thread, serializing for the library
  HtppClientImpl* impl = this->impl();
  // With no transport the version is 0, so the head is rebuilt and SendMsg reports the refusal.
  const uint64_t version = impl != nullptr ? CurrentSendValues(impl).version : 0;
  if (head.version == 0 || head.version != version) {
    // Prepared with values the link no longer has: the whole envelope.
    zor::Htpp env;
    // An assembly failure is reported with return code -2.
    if (!HtppPack::assemble(head, seqno, msg_guid, guid_len, data_prefix, request, &env)) {
      ClearHtppError();
      return ReportPackFailure(-2, env.msgtype(), seqno, env.cid(), env.msg_guid());
    }
    return SendMsg(env);
  }
  ClearHtppError();
  if (int code = SendRefusal(impl)) return code;
  Msg* msg = TakeFrame(_pool);
  if (msg == nullptr) {
    SetHtppError(kHtppNoMemory, "New Msg object failed");
    return kHtppNoMemory;
  }
  // Same rules as SendMsg: seqno 0 gets a new number and guid_len 0 a new GUID.
  if (seqno == 0) seqno = SeqnoGenerator();
  msg->cid.assign(head.cid);
  if (guid_len != 0)
    msg->msg_guid.assign(msg_guid, guid_len);
  else
    msg->msg_guid = NewHtppGuid();
  msg->seqno = seqno;
  // Completion leaves the type and the route's user key as the sender set them.
  const std::string& user_key = head.source.route().user_key();
  msg->msgtype = head.source.msgtype();
  msg->user_key.assign(user_key);
  // Only the per-message parts are encoded after the prepared head bytes: seqno, GUID, data_prefix
  // and the request.
  int rc = HtppPack::encodePrepared(head, seqno, msg->msg_guid.data(), msg->msg_guid.size(),
                                    data_prefix, request, msg->frame);
  if (rc != 0) {
    KeepFrame(msg);
    return ReportPackFailure(rc, msg->msgtype, seqno, head.cid, msg->msg_guid);
  }
  // The frame is the link's once handed over (another thread may reuse it
  // at once): the log line takes its values before.
  const bool log_line = CriticalMsgLog();
  const int32_t msgtype = msg->msgtype;
  // At most 64 GUID characters are copied, so a longer GUID is cut in the log line only; user_key
  // refers to head, not to the frame, and stays readable after the hand-over.
  char guid[64];
  const size_t guid_n = log_line ? msg->msg_guid.copy(guid, sizeof(guid)) : 0;
  impl->SendMsg(msg);
  if (log_line) {
    ZLOG_INFO("SendMsg succ, msgtype:{}, seqno:{}, cid:{}, msg_guid:{}, user_key:{}", msgtype,
              seqno, head.cid, std::string_view(guid, guid_n), user_key);
  }
  return 0;
}

// Unlike Shutdown, the transport object stays and no lock is taken, so a later Start can run
// again.
void HtppClient::Stop() {
  if (HtppClientImpl* impl = this->impl()) impl->Stop();
}

int HtppClient::InitLogger(const char* file, const char* level, const char* version) {
  return InitHtppLogger(file, level, version);
}

// The message set by the most recent failing call on this thread.
const char* HtppClient::GetLastErrorMsg() { return GetHtppError()->msg; }

// Each accessor returns its default `none` while no transport is published.
#define ZOR_IMPL_ACCESSOR(type, name, expr, none) \
  type HtppClient::name() const {                 \
    HtppClientImpl* impl = this->impl();          \
    return impl == nullptr ? none : impl->expr;   \
  }
ZOR_IMPL_ACCESSOR(bool, IsConnected, IsConnected(), false)
ZOR_IMPL_ACCESSOR(bool, IsLoginGW, IsLoginGW(), false)
ZOR_IMPL_ACCESSOR(int, GetLoginGWError, GetLoginGWError(), 0)
ZOR_IMPL_ACCESSOR(std::string, GetServerAddr, GetServerAddr(), std::string())
ZOR_IMPL_ACCESSOR(std::string, GetCounterId, GetCounterId(), std::string())
ZOR_IMPL_ACCESSOR(std::string, GetOperway, GetOperway(), std::string())
ZOR_IMPL_ACCESSOR(std::string, GetTerminalSource, GetTerminalSource(), std::string())
ZOR_IMPL_ACCESSOR(std::string, GetPeerIp, GetPeerIp(), std::string())
ZOR_IMPL_ACCESSOR(int, GetPeerPort, GetPeerPort(), 0)
ZOR_IMPL_ACCESSOR(std::string, GetRole, GetRole(), std::string())
ZOR_IMPL_ACCESSOR(int, GetSysShbondType, GetSysShbondType(), 0)
ZOR_IMPL_ACCESSOR(std::string, GetSessionId, GetSessionId(), std::string())
#undef ZOR_IMPL_ACCESSOR

std::string HtppClient::GetClSystemId() const {
  HtppClientImpl* impl = this->impl();
  if (impl == nullptr) return std::string();
  // client_system_id is a fixed array that need not end in a NUL, so its length is bounded by
  // strnlen.
  GatewayLoginInfo info = impl->GetLoginInfo();
  return std::string(info.client_system_id, strnlen(info.client_system_id, sizeof(info.client_system_id)));
}

uint64_t HtppClient::GetValuesVersion() const {
  HtppClientImpl* impl = this->impl();
  // The adapter list may still be filled by a later transport while empty.
  if (impl == nullptr || impl->adapters() == nullptr || impl->adapters()->empty()) return 0;
  // A transport without adapters gives 0, the same as no transport.
  return impl->ValuesVersion();
}

std::string HtppClient::GetLocalIp() const {
  HtppClientImpl* impl = this->impl();
  if (impl == nullptr || impl->adapters() == nullptr || impl->adapters()->empty()) return std::string();
  // The first address of the first adapter.
  return *impl->adapters()->front().ips.begin();
}

std::string HtppClient::GetLocalMac() const {
  HtppClientImpl* impl = this->impl();
  if (impl == nullptr || impl->adapters() == nullptr || impl->adapters()->empty()) return std::string();
  // The MAC of the same first adapter whose address GetLocalIp returns.
  return impl->adapters()->front().mac;
}

}  // namespace ZOR
