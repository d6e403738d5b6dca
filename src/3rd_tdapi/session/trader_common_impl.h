// TraderCommonImpl: the trading session that each interface implementation
// (TraderApiImpl, ExtTraderApiImpl, OptionTraderApiImpl) owns once (internal).
//
// It is the gateway link's owner (derives from HtppClient and overrides its
// five callbacks), holds the account identity and the login block that every
// request header and answer struct is filled from, logs in to the back end
// (account-server query, then the business login, with retries and re-login
// after reconnects), and calls the application through 15 bound common
// callbacks plus the interface's dispatcher for every other message type.
//
// Threads: Login, the registrations and the accessors run on application
// threads; the link callbacks, every handler and every bound callback run on
// the link's network thread, never while the session mutex is held. Each
// handler reads the bindings once (Callbacks()), so a registration while
// answers arrive is no data race and a message never sees half a set.
//
// Use by an interface implementation:
//
//   TraderCommonImpl session_;                     // member
//   std::atomic<TraderSpi*> spi_;                  // the interface's own answers
//   void RegisterSpi(TraderSpi* spi) {             // any thread
//     // spi_, spi->OnLogin, ... and this->OnMsg(const zor::Htpp&) in one
//     // step; then the earlier spi is called no more.
//     session_.Register(&spi_, spi, this);
//   }
//   void Release() {
//     if (session_.BeginRelease("TraderApi")) delete this;  // refused in its own callback
//   }
//   int Login(...) { return session_.Login(ip, port, account, terminal); }
//   int SomeQuery(Req* req, int request_id) {
//     ClearLastError();
//     if (int rc = CheckRequest(&session_, req, request_id)) return rc;
//     biz_adapter::SomeRequest msg;  ...fill from req...
//     return SendReq(&session_, msg, kSomeRequestType, request_id);
//   }
//   void OnSomeResponse(const zor::Htpp& htpp) {   // in OnMsg, network thread
//     SomeStruct out{};  ErrorInfo err{};
//     FillAccount(&session_, &out);
//     biz_adapter::SomeResponse rsp;
//     if (ParseRsp(htpp, &rsp, &err) == 0) { ...convert rsp into out... }
//     spi_->OnSomeRsp(&out, &err, htpp.seqno());
//   }
//
// Destruction stops the link and joins its network thread before any
// member goes, so no callback runs on a half-destroyed session. It must not
// happen on the network thread (inside a callback).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/batch_rsp_map.h"
#include "3rd_tdapi/session/caller_text.h"
#include "3rd_tdapi/session/delivery_gate.h"
#include "3rd_tdapi/session/server_text.h"
#include "3rd_tdapi/session/session_link.h"
#include "3rd_tdapi/transport/htpp_client.h"
#include "ZorTraderCommon.h"

namespace biz_adapter {
class MicroServiceResponse;
}

