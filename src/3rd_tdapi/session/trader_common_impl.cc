#include "3rd_tdapi/session/trader_common_impl.h"

#include <cstring>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/server_text.h"
#include "3rd_tdapi/session/session_envelopes.h"
#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {
namespace {

// The session's own HtppClient part as its link.
class HtppClientLink : public SessionLink {
 public:
  explicit HtppClientLink(HtppClient* client) : c_(client) {}
  int Start(const char* ip, int port, const GatewayLoginInfo* info, bool wait) override {
    return c_->Start(ip, port, info, wait);
  }
  int SendMsg(zor::Htpp& envelope) override { return c_->SendMsg(envelope); }
  void PrepareHead(const zor::Htpp& head, PreparedHead* out) override {
    c_->PrepareHead(head, out);
  }
  int SendPrepared(const PreparedHead& head, int32_t seqno, const char* msg_guid, size_t guid_len,
                   const std::string& data_prefix,
                   const google::protobuf::MessageLite& request) override {
    return c_->SendPrepared(head, seqno, msg_guid, guid_len, data_prefix, request);
  }
  const char* LastErrorMsg() override { return HtppClient::GetLastErrorMsg(); }
  int InitLogger(const char* file, const char* level, const char* version) override {
    return HtppClient::InitLogger(file, level, version);
  }
  bool IsConnected() override { return c_->IsConnected(); }
  bool IsLoginGW() override { return c_->IsLoginGW(); }
  int GetLoginGWError() override { return c_->GetLoginGWError(); }
  std::string GetServerAddr() override { return c_->GetServerAddr(); }
  std::string GetCounterId() override { return c_->GetCounterId(); }
  std::string GetOperway() override { return c_->GetOperway(); }
  std::string GetTerminalSource() override { return c_->GetTerminalSource(); }
  std::string GetPeerIp() override { return c_->GetPeerIp(); }
  int GetPeerPort() override { return c_->GetPeerPort(); }
  std::string GetRole() override { return c_->GetRole(); }
  int GetSysShbondType() override { return c_->GetSysShbondType(); }
  std::string GetClSystemId() override { return c_->GetClSystemId(); }
  std::string GetLocalIp() override { return c_->GetLocalIp(); }
  std::string GetLocalMac() override { return c_->GetLocalMac(); }
  uint64_t ValuesVersion() override { return c_->GetValuesVersion(); }

 private:
  HtppClient* c_;
};

constexpr int kListSize = 10;

// Copies the leading occupied entries of one list; returns how many.
int CopyLeading(const SecurityAccount (&list)[kListSize], SecurityAccount* out) {
  int n = 0;
  while (n < kListSize && list[n].secuid[0] != '\0') {
    out[n] = list[n];
    ++n;
  }
  return n;
}

}  // namespace

TraderCommonImpl::TraderCommonImpl()
    : own_link_(std::make_unique<HtppClientLink>(this)), link_(own_link_.get()) {}

TraderCommonImpl::TraderCommonImpl(std::unique_ptr<SessionLink> link)
    : own_link_(std::move(link)), link_(own_link_.get()) {}

TraderCommonImpl::~TraderCommonImpl() {
  // The network thread calls into the members below: stop and join it first.
  Shutdown();
}

void TraderCommonImpl::OnRecvMsg(const HtppMsg& msg) { HandleEnvelope(msg.GetHtpp()); }

void TraderCommonImpl::HandleEnvelope(const zor::Htpp& htpp) {
  DeliveryGate::Scope delivering(_delivery);
  switch (htpp.msgtype()) {
#define ZOR_SESSION_CASE(Type, Class, Handler) \
  case Type:                                   \
    Handler(htpp);                             \
    break;
    ZOR_SESSION_ENVELOPE_ROWS(ZOR_SESSION_CASE)
#undef ZOR_SESSION_CASE
    default: {
      const auto dispatcher = Dispatcher();
      if (*dispatcher) (*dispatcher)(htpp);
      break;
    }
  }
}

void TraderCommonImpl::OnDisconnect() {
  DeliveryGate::Scope delivering(_delivery);
  const auto cb = Callbacks();
  // The link is gone whether or not anyone listens: the next gateway login
  // must locate the server and log in again.
  _has_server_id = false;
  _is_login = false;
  if (cb->on_disconnect) {
    cb->on_disconnect();
  } else {
    ZLOG_ERROR("_on_disconnect is nullptr");
  }
}

bool TraderCommonImpl::BeginRelease(const char* api_name) {
  // A callback of this object is told by the calling thread's own delivery
  // scopes: the link, which tells its network thread, is cleared by a
  // Release on another thread before it joins that thread, while this
  // object's callback may still run. The network thread is refused as well,
  // for anything it might run outside a delivery: it cannot join itself.
  if (_delivery.EnteredOnThisThread() || OnNetworkThread()) {
    // Deleting here would free the object under its own delivery, or a
    // second time under a Release that waits for this thread.
    RaiseError(kErrInvalidParam,
               "%s::Release must not be called inside a callback of the same object", api_name);
    return false;
  }
  Stop();
  return true;
}

