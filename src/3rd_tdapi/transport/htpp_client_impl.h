// The transport behind each HtppClient: one TLS connection to the gateway
// and one network thread that owns it (internal).
//
// Application threads queue tasks (Start, Stop, SendMsg) on a lock-free
// queue (task_queue.h) and read the accessors; the network thread runs everything else:
// connect, TLS, the gateway login, sending, receiving, decoding and every
// callback. Between passes the thread sleeps in poll on its socket and an
// eventfd that a queued task writes (only while the thread really sleeps);
// logged in, the sleep also ends when the idle callback's next timer comes
// due.
//
// Sending: logged in, with no frame queued or unfinished and none handed
// over in the last few microseconds, an application thread writes its frame
// on the socket itself, under the send lock that
// every write takes; otherwise the frame is queued for the network thread.
// Either way frames go out in the order they were handed over, and a frame
// the socket could not take at once is finished by the network thread. So
// an order on an idle link costs no wake-up of the network thread. While a
// send waits for room, the network thread reads and handles what arrives.
// Link states:
//
//   | state       | TCP        | connected | login_gw_ok | left by                                  |
//   |-------------|------------|-----------|-------------|------------------------------------------|
//   | idle        | closed     | false     | false       | a start with attempts left               |
//   | connecting  | connecting | false     | false       | TCP up (handshaking), failure (waiting)  |
//   | handshaking | connected  | false     | false       | TLS established, link loss (waiting)     |
//   | logging in  | connected  | true      | false       | login answer (ready), link loss          |
//   | ready       | connected  | true      | true        | link loss (waiting), stop                |
//   | waiting     | closed     | false     | false       | back-off ends: reconnect or idle         |
//
// After a failed or lost connection the thread first answers every frame
// still queued (local answer 14003), then waits base + 3n seconds
// (n: waits since the last established TLS session, restarting at the base
// once the wait would exceed the maximum); an object opens at most
// max_connect + 1 connections in its life. A stop skips the wait.
//
// A start with another address (or a pin file where there was none) closes an
// open link first, with its disconnect callback but without the back-off, and
// connects anew. A pin file that exists but cannot be used fails every
// attempt (gateway-login callback 14021 with the reason, then the disconnect
// callback) instead of connecting without a pin.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "3rd_tdapi/transport/htpp_pack.h"
#include "3rd_tdapi/transport/local_adapters.h"
#include "3rd_tdapi/transport/msg_pool.h"
#include "3rd_tdapi/transport/task_queue.h"
#include "ec/bytes.h"
#include "ec/event.h"
#include "ec/thread.h"
#include "ec/tls/tls_c.h"

namespace ZOR {

// The gateway-login identity the session hands to the transport. Char
// arrays hold NUL-terminated UTF-8 text: the two ids are wide enough for
// the login's CP936 texts converted (at most three bytes per byte).
struct GatewayLoginInfo {
  // The identity in UTF-8: room for the widest conversion of the caller's
  // CP936 arrays (3 bytes each, plus the NUL; the login checks the sizes).
  char trade_account_id[80];
  char client_system_id[100];
  char client_version[17];
  int32_t input_system_type;  // route default when above 0
  int32_t trade_system_type;  // route default when above 0
  char reserved[32];
  char terminal_source[16];  // route default
};

// The five link events, all delivered on the network thread.
struct LinkCallbacks {
  std::function<void(const HtppMsg&)> on_recv_msg;
  std::function<void()> on_disconnect;
  std::function<void()> on_reconnected;
  std::function<void(int, const char*)> on_login_gw;
  std::function<void()> on_idle;
  // Milliseconds until on_idle has timed work to do; negative: none.
  std::function<int()> next_idle_ms;
};

// What HtppClient::SendMsg writes into every envelope, as one consistent
// copy. Senders keep one per thread and copy again only when the transport's
// ValuesVersion moves.
struct SendValues {
  uint64_t version = 0;
  std::string session_id;
  int32_t input_system_type = 0;   // login identity's route default
  int32_t trade_system_type = 0;   // login identity's route default
  std::string terminal_source;     // the identity's, else the gateway's
  std::string client_system_id;
  std::string role;
};

class HtppClientImpl : public ec::tls_c, public ec::cThread, private HtppRouter {
 public:
  enum TaskType : int32_t { kTaskConnect = 1, kTaskDisconnect = 2, kTaskLoginGW = 3, kTaskSend = 4 };
  enum StartResult { kStartOk = 0, kStartNoMemory = 1, kStartNoAttemptsLeft = 2 };