namespace ZOR {

// Request structs of the common queries (public TraderApi.h).
struct QueryOrderReq;
struct QueryTradeListByOrderReq;
struct QueryOrderListBySymbolReq;
struct QueryTradeListBySymbolReq;
struct QueryOrderListReq;
struct QueryPositionListReq;
struct QueryTradeListReq;
struct TransferFundInAndOutReq;
struct MicroServiceReq;

// The state guarded by the session mutex.
struct LoginState {
  // The login block: the caller's ids as given to Login (ANSI, converted
  // when sent), the server's texts as its answers carried them (UTF-8, sent
  // back byte for byte; see caller_text.h). The application gets a copy
  // with the server's texts in ANSI (server_text.h).
  LoginRsp login_rsp;
  // The account password: in UTF-8 as every request carries it, and as
  // given to Login (ANSI), which GetAccountInfo hands back and the password
  // digest is made of.
  std::string account_pwd;
  std::string account_pwd_ansi;
  std::string terminal_info;  // UTF-8
  // The customer name as the login answer carried it (UTF-8), sent back as
  // it came; login_rsp.cust_name holds it in ANSI for the application.
  std::string cust_name_utf8;
  // The login answer's token and token serial number whole, as every
  // micro-service request carries them; login_rsp holds the application's
  // copies, cut to their arrays.
  std::string user_token;
  std::string token_serial_no;
  // msg_guids of the account-server queries sent and not answered yet (the
  // newest last, at most kMaxPendingQueries); emptied by the answer used.
  std::vector<std::string> query_guids;
  // Moves each time Login replaces the identity. What a login sent and keeps
  // for its answer (a password change) carries the value it was sent under;
  // an answer that comes under another value changes nothing here.
  uint64_t login_serial = 0;
};

// The 15 common callbacks bound to one callback object. A registration
// builds a new set and swaps it in whole, so the network thread sees either
// the old set or the new one, never a mix; an empty member is unbound.
struct CommonCallbacks {
  std::function<void()> on_disconnect;
  std::function<void(ErrorInfo*, int)> on_error;
  std::function<void(LoginRsp*, ErrorInfo*)> on_login;
  std::function<void(RiskNotify*)> on_risk_notify;
  std::function<void(FailBackNotify*)> on_failback_notify;
  std::function<void(TradeDetail*)> on_trade_report;
  std::function<void(OrderDetail*)> on_order_status;
  std::function<void(OrderRsp*, ErrorInfo*, int, bool)> on_order_rsp;
  std::function<void(CancelRsp*, ErrorInfo*, int, bool)> on_cancel_rsp;
  std::function<void(OrderDetail*, ErrorInfo*, int, bool, const char*)> on_query_order_rsp;
  std::function<void(TradeDetail*, ErrorInfo*, int, bool, const char*)> on_query_trade_rsp;
  std::function<void(int64_t, ErrorInfo*, int)> on_query_jzjy_fund_rsp;
  std::function<void(int64_t, ErrorInfo*, int)> on_transfer_fund_rsp;
  std::function<void(TransferFundDetail*, ErrorInfo*, int, bool)> on_query_transfer_fund_history_rsp;
  std::function<void(MicroServiceRsp*, int)> on_micro_service_rsp;
};

// The interface implementation's dispatcher for every other message type.
using MsgCallback = std::function<void(const zor::Htpp&)>;

class TraderCommonImpl : public HtppClient {
 public:
  // A session over its own gateway link.
  TraderCommonImpl();
  // A session over another link (tests: an in-process fake).
  explicit TraderCommonImpl(std::unique_ptr<SessionLink> link);
  ~TraderCommonImpl() override;

  // ---- bindings (application thread, before Login) ----
  // Binds the 15 common callbacks to the same-named virtual operations of
  // `spi` (a TraderSpi, ExtTraderSpi or OptionTraderSpi). A null spi prints
  // a line on standard output and detaches every common callback: the
  // messages that arrive after the call reach no object. Any thread, also
  // while answers arrive; the callbacks of a message whose delivery had
  // already begun may still reach the earlier object (AwaitDelivery).
  template <typename Spi>
  void SetCommonCallback(Spi* spi);
  // Binds the dispatcher for every message type the session does not handle
  // to api->OnMsg(const zor::Htpp&). A null api keeps the earlier binding.
  // Any thread, as SetCommonCallback.
  template <typename Api>
  void SetMsgCallback(Api* api);

  // ---- the interface object's registration and release ----
  // RegisterSpi of the interface object that owns this session: stores
  // `spi` into `slot` (the object's own callback pointer, read by its
  // dispatcher), binds the common callbacks to `spi` (as SetCommonCallback,
  // the line for a null spi included) and the dispatcher to api->OnMsg (as
  // SetMsgCallback; `api` is not null), all three under one lock, so that
  // two registrations that overlap leave every later message on one object.
  // Then AwaitDelivery, without the lock. Any thread, inside a callback too.
  template <typename Spi, typename Api>
  void Register(std::atomic<Spi*>* slot, Spi* spi, Api* api);
  // Release of the interface object that owns this session (`api_name`
  // names its interface for the refusal): on a thread inside a delivery of
  // this session, that is inside a callback of that same object, refused
  // (false, 14001 and a text in the calling thread's ErrorInfo), for the
  // object's whole life, also while a Release of it on another thread
  // waits for the network thread. Else the link is told to stop and true:
  // the caller deletes the object, whose destruction joins the network
  // thread and then waits for a registration still waiting at the gate.
  bool BeginRelease(const char* api_name);