void TraderCommonImpl::GetAccountInfo(AccountInfo* out) {
  std::lock_guard<std::mutex> lock(_mutex);
  const LoginRsp& b = _state.login_rsp;
  CopyText(out->account_id, b.account_id);
  out->account_type = b.account_type;
  CopyText(out->account_pwd, _state.account_pwd_ansi.c_str());
  CopyText(out->cust_orgid, b.cust_orgid);
  CopyText(out->cust_branchid, b.cust_branchid);
}

int TraderCommonImpl::GetSecuid(int market, std::string* secuid) {
  ClearLastError();
  bool found = false;
  std::lock_guard<std::mutex> lock(_mutex);
  for (const SecurityAccount& a : _state.login_rsp.accounts) {
    // The last matching entry wins; free slots match nothing.
    if (a.secuid[0] != '\0' && GetMarketCode(RawField(a.market).c_str()) == market) {
      if (secuid != nullptr) *secuid = RawField(a.secuid);
      found = true;
    }
  }
  return found ? 0 : kErrNoData;
}

int TraderCommonImpl::GetSecuids(SecurityAccount* secuids, int* count, bool first_list_only) {
  ClearLastError();
  if (secuids == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, secuids is null");
  if (count == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, count is nullptr");
  const unsigned need = first_list_only ? kListSize : 2 * kListSize;
  std::unique_lock<std::mutex> lock(_mutex);
  if (*count < static_cast<int>(need)) {
    int given = *count;
    *count = static_cast<int>(need);
    lock.unlock();
    return RaiseError(kErrBufferTooSmall, "Invalid param, count:%d < need_size:%u", given, need);
  }
  int n = CopyLeading(_state.login_rsp.accounts, secuids);
  if (!first_list_only) n += CopyLeading(_state.login_rsp.ext_accounts, secuids + n);
  lock.unlock();
  // The application's copies hold the server's texts in ANSI.
  for (int i = 0; i < n; ++i) ShowServerTextInAnsi(&secuids[i]);
  *count = n;
  return 0;
}

int TraderCommonImpl::PassedBackText(KeptKind kind, const char* name, const char* text, size_t n,
                                     std::string* out) const {
  // One pass: a copy of a server text is more than ASCII or holds '?'.
  bool ascii = true;
  bool question = false;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) ascii = false;
    if (c == '?') question = true;
  }
  if (ascii && !question) {
    out->assign(text, n);
    return 0;
  }
  LoginRsp kept;
  WithLoginState([&kept](const LoginState& s) { kept = s.login_rsp; });
  switch (FindKeptOriginal(kept, kind, text, n, out)) {
    case KeptMatch::kOne:
      return 0;
    case KeptMatch::kSeveral:
      return RaiseError(kErrInvalidParam,
                        "Invalid param, %s is the copy of several %s that differ, cannot tell which one",
                        name, kind == KeptKind::kSecuid ? "shareholder accounts" : "customer ids");
    case KeptMatch::kNone:
      break;
  }
  if (ascii) {
    out->assign(text, n);
  } else {
    ConvertAnsiToUtf8(text, n, out);
  }
  return 0;
}

int TraderCommonImpl::GetLocalAddr(LocalAddr* local_addr) {
  ClearLastError();
  if (local_addr == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, localAddr is nullptr");
  CopyText(local_addr->ip, link_->GetPeerIp().c_str());
  local_addr->port = link_->GetPeerPort();
  return 0;
}

// ---- session validators ----

int CheckSession(TraderCommonImpl* session, int32_t request_id) {
  SessionLink& link = session->link();
  if (!link.IsConnected())
    return RaiseError(kErrNotConnected, "TraderApi not connected, server:%s", link.GetServerAddr().c_str());
  if (!link.IsLoginGW()) {
    // Written even when the code is still 0 (the gateway has not answered
    // yet): the send then fails with 14010.
    int code = link.GetLoginGWError();
    RaiseError(code, "TraderApi not login gw, last errcode:%d", code);
    if (code != 0) return code;
  }
  if (request_id == 0) return RaiseError(kErrInvalidParam, "Invalid param, request_id:%d", request_id);
  return 0;
}

int CheckRequest(TraderCommonImpl* session, const void* req, int32_t request_id) {
  if (int rc = CheckSession(session, request_id)) return rc;
  if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
  return 0;
}

int CheckCancelItem(TraderCommonImpl* session, CancelReq* item, int32_t index, bool* attach) {
  return CheckCancelItemFor(session->trade_system_type(), item, index, attach);
}

}  // namespace ZOR