  // Builds the members and starts the network thread. `log` and `pool` must
  // outlive the object; the callbacks are fixed for its life.
  HtppClientImpl(ec::ilog* log, ec::memory* pool, LinkCallbacks callbacks);
  // Stops, then joins the network thread. Must not run on that thread.
  ~HtppClientImpl() override;

  // Application threads.
  StartResult Start(const char* ip, uint16_t port, const char* cert_file);
  void Stop();
  // Sends an encoded frame of the process-wide pool (TakeFrame): written
  // at once when the link is idle (the frame is then back in the calling
  // thread's stock, KeepFrame), else queued; the link owns it from here on.
  void SendMsg(Msg* msg);
  void SetLoginInfo(const GatewayLoginInfo& info);
  GatewayLoginInfo GetLoginInfo();
  std::string GetSessionId();
  void CopySessionId(std::string* out);
  // Fills *out under the configuration mutex, with the version that belongs
  // to exactly those values. The session id is cleared without a version
  // move when the link goes down, but nothing is sent then until the next
  // gateway login, which moves the version.
  void CopySendValues(SendValues* out);
  bool WaitLoginGW(int ms);

  bool IsConnected() const { return connected_.load(); }
  bool IsLoginGW() const { return login_gw_ok_.load(); }
  int GetLoginGWError() const { return login_gw_error_.load(); }
  std::string GetServerAddr();
  std::string GetCounterId();
  std::string GetOperway();
  std::string GetTerminalSource();
  std::string GetPeerIp();
  int GetPeerPort();
  std::string GetRole();
  int GetSysShbondType();
  // Changes (to a value no other transport object ever had) whenever a value
  // that request headers copy changes: the stored login identity or the
  // values of a gateway-login answer. Senders cache those values per thread
  // and fetch them again only when this moves.
  uint64_t ValuesVersion() const { return values_version_.load(std::memory_order_acquire); }
  const AdapterList* adapters() const { return adapters_; }

  // Frames the network thread has finished with (sent or answered locally),
  // in queue order: a sender that queued its n-th frame of all can wait for
  // it to be gone.
  uint64_t FramesDone() const { return frames_done_.load(std::memory_order_acquire); }

  // True on the network thread (inside a callback).
  bool OnNetworkThread() const { return std::this_thread::get_id() == thread_id_.load(); }
  int connect_count() const { return connect_count_.load(); }

 private:
  // ec::cThread
  bool OnStart() override;
  void RunOnce() override;
  // ec::tls_c
  void OnConnectFailed() override;
  void OnDisconnected() override;
  void OnTlsEstablished() override;
  void OnAppData(const void* data, int length) override;
  void OnClosing() override;
  // HtppRouter
  bool LoginGWSettled() const override;
  void OnLoginGWRsp(const zor::Htpp& rsp) override;
  void OnLoginGWError(const zor::GWErrorRsp& err) override;
  void OnRecvEnvelope(const HtppMsg& msg) override;

  // Queues a task without a frame; false when it cannot be made.
  bool PushTask(int32_t type);
  void QueueTask(TaskNode* task);
  void DrainTasks();
  // The next task: held ones first once no back-off is pending, then the queue.
  TaskNode* NextTask();
  void HoldTask(TaskNode* t);
  void RunTask(TaskNode& task);
  void SendFrame(Msg& msg);
  // Application threads: writes `msg` itself when the link is idle. False:
  // nothing was written, queue it.
  bool TrySendDirect(Msg* msg);
  // Network thread: Send under the send lock, after the bytes a direct send
  // left; -1 when those could not go out (the link is then closed).
  int LockedSend(const void* data, int size);
  // Network thread, send lock held: writes what a direct send left; false
  // when it failed (the link is then closed).
  bool FinishDirectSendLocked();
  // Network thread: answers the frame of a direct send that the link lost
  // before it was out.
  void AnswerUnfinishedDirectSend();
  void FrameDone(Msg* msg);
  // The send lock as the network thread takes it: not again when it holds it
  // already (a read nested in its own send).
  std::unique_lock<std::mutex> NetSendLock();
  void AnswerLocally(const Msg& msg, int sent);
  void OpenConnection();
  void RetryConnection();
  // Installs the pin of `cert` (if any) before a connection to ip:port;
  // false when the attempt must fail instead (see the .cc).
  bool InstallPin(const std::string& cert, const std::string& ip, uint16_t port);
  // Closes a socket that still serves the address a start replaced.
  void CloseReplacedLink();
  bool ReconnectDue();
  void PollFor(int ms);
  void IdleWait();
  // Blocks until the socket is ready for the current state, a task is
  // queued or `ms` pass, then lets the TCP client take its step.
  void WaitLink(int ms);
  int ReadyWaitMs();
  void Wake();
  void LinkDown(const char* what);
  // Gateway login (gateway_login.cc).
  void SendLoginGW();
  void ReportLoginGW(int code, bool ok);
  // Whole bytes a record-layer write of `n` bytes must put on the wire.
  int ExpectedWireBytes(size_t n) const;