  // The bindings in force now (never null). Handlers take them once per
  // message and call through that snapshot, which stays valid while held.
  std::shared_ptr<const CommonCallbacks> Callbacks() const { return std::atomic_load(&_callbacks); }
  std::shared_ptr<const MsgCallback> Dispatcher() const { return std::atomic_load(&_msg_callback); }

  // Returns once the message or link event being delivered when it was
  // called (if any) has been delivered; at once on a thread inside a
  // delivery of any session (a callback of any interface object: two
  // callbacks registering on each other's objects would otherwise wait for
  // each other). A registration calls it after binding the new objects:
  // when it returns outside a callback, the earlier ones are called no more,
  // also those that a registration inside a callback replaced before.
  // It must not be called while holding anything a callback of this session
  // waits for.
  void AwaitDelivery() { _delivery.AwaitCurrent(); }

  // ---- operations (application threads) ----
  // Checks the arguments, sets up the logger once per process, stores the
  // identity and starts the link; 0 or an error code (calling thread's
  // ErrorInfo). The outcome of the login arrives later through OnLogin.
  int Login(const char* ip, int port, const AccountInfo* account_info, const char* terminal_info);
  // account_id, account_type, cust_orgid, cust_branchid and account_pwd
  // (cl_system_id untouched).
  void GetAccountInfo(AccountInfo* out);
  // 0 and the last shareholder account of that market in the first list, or 14020.
  int GetSecuid(int market, std::string* secuid);
  // Copies the occupied leading entries of the first list (and, unless
  // first_list_only, of the second), their server texts in ANSI
  // (server_text.h); 14031 when *count is below 10 (20).
  int GetSecuids(SecurityAccount* secuids, int* count, bool first_list_only);
  int GetLocalAddr(LocalAddr* local_addr);

  // The UTF-8 text for a string field of a caller's char array that may
  // hold a server text of that kind as the library handed it out (a secuid
  // or customer id from OnLogin or GetSecuids), into *out: the server's
  // original bytes when the array holds exactly the copy of one kept text
  // (also one with '?' for a character that has no ANSI form, ASCII or
  // not), else the array converted as any caller text; 0. When kept texts
  // that differ share that copy, 14001 naming the field `name` (calling
  // thread's ErrorInfo): sending one of them could act on another account.
  // ASCII without '?' is copied at once; anything else takes the session
  // mutex for the look-up.
  template <size_t N>
  int PassedBackField(KeptKind kind, const char* name, const char (&field)[N], std::string* out) const {
    return PassedBackText(kind, name, field, FieldLen(field), out);
  }
  // The same for caller text already read within its width.
  int PassedBackText(KeptKind kind, const char* name, const char* text, size_t n, std::string* out) const;

  // ---- link callbacks (network thread) ----
  void OnRecvMsg(const HtppMsg& msg) override;
  void OnDisconnect() override;
  void OnReconnected() override {}
  void OnLoginGW(int code, const char* text) override;
  void OnIdle() override;
  int NextIdleMs() override;

  // The common dispatch of one envelope (the body of OnRecvMsg).
  void HandleEnvelope(const zor::Htpp& htpp);

  // ---- login flow (network thread unless said otherwise) ----
  // Builds and sends the account-server query (any thread).
  int QueryAccountServerId(const AccountInfo* info);
  void OnMicroServiceResponse(const zor::Htpp& htpp);
  // `cb`: the callbacks the delivery of the answer read (once, for the whole message).
  void OnQueryAccountServerId(const zor::Htpp& htpp, const biz_adapter::MicroServiceResponse& rsp,
                              const CommonCallbacks* cb);
  void OnLoginResponse(const zor::Htpp& htpp);
  // Sends the business login (900002, request id 0); any thread.
  int SendLoginRequest();

