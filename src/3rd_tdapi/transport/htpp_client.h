// HtppClient: the gateway link as the trading session sees it (internal).
//
// The session derives from HtppClient, overrides the five callbacks and
// calls Start from its login, SendMsg for every request and Stop from the
// interface's release. Callbacks run on the link's network thread only,
// one at a time; the HtppMsg passed to OnRecvMsg lives only during the call.
//
//   class Session : public ZOR::HtppClient {
//     void OnLoginGW(int code, const char* text) override { ... }
//     void OnRecvMsg(const ZOR::HtppMsg& msg) override { ... msg.GetHtpp() ... }
//     ~Session() override { Shutdown(); }   // before the members it uses go
//   };
//   Session s;
//   ZOR::GatewayLoginInfo info{};  // trade_account_id, client_system_id, client_version
//   if (s.Start("10.0.0.5", 8443, &info, false) != 0) puts(ZOR::HtppClient::GetLastErrorMsg());
//   zor::Htpp env; env.set_msgtype(900004); env.set_data(...);
//   s.SendMsg(env);                // 0: queued; a failed send comes back through OnRecvMsg
//
// Failures are codes 14001 to 14011 with a text in the calling thread's
// HtppError (GetLastErrorMsg).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "3rd_tdapi/transport/htpp_client_impl.h"
#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "htpp.pb.h"

namespace ec {
class ilog;
class memory;
}  // namespace ec

namespace ZOR {

class HtppClient {
 public:
  HtppClient();
  // Stops the link and joins its network thread (Shutdown). Must not run on
  // the network thread: check OnNetworkThread() first.
  virtual ~HtppClient();
  HtppClient(const HtppClient&) = delete;
  HtppClient& operator=(const HtppClient&) = delete;

  // ---- callbacks (network thread) ----
  // One received envelope, or the local answer to a request that could not be sent.
  virtual void OnRecvMsg(const HtppMsg& msg) { (void)msg; }
  // A connection attempt failed or the link was lost (not while stopping).
  virtual void OnDisconnect() {}
  // The TLS link is up again (second and later connections).
  virtual void OnReconnected() {}
  // Outcome of a gateway login: 0 and "" on success, else the code and its text (CP936).
  virtual void OnLoginGW(int code, const char* text) {
    (void)code;
    (void)text;
  }
  // One pass of the network thread while logged in to the gateway.
  virtual void OnIdle() {}
  // Milliseconds until OnIdle has timed work to do (0: now), negative when
  // none. While logged in, the network thread sleeps until then unless data
  // or a queued request wakes it sooner, and at most a short while anyway.
  virtual int NextIdleMs() { return -1; }

  // ---- operations (application threads) ----
  // Starts (or restarts) the link to ip:port with the gateway-login identity
  // (copied; may be null to keep the stored one). With `wait`, waits up to
  // 5 s for the gateway login. 0, or 14001, 14007, 14008 (also after
  // Shutdown), 14010.
  int Start(const char* ip, int port, const GatewayLoginInfo* info, bool wait);
  // Completes the envelope (version, sequence number, session id, destination,
  // GUID, route), frames it and queues it. 0, or 14011, 14009, 14010, 14007, 14005.
  int SendMsg(zor::Htpp& envelope);
  // Keeps `head` (an envelope without seqno, msg_guid and data) in *out,
  // completed as SendMsg completes an envelope and cut into its serialized
  // pieces, for SendPrepared. Without a transport only the head is kept.
  void PrepareHead(const zor::Htpp& head, PreparedHead* out);
  // SendMsg of the envelope `head` with `seqno` (0: one is drawn),
  // `msg_guid` (32 characters; none: a fresh one) and, as its data,
  // `data_prefix` followed by `request` serialized: the same frame, framed
  // from the head's pieces without building the envelope. A head prepared
  // with other values of the link than the current ones is completed anew.
  int SendPrepared(const PreparedHead& head, int32_t seqno, const char* msg_guid,
                   size_t guid_len, const std::string& data_prefix,
                   const google::protobuf::MessageLite& request);
  // Marks the link stopping and queues a disconnect; returns at once.
  void Stop();
  // Stops the link and joins the network thread; afterwards no callback
  // runs and every Start fails (14008). Called by the destructor; a derived
  // class calls it first in its own destructor. Refused (returns false,
  // nothing done) on the network thread. The join happens without `_mutex`
  // held, so a callback may call Start meanwhile.
  bool Shutdown();
  // True when called from this client's network thread (inside a callback).
  bool OnNetworkThread() const;

  static int InitLogger(const char* file, const char* level, const char* version);
  static const char* GetLastErrorMsg();

  // ---- accessors (any thread) ----
  bool IsConnected() const;
  bool IsLoginGW() const;
  int GetLoginGWError() const;
  std::string GetServerAddr() const;
  std::string GetCounterId() const;
  std::string GetOperway() const;
  std::string GetTerminalSource() const;
  std::string GetPeerIp() const;
  int GetPeerPort() const;
  std::string GetRole() const;
  int GetSysShbondType() const;
  std::string GetClSystemId() const;
  std::string GetLocalIp() const;
  std::string GetLocalMac() const;
  std::string GetSessionId() const;
  // Non-zero while every value above except the flags, the counter id and the
  // session id stays as it was when this value was read; it moves on any
  // change. 0: no transport or no local adapter yet, nothing may be cached.
  uint64_t GetValuesVersion() const;

  // The transport, or null before the first successful start (tests).
  HtppClientImpl* impl() const { return _impl_ptr.load(std::memory_order_acquire); }

 private:
  LinkCallbacks MakeCallbacks();

  std::unique_ptr<std::mutex> _mutex;
  std::unique_ptr<HtppClientImpl> _impl;                 // _mutex
  bool _shut_down = false;                               // _mutex
  std::atomic<HtppClientImpl*> _impl_ptr{nullptr};       // lock-free reads of _impl
  std::shared_ptr<GenericObjectPool<Msg>> _pool;
};

}  // namespace ZOR