  LinkCallbacks cb_;
  CSession_PkgMsg reassembly_;
  ec::bytes payload_;
  TaskQueue tasks_;
  // Written by the network thread for every frame: on lines of their own,
  // so that the link state every send reads stays in the senders' caches.
  alignas(64) std::atomic<uint64_t> frames_done_{0};
  FrameReturns spent_frames_;
  // Frames handed to SendMsg so far (before they are queued or written):
  // equal to frames_done_ when none is queued or unfinished. And when the
  // last one was handed over (steady clock, ns): a frame that follows
  // another closely is part of a burst and is queued, so that the sender
  // only frames its orders and the network thread writes them.
  alignas(64) std::atomic<uint64_t> frames_handed_{0};
  std::atomic<int64_t> last_handed_ns_{0};

  // Every write on the socket once logged in (a direct send or the network
  // thread's), and the TLS write state, are under send_mutex_, as are the
  // members below up to net_sending_.
  alignas(64) std::mutex send_mutex_;
  bool direct_ok_ = false;       // logged in on an open socket: direct sends may write
  ec::bytes direct_records_;     // a direct send's encrypted records
  std::string unsent_;           // bytes a direct send could not write yet
  Msg* unsent_frame_ = nullptr;  // their frame
  bool unsent_sealed_ = true;    // false: its record could not be made
  std::atomic<bool> has_unsent_{false};
  bool net_sending_ = false;     // network thread only: it holds send_mutex_
  Msg* lost_frame_ = nullptr;    // network thread: unsent_frame_ of a closed socket
  alignas(64) std::atomic<bool> connected_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int> connect_count_{0};
  std::atomic<bool> socket_open_{false};  // an attempt or a link is under way
  // Network thread only: the back-off a lost link left to wait (ms, 0:
  // none), and the tasks other than sends that came behind the loss, held
  // in their order (linked through next_task) until the back-off has passed.
  int64_t backoff_ms_ = 0;
  TaskNode* held_head_ = nullptr;
  TaskNode* held_tail_ = nullptr;
  int wait_count_ = 0;
  int established_count_ = 0;
  bool pin_unusable_ = false;  // the last load of the pin file failed: no retry without it
  bool replacing_link_ = false;  // closing a link whose address was replaced: no back-off
  std::atomic<bool> address_replaced_{false};  // a start changed address or pin while a socket was open
  std::atomic<bool> login_gw_ok_{false};
  std::atomic<int> login_gw_error_{0};
  std::atomic<int64_t> login_gw_sent_at_ms_{0};
  std::atomic<bool> login_gw_fatal_{false};
  ec::event login_gw_event_{true};
  ec::event stop_event_{true};     // set by Stop: cuts a back-off wait short
  // Written by a producer that queued a task while the network thread may be
  // blocked in poll (idle_waiting_, which that producer clears so that one
  // write wakes the thread); -1 when none could be made. The flag changes
  // on every pass of the thread: apart from the link state.
  alignas(64) int wake_fd_ = -1;
  std::atomic<bool> idle_waiting_{false};
  alignas(64) std::atomic<std::thread::id> thread_id_{};

  mutable std::mutex config_mutex_;  // guards every member below
  GatewayLoginInfo login_info_{};
  std::string server_ip_;
  uint16_t server_port_ = 0;
  std::string cert_file_;
  std::string session_id_;
  std::string peer_ip_;
  int32_t peer_port_ = 0;
  const AdapterList* adapters_;
  std::string counter_id_;
  std::string operway_;
  std::string terminal_source_;
  std::string role_;
  int32_t sys_shbond_type_ = 0;
  std::atomic<uint64_t> values_version_;  // moved under config_mutex_ (NextValuesVersion)
};

// A process-wide unique, non-zero version for ValuesVersion.
uint64_t NextValuesVersion();

}  // namespace ZOR