  // ---- order entry (application threads): 0 when queued, else the code ----
  int Order(OrderReq* req, int request_id);
  int Cancel(CancelReq* req, int request_id);
  // Invalid items are skipped (their texts go to the log); the valid ones
  // are sent as one request whose item ids end in "_0", "_1", ...
  int BatchOrder(OrderReq* orders, int count, int request_id);
  int BatchCancel(CancelReq* cancels, int count, int request_id);
  // No answer comes back for a cancel-all.
  int BatchCancelAll(BatchCancelAllReq* req, int request_id);

  // ---- common queries (application threads) ----
  int QueryOrder(QueryOrderReq* req, int request_id);
  int QueryOrderList(QueryOrderListBySymbolReq* req, int request_id);
  int QueryOrderList(QueryOrderListReq* req, int request_id);
  int QueryTradeListByOrder(QueryTradeListByOrderReq* req, int request_id);
  int QueryTradeList(QueryTradeListBySymbolReq* req, int request_id);
  int QueryTradeList(QueryTradeListReq* req, int request_id);
  int QueryPosition(const char* symbol, int request_id);
  // check_num: the page size is checked (stock interface) or not (options).
  int QueryPositionList(QueryPositionListReq* req, int request_id, bool check_num);
  int QueryFund(const char* market, int request_id);
  int QueryJZJYFund(int request_id);
  int TransferFundInAndOut(TransferFundInAndOutReq* req, int request_id);
  int QueryTransferFundHistory(int request_id);
  // The application's own micro-service call; request id 0 is allowed.
  int MicroService(MicroServiceReq* req, int request_id);

  // ---- answers, pushes and notices (network thread) ----
  void OnOrderResponse(const zor::Htpp& htpp);
  void OnBatchOrderResponse(const zor::Htpp& htpp);
  void OnCancelResponse(const zor::Htpp& htpp);
  void OnBatchCancelResponse(const zor::Htpp& htpp);
  void OnMatchPush(const zor::Htpp& htpp);
  void OnOrderPush(const zor::Htpp& htpp);
  void OnQueryOrderResponse(const zor::Htpp& htpp);
  void OnQueryOrderListResponse(const zor::Htpp& htpp);
  void OnQueryTradeListByOrderResponse(const zor::Htpp& htpp);
  void OnQueryTradeListResponse(const zor::Htpp& htpp);
  void OnQueryJZJYFundResponse(const zor::Htpp& htpp);
  void OnTransferFundInAndOutResponse(const zor::Htpp& htpp);
  void OnQueryTransferFundHistoryResponse(const zor::Htpp& htpp);
  void OnGWErrorRsp(const zor::Htpp& htpp);
  void OnRiskControlMsg(const zor::Htpp& htpp);
  void OnRiskNotifyMsg(const zor::Htpp& htpp);
  void OnFailBackPush(const zor::Htpp& htpp);
  void OnUnknownRequestResponse(const zor::Htpp& htpp);

  // Pending batch requests (order entry and its answers).
  BatchRspMap& batch_rsp_map() { return _batch_rsp_map; }

  // ---- state for the templates, validators and handlers (any thread) ----
  SessionLink& link() { return *link_; }
  int32_t trade_system_type() const { return _trade_system_type.load(); }
  bool is_login() const { return _is_login.load(); }
  bool has_server_id() const { return _has_server_id.load(); }
  bool login_fatal() const { return _login_fatal.load(); }
  int32_t login_retry_times() const { return _login_retry_times.load(); }

