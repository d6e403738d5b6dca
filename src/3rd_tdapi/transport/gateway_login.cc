// The gateway login: after every TLS handshake the transport names the client
// system, the trading account, the library's version and the machine's
// addresses in a ClientLoginGW (message type 12, destination "gateway"); the
// answer (13, or 830021, with fid other than put) opens the link or refuses
// it. Every outcome sets the login event and reaches the session through the
// login callback. Network thread only.
#include <cstring>
#include <string>

#include "3rd_tdapi/transport/htpp_client_impl.h"
#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/seqno.h"
#include "platform/clock.h"

namespace ZOR {
namespace {

struct Refusal {
  int32_t ret_code;
  int32_t error;
  bool final;
};

// Refusal codes of the gateway and the errors they become; any other
// non-zero code is 14010 and not final.
constexpr Refusal kRefusals[] = {
    {-100, kHtppNotOnAllowList, true},   {-101, kHtppNoCounter, true},
    {-102, kHtppBadAccessIp, true},      {-103, kHtppBadAccessMac, true},
    {-105, kHtppAccountDisabled, true},  {-106, kHtppTooManyConnections, false},
    {-107, kHtppBadConnectionId, true},  {-108, kHtppConnectionIdInUse, true},
    {-109, kHtppVersionTooLow, true},
};

Refusal MapRefusal(int32_t ret_code) {
  for (const Refusal& r : kRefusals)
    if (r.ret_code == ret_code) return r;
  return Refusal{ret_code, kHtppLoginGWFailed, false};
}

std::string TextOf(const char* arr, size_t width) { return std::string(arr, strnlen(arr, width)); }

}  // namespace

void HtppClientImpl::ReportLoginGW(int code, bool ok) {
  {
    std::unique_lock<std::mutex> lock = NetSendLock();
    direct_ok_ = ok && socket() != ec::kInvalidSocket;
  }
  login_gw_ok_ = ok;
  login_gw_error_ = code;
  login_gw_event_.Set();
  if (cb_.on_login_gw) cb_.on_login_gw(code, ok ? "" : HtppErrorText(code));
}

void HtppClientImpl::SendLoginGW() {
  zor::Htpp env;
  env.set_ver(100);
  env.set_fid(zor::Htpp::get);
  env.set_seqno(SeqnoGenerator());
  env.set_msgtype(kMsgLoginGWReq);
  env.set_destid("gateway");
  zor::ClientLoginGW req;
  std::string session_id;
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    env.set_cid(session_id_);
    env.mutable_route()->set_input_system_type(login_info_.input_system_type);
    env.mutable_route()->set_trade_system_type(login_info_.trade_system_type);
    req.set_trade_account_id(TextOf(login_info_.trade_account_id, sizeof(login_info_.trade_account_id)));
    req.set_client_system_id(TextOf(login_info_.client_system_id, sizeof(login_info_.client_system_id)));
    req.set_client_version(TextOf(login_info_.client_version, sizeof(login_info_.client_version)));
    if (adapters_ != nullptr) {
      for (const AdapterRecord& a : *adapters_) {
        for (const std::string& ip : a.ips) req.add_ip_list(ip);
        req.add_mac_list(a.mac);
      }
    }
    session_id = session_id_;
  }
  if (!req.SerializeToString(env.mutable_data())) {
    ZLOG_ERROR("LoginGW Request serialize failed");
    ReportLoginGW(kHtppPackFailed, false);
    return;
  }
  std::string frame;
  if (HtppPack::encode(env, frame) != 0) {
    ReportLoginGW(kHtppPackFailed, false);
    return;
  }
  int code = 0;
  if (!connected_ || state() != kConnected || tls_state() != kTlsEstablished) {
    code = -1;
  } else {
    const int expected = ExpectedWireBytes(frame.size());
    int r = LockedSend(frame.data(), static_cast<int>(frame.size()));
    if (r < 0) {
      code = r;
    } else if (r != expected) {
      code = kHtppSendFailed;
      if (socket() != ec::kInvalidSocket) Close();  // a torn record ends the link
    }
  }
  login_gw_sent_at_ms_ = platform::SteadyMs();
  // Only the logged copy loses the client system id; the request went out whole.
  req.clear_client_system_id();
  ZLOG_INFO("LoginGW send ret:{}, seqno:{}, route:{}, loginGWReq:{}, session_id:{}", code,
            env.seqno(), env.route().ShortDebugString(), req.ShortDebugString(), session_id);
  if (code != 0) ReportLoginGW(code, false);
}

void HtppClientImpl::OnLoginGWRsp(const zor::Htpp& rsp) {
  zor::ClientLoginGW body;
  if (!body.ParseFromString(rsp.data())) {
    ReportLoginGW(kHtppUnpackFailed, false);
    return;
  }
  if (body.ret_code() != 0) {
    ZLOG_ERROR("LoginGW failed, rsp:{}", body.ShortDebugString());
    Refusal r = MapRefusal(body.ret_code());
    if (r.final) login_gw_fatal_ = true;
    ReportLoginGW(r.error, false);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    if (!rsp.cid().empty()) session_id_ = rsp.cid();
    counter_id_ = body.counter_id();
    peer_ip_ = body.peer_ip();
    peer_port_ = body.peer_port();
    role_ = body.role();
    terminal_source_ = body.terminal_source();
    sys_shbond_type_ = body.sys_shbond_type();
    operway_ = body.operway().empty() ? "7" : body.operway();
    values_version_.store(NextValuesVersion(), std::memory_order_release);
    ZLOG_INFO("LoginGW success, session_id:{}, operway:{}, terminal_source:{}", session_id_,
              operway_, terminal_source_);
  }
  ReportLoginGW(0, true);
}

void HtppClientImpl::OnLoginGWError(const zor::GWErrorRsp& err) {
  ZLOG_ERROR("LoginGW return GWErrorRsp: {}", err.ShortDebugString());
  ReportLoginGW(kHtppLoginGWFailed, false);
}

}  // namespace ZOR