  // Runs f(const LoginState&) under the session mutex. f must not call the
  // link, a callback or anything that takes the session mutex.
  template <typename F>
  decltype(auto) WithLoginState(F&& f) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return f(static_cast<const LoginState&>(_state));
  }
  // Runs f(LoginState&) under the session mutex (for example a password
  // change that updates the stored password and digest). Same rules.
  template <typename F>
  decltype(auto) UpdateLoginState(F&& f) {
    std::lock_guard<std::mutex> lock(_mutex);
    const LoginStateChange change(this);
    return f(_state);
  }
  // Moves (to a value no other session or link ever had) whenever the login
  // state may have changed; it is moved under the session mutex after the
  // change. Request senders keep what they build from the login state per
  // thread and build it again only when this moves, so the order path reads
  // the login state without the session mutex.
  uint64_t login_version() const { return _login_version.load(std::memory_order_acquire); }

 private:
  // Moves login_version when it goes out of scope; made under _mutex.
  class LoginStateChange {
   public:
    explicit LoginStateChange(TraderCommonImpl* s) : s_(s) {}
    ~LoginStateChange() { s_->_login_version.store(NextValuesVersion(), std::memory_order_release); }
    LoginStateChange(const LoginStateChange&) = delete;
    LoginStateChange& operator=(const LoginStateChange&) = delete;

   private:
    TraderCommonImpl* s_;
  };

  // OnLogin with the failure, through the callbacks the delivery read.
  void ReportLoginFailure(const CommonCallbacks& cb, int code, const char* text);
  // True (and the pending queries forgotten) when an account-server answer
  // with this msg_guid answers a pending query; an empty msg_guid (a back
  // end that does not echo it) answers any pending query. A duplicate or a
  // late answer to a query whose sibling was used finds none.
  bool TakePendingQuery(const std::string& msg_guid);
  // The idle retry's send (query or business login), reporting a failure.
  void SendPendingStep();
  bool LoginRetryDue() const;

  std::unique_ptr<SessionLink> own_link_;
  SessionLink* link_;

  std::atomic<int32_t> _trade_system_type{0};
  LoginState _state{};
  mutable std::mutex _mutex;  // guards _state
  std::atomic<uint64_t> _login_version{NextValuesVersion()};  // moved under _mutex
  std::atomic<bool> _has_server_id{false};
  std::atomic<bool> _is_login{false};
  std::atomic<int64_t> _last_login_time{0};
  std::atomic<int32_t> _login_retry_times{0};
  std::atomic<bool> _login_fatal{false};
  BatchRspMap _batch_rsp_map;

  // Replaced whole by the registrations; read through Callbacks() and
  // Dispatcher() (std::atomic_load / std::atomic_store).
  std::shared_ptr<const CommonCallbacks> _callbacks = std::make_shared<const CommonCallbacks>();
  std::shared_ptr<const MsgCallback> _msg_callback = std::make_shared<const MsgCallback>();
  // Makes the stores of one registration one step (Register and the two
  // Set...Callback). Held for the stores only, never while waiting: a
  // callback that registers waits at most for another registration's stores.
  std::mutex _register_mutex;
  // Spans each of the link callbacks, so that a registration can wait for
  // the one running and a Release can tell a callback of its own object.
  DeliveryGate _delivery;

  // The 15 common callbacks bound to `spi` (none for null).
  template <typename Spi>
  static std::shared_ptr<const CommonCallbacks> BindCommon(Spi* spi);
  // The line a null registration prints.
  static void PrintNullSpi() {
    fputs("SetCommonCallback traderSpi is nullptr\n", stdout);
  }
};

template <typename Spi>
std::shared_ptr<const CommonCallbacks> TraderCommonImpl::BindCommon(Spi* spi) {
  auto cb = std::make_shared<CommonCallbacks>();
  if (spi == nullptr) return cb;
  cb->on_disconnect = [spi] { spi->OnDisconnect(); };
  cb->on_error = [spi](ErrorInfo* e, int id) { spi->OnError(e, id); };
  cb->on_login = [spi](LoginRsp* r, ErrorInfo* e) { spi->OnLogin(r, e); };
  cb->on_risk_notify = [spi](RiskNotify* n) { spi->OnRiskNotify(n); };
  cb->on_failback_notify = [spi](FailBackNotify* n) { spi->OnFailBackNotify(n); };
  cb->on_trade_report = [spi](TradeDetail* d) { spi->OnTradeReport(d); };
  cb->on_order_status = [spi](OrderDetail* d) { spi->OnOrderStatus(d); };
  cb->on_order_rsp = [spi](OrderRsp* r, ErrorInfo* e, int id, bool last) { spi->OnOrderRsp(r, e, id, last); };
  cb->on_cancel_rsp = [spi](CancelRsp* r, ErrorInfo* e, int id, bool last) { spi->OnCancelRsp(r, e, id, last); };
  cb->on_query_order_rsp = [spi](OrderDetail* d, ErrorInfo* e, int id, bool last, const char* pos) {
    spi->OnQueryOrderRsp(d, e, id, last, pos);
  };
  cb->on_query_trade_rsp = [spi](TradeDetail* d, ErrorInfo* e, int id, bool last, const char* pos) {
    spi->OnQueryTradeRsp(d, e, id, last, pos);
  };
  cb->on_query_jzjy_fund_rsp = [spi](int64_t v, ErrorInfo* e, int id) { spi->OnQueryJZJYFundRsp(v, e, id); };
  cb->on_transfer_fund_rsp = [spi](int64_t v, ErrorInfo* e, int id) { spi->OnTransferFundRsp(v, e, id); };
  cb->on_query_transfer_fund_history_rsp = [spi](TransferFundDetail* d, ErrorInfo* e, int id, bool last) {
    spi->OnQueryTransferFundHistoryRsp(d, e, id, last);
  };
  cb->on_micro_service_rsp = [spi](MicroServiceRsp* r, int id) { spi->OnMicroServiceRsp(r, id); };
  return cb;
}

template <typename Spi>
void TraderCommonImpl::SetCommonCallback(Spi* spi) {
  std::shared_ptr<const CommonCallbacks> cb = BindCommon(spi);
  {
    std::lock_guard<std::mutex> lock(_register_mutex);
    std::atomic_store(&_callbacks, std::move(cb));
  }
  if (spi == nullptr) PrintNullSpi();
}

template <typename Api>
void TraderCommonImpl::SetMsgCallback(Api* api) {
  if (api == nullptr) {
    fputs("SetMsgCallback traderApi is nullptr\n", stdout);
    return;
  }
  auto cb = std::make_shared<const MsgCallback>([api](const zor::Htpp& htpp) { api->OnMsg(htpp); });
  std::lock_guard<std::mutex> lock(_register_mutex);
  std::atomic_store(&_msg_callback, std::move(cb));
}

template <typename Spi, typename Api>
void TraderCommonImpl::Register(std::atomic<Spi*>* slot, Spi* spi, Api* api) {
  // Built before the lock: under it only the stores.
  std::shared_ptr<const CommonCallbacks> common = BindCommon(spi);
  std::shared_ptr<const MsgCallback> dispatcher =
      std::make_shared<const MsgCallback>([api](const zor::Htpp& htpp) { api->OnMsg(htpp); });
  {
    std::lock_guard<std::mutex> lock(_register_mutex);
    slot->store(spi, std::memory_order_release);
    std::atomic_store(&_callbacks, std::move(common));
    std::atomic_store(&_msg_callback, std::move(dispatcher));
  }
  // Printed once the registration is made, with no lock held.
  if (spi == nullptr) PrintNullSpi();
  // From here on no message reaches the earlier object.
  AwaitDelivery();
}

// Decodes a gateway error (502) into `error` with the library's code for
// the gateway's ret_code; *inner_msgtype gets the refused request's type.
// Returns the code put into `error` (14006 when it does not decode).
int ParseGWErrorRsp(const zor::Htpp& htpp, int* inner_msgtype, ErrorInfo* error);
// The library's code for a gateway ret_code (the value itself when unmapped).
int GatewayErrorCode(int ret_code);

}  // namespace ZOR
