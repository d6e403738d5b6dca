#include "3rd_tdapi/transport/htpp_client_impl.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/link_timing.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/process_state.h"
#include "3rd_tdapi/transport/local_answer.h"
#include "ec/socket.h"
#include "ec/tls/session.h"
#include "ec/tls/sessionclient.h"
#include "platform/clock.h"
#include "platform/socket.h"

namespace ZOR {
namespace {

constexpr size_t kBufferReserve = 262144;
constexpr int kPollSliceMs = 100;
// Frames handed over closer together than this are a burst: queued, not
// written by their senders.
constexpr int64_t kBurstGapNs = 10000;

template <size_t N>
void CopyText(char (&dst)[N], const char (&src)[N]) {
  size_t n = strnlen(src, N - 1);
  memcpy(dst, src, n);
  memset(dst + n, 0, N - n);
}

}  // namespace

uint64_t NextValuesVersion() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

HtppClientImpl::HtppClientImpl(ec::ilog* log, ec::memory* pool, LinkCallbacks callbacks)
    : ec::tls_c(pool, log),
      cb_(std::move(callbacks)),
      reassembly_(kBufferReserve),
      payload_(pool),
      spent_frames_(MsgPool()),
      direct_records_(pool),
      adapters_(LocalAdapters()),
      values_version_(NextValuesVersion()) {
  payload_.Reserve(kBufferReserve);
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) ZLOG_ERROR("eventfd failed, errno:{}: the network thread polls in 1 ms steps", errno);
  ec::cThread::Start(nullptr, nullptr, nullptr);
}

HtppClientImpl::~HtppClientImpl() {
  stopping_ = true;
  stop_event_.Set();
  PushTask(kTaskDisconnect);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetLinkTiming().destroy_grace_ms.load()));
  ec::cThread::Stop();
  // Frames still queued go back to the pool unsent, as before the link
  // existed; every push has linked its node by now (the object is not used
  // by any other thread any more).
  backoff_ms_ = 0;
  while (TaskNode* t = NextTask()) {
    if (t->task_type == kTaskSend)
      spent_frames_.Add(static_cast<Msg*>(t));
    else
      delete t;
  }
  if (unsent_frame_ != nullptr) spent_frames_.Add(unsent_frame_);
  if (lost_frame_ != nullptr) spent_frames_.Add(lost_frame_);
  spent_frames_.Flush();
  if (wake_fd_ >= 0) close(wake_fd_);
}

bool HtppClientImpl::OnStart() {
  thread_id_ = std::this_thread::get_id();
  // Every protobuf message this thread raises counts as the library's (a
  // callback's own protobuf work on it too: it runs inside the handling of
  // a frame).
  OwnProtobufWork::MarkThreadForLife();
  return true;
}

// ---- application threads ------------------------------------------------------

bool HtppClientImpl::PushTask(int32_t type) {
  TaskNode* t = new (std::nothrow) TaskNode;
  if (t == nullptr) return false;
  t->task_type = type;
  QueueTask(t);
  return true;
}

void HtppClientImpl::QueueTask(TaskNode* task) {
  // The push's exchange and this load are sequentially consistent, as are the
  // network thread's store of its flag and its look at the queue (WaitLink):
  // either it sees the task before it blocks, or this sees it blocking and
  // wakes it.
  tasks_.Push(task);
  // The sender that clears the flag wakes the thread; the senders after it
  // until the thread runs again need not (one write per sleep, not one per
  // frame queued meanwhile).
  if (idle_waiting_.load(std::memory_order_seq_cst) && idle_waiting_.exchange(false)) Wake();
}

void HtppClientImpl::Wake() {
  if (wake_fd_ < 0) return;
  const uint64_t one = 1;
  // Fails only when the counter is full, and then the thread is woken anyway.
  ssize_t n = write(wake_fd_, &one, sizeof(one));
  (void)n;
}

HtppClientImpl::StartResult HtppClientImpl::Start(const char* ip, uint16_t port,
                                                  const char* cert_file) {
  stopping_ = false;
  stop_event_.Reset();
  login_gw_fatal_ = false;
  const int max_connect = Reconnect().max_connect.load();
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    bool moved = server_ip_ != ip || server_port_ != port;
    bool new_cert = cert_file != nullptr && cert_file_ != cert_file;
    if (moved || new_cert) {
      // Another address or pin needs a new connection. Without one left, the
      // link stays as it is rather than half switched.
      if (socket_open_ && connect_count_.load() > max_connect) return kStartNoAttemptsLeft;
      // The connect task closes the link that still serves the old address.
      if (socket_open_) address_replaced_ = true;
      connected_ = false;
      login_gw_ok_ = false;
      login_gw_error_ = 0;
      server_ip_ = ip;
      server_port_ = port;
      if (cert_file != nullptr) cert_file_ = cert_file;
    }
  }
  if (!connected_) {
    // The object's connection budget: once spent, no start can connect again.
    if (!socket_open_ && connect_count_.load() > max_connect) return kStartNoAttemptsLeft;
    if (!PushTask(kTaskConnect)) {
      ZLOG_ERROR("HtppClientImpl::Start new task data failed");
      return kStartNoMemory;
    }
  } else if (!login_gw_ok_) {
    // A new login is asked for: a waiting start waits for its outcome, not
    // for the one of an earlier refusal.
    login_gw_event_.Reset();
    if (!PushTask(kTaskLoginGW)) {
      ZLOG_ERROR("HtppClientImpl::Start new task data failed");
      return kStartNoMemory;
    }
  }
  return kStartOk;
}

void HtppClientImpl::Stop() {
  stopping_ = true;
  stop_event_.Set();
  PushTask(kTaskDisconnect);
}

void HtppClientImpl::SendMsg(Msg* msg) {
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  const int64_t last = last_handed_ns_.exchange(now, std::memory_order_relaxed);
  frames_handed_.fetch_add(1, std::memory_order_seq_cst);
  if (now - last >= kBurstGapNs && TrySendDirect(msg)) return;
  msg->task_type = kTaskSend;
  QueueTask(msg);
}

// The link is idle when it is logged in, nothing the network thread has not
// finished was handed over before (so this frame cannot overtake one), and
// no direct send left bytes behind. The check and the write are under the
// send lock; a sender that finds the lock taken queues its frame instead of
// waiting. The write does not wait for room: what the socket does not take
// stays for the network thread, which writes it before anything else.
bool HtppClientImpl::TrySendDirect(Msg* msg) {
  if (OnNetworkThread() || !login_gw_ok_.load(std::memory_order_relaxed)) return false;
  std::unique_lock<std::mutex> lock(send_mutex_, std::try_to_lock);
  if (!lock.owns_lock() || !direct_ok_ || has_unsent_.load(std::memory_order_relaxed)) return false;
  // This frame is counted in frames_handed_ already.
  if (frames_handed_.load(std::memory_order_seq_cst) !=
      frames_done_.load(std::memory_order_seq_cst) + 1)
    return false;
  direct_records_.clear();
  const bool sealed = session().WriteEncrypted(&direct_records_, ec::tls::kApplicationData,
                                               msg->frame.data(), msg->frame.size());
  const int size = static_cast<int>(direct_records_.size());
  int w = 0;
  if (sealed) {
    ssize_t n = platform::SendSome(socket(), direct_records_.data(), direct_records_.size());
    w = n > 0 ? static_cast<int>(n) : 0;
  }
  if (sealed && w == size) {
    frames_done_.fetch_add(1, std::memory_order_seq_cst);
    lock.unlock();
    KeepFrame(msg);
    return true;
  }
  // The rest is the network thread's: it writes it (or, with a record that
  // could not be sealed, drops the link, whose write state has moved on)
  // and answers the frame locally if the link goes down first.
  if (sealed) unsent_.assign(reinterpret_cast<const char*>(direct_records_.data()) + w, size - w);
  else unsent_.clear();
  unsent_sealed_ = sealed;
  unsent_frame_ = msg;
  has_unsent_.store(true, std::memory_order_seq_cst);
  lock.unlock();
  if (idle_waiting_.exchange(false)) Wake();
  return true;
}

void HtppClientImpl::SetLoginInfo(const GatewayLoginInfo& info) {
  std::lock_guard<std::mutex> lock(config_mutex_);
  CopyText(login_info_.trade_account_id, info.trade_account_id);
  CopyText(login_info_.client_system_id, info.client_system_id);
  CopyText(login_info_.client_version, info.client_version);
  login_info_.input_system_type = info.input_system_type;
  login_info_.trade_system_type = info.trade_system_type;
  CopyText(login_info_.reserved, info.reserved);
  CopyText(login_info_.terminal_source, info.terminal_source);
  values_version_.store(NextValuesVersion(), std::memory_order_release);
}

GatewayLoginInfo HtppClientImpl::GetLoginInfo() {
  std::lock_guard<std::mutex> lock(config_mutex_);
  return login_info_;
}

std::string HtppClientImpl::GetSessionId() {
  std::lock_guard<std::mutex> lock(config_mutex_);
  return session_id_;
}

void HtppClientImpl::CopySessionId(std::string* out) {
  std::lock_guard<std::mutex> lock(config_mutex_);
  out->assign(session_id_);
}

void HtppClientImpl::CopySendValues(SendValues* out) {
  std::lock_guard<std::mutex> lock(config_mutex_);
  out->session_id.assign(session_id_);
  out->input_system_type = login_info_.input_system_type;
  out->trade_system_type = login_info_.trade_system_type;
  const size_t n = strnlen(login_info_.terminal_source, sizeof(login_info_.terminal_source));
  if (n != 0)
    out->terminal_source.assign(login_info_.terminal_source, n);
  else
    out->terminal_source.assign(terminal_source_);
  out->client_system_id.assign(
      login_info_.client_system_id,
      strnlen(login_info_.client_system_id, sizeof(login_info_.client_system_id)));
  out->role.assign(role_);
  out->version = values_version_.load(std::memory_order_acquire);
}

bool HtppClientImpl::WaitLoginGW(int ms) {
  return login_gw_event_.Wait(ms > 0 ? ms : GetLinkTiming().login_wait_ms.load());
}

#define ZOR_CONFIG_GETTER(type, name, expr)       \
  type HtppClientImpl::name() {                   \
    std::lock_guard<std::mutex> lock(config_mutex_); \
    return expr;                                  \
  }
ZOR_CONFIG_GETTER(std::string, GetServerAddr, server_ip_ + ":" + std::to_string(server_port_))
ZOR_CONFIG_GETTER(std::string, GetCounterId, counter_id_)
ZOR_CONFIG_GETTER(std::string, GetOperway, operway_)
ZOR_CONFIG_GETTER(std::string, GetTerminalSource, terminal_source_)
ZOR_CONFIG_GETTER(std::string, GetPeerIp, peer_ip_)
ZOR_CONFIG_GETTER(int, GetPeerPort, peer_port_)
ZOR_CONFIG_GETTER(std::string, GetRole, role_)
ZOR_CONFIG_GETTER(int, GetSysShbondType, sys_shbond_type_)
#undef ZOR_CONFIG_GETTER

// ---- network thread -------------------------------------------------------------

void HtppClientImpl::RunOnce() {
  if (has_unsent_.load(std::memory_order_seq_cst)) {
    std::unique_lock<std::mutex> lock = NetSendLock();
    net_sending_ = true;
    FinishDirectSendLocked();
    net_sending_ = false;
  }
  DrainTasks();
  if (backoff_ms_ > 0) {
    // The link went down and every frame queued by then has its local
    // answer: now the reconnect back-off, which a stop cuts short.
    const int64_t ms = backoff_ms_;
    backoff_ms_ = 0;
    if (!stopping_) stop_event_.Wait(static_cast<int>(ms));
    return;
  }
  const LinkTiming& timing = GetLinkTiming();
  switch (state()) {
    case kClosed:
      if (ReconnectDue()) {
        RetryConnection();
      } else {
        IdleWait();
      }
      break;
    case kConnecting:
    case kProxyGreetingSent:
    case kProxyConnectSent: {
      std::string addr = GetServerAddr();
      ZLOG_INFO("Connecting, server:{}", addr);
      PollFor(timing.connecting_poll_ms.load());
      break;
    }
    default:
      if (login_gw_ok_) {
        // Sleeps until data, a queued task or the idle callback's next timer:
        // a queued frame goes out at once without a core spent spinning.
        WaitLink(ReadyWaitMs());
        if (login_gw_ok_ && cb_.on_idle) cb_.on_idle();
      } else {
        const int64_t resend_ms = int64_t{timing.login_resend_sec.load()} * timing.second_ms.load();
        if (connected_ && !login_gw_fatal_ &&
            platform::SteadyMs() - login_gw_sent_at_ms_.load() >= resend_ms) {
          SendLoginGW();
        }
        PollFor(timing.login_poll_ms.load());
      }
      break;
  }
}

TaskNode* HtppClientImpl::NextTask() {
  if (held_head_ != nullptr && backoff_ms_ == 0) {
    TaskNode* t = held_head_;
    held_head_ = t->next_task.load(std::memory_order_relaxed);
    if (held_head_ == nullptr) held_tail_ = nullptr;
    return t;
  }
  return tasks_.Pop();
}

void HtppClientImpl::HoldTask(TaskNode* t) {
  t->next_task.store(nullptr, std::memory_order_relaxed);
  if (held_tail_ != nullptr)
    held_tail_->next_task.store(t, std::memory_order_relaxed);
  else
    held_head_ = t;
  held_tail_ = t;
}

void HtppClientImpl::DrainTasks() {
  uint64_t done = frames_done_.load(std::memory_order_relaxed);
  const uint64_t before = done;
  while (TaskNode* t = NextTask()) {
    // Once the link went down in this pass, the frames behind are answered
    // at once; the other tasks (a connect, a disconnect) wait in their order
    // until the back-off has passed.
    if (backoff_ms_ > 0 && t->task_type != kTaskSend) {
      HoldTask(t);
      continue;
    }
    RunTask(*t);
    if (t->task_type == kTaskSend) {
      FrameDone(static_cast<Msg*>(t));
      ++done;
    } else {
      delete t;
    }
  }
  if (done != before) spent_frames_.Flush();
}

void HtppClientImpl::FrameDone(Msg* msg) {
  spent_frames_.Add(msg);  // the frame returns to the pool
  frames_done_.fetch_add(1, std::memory_order_seq_cst);
}

std::unique_lock<std::mutex> HtppClientImpl::NetSendLock() {
  if (net_sending_) return std::unique_lock<std::mutex>(send_mutex_, std::defer_lock);
  return std::unique_lock<std::mutex>(send_mutex_);
}

int HtppClientImpl::LockedSend(const void* data, int size) {
  std::unique_lock<std::mutex> lock = NetSendLock();
  const bool was_sending = net_sending_;
  net_sending_ = true;
  int r = FinishDirectSendLocked() ? Send(data, size) : -1;
  net_sending_ = was_sending;
  return r;
}

bool HtppClientImpl::FinishDirectSendLocked() {
  if (!has_unsent_.load(std::memory_order_relaxed)) return true;
  const int size = static_cast<int>(unsent_.size());
  int r = -1;
  if (unsent_sealed_ && socket() != ec::kInvalidSocket && state() == kConnected) {
    sending_ = true;
    r = SendAllReading(unsent_.data(), size, ec::TcpTiming().send_limit_ms);
    sending_ = false;
  }
  if (r == size && has_unsent_.load(std::memory_order_relaxed)) {
    Msg* m = unsent_frame_;
    unsent_frame_ = nullptr;
    unsent_.clear();
    has_unsent_.store(false, std::memory_order_seq_cst);
    FrameDone(m);
    spent_frames_.Flush();
    return true;
  }
  // A torn record leaves the stream unusable: drop the link (OnClosing
  // takes the frame to be answered locally).
  ZLOG_ERROR("tls_client send of a direct frame failed, ret:{}, unsent:{}", r, size);
  if (socket() != ec::kInvalidSocket) Close();
  return false;
}

// The socket closes: no direct send may write any more, and a frame whose
// bytes did not all go out gets its local answer once the link is down.
void HtppClientImpl::OnClosing() {
  std::unique_lock<std::mutex> lock = NetSendLock();
  direct_ok_ = false;
  if (unsent_frame_ != nullptr) {
    lost_frame_ = unsent_frame_;
    unsent_frame_ = nullptr;
  }
  unsent_.clear();
  has_unsent_.store(false, std::memory_order_seq_cst);
}

void HtppClientImpl::AnswerUnfinishedDirectSend() {
  Msg* m = lost_frame_;
  if (m == nullptr) return;
  lost_frame_ = nullptr;
  AnswerLocally(*m, -1);
  FrameDone(m);
  spent_frames_.Flush();
}

void HtppClientImpl::RunTask(TaskNode& task) {
  switch (task.task_type) {
    case kTaskConnect: {
      if (address_replaced_.exchange(false)) CloseReplacedLink();
      const int max_connect = Reconnect().max_connect.load();
      if (max_connect >= 1 && connect_count_.load() <= max_connect) {
        ++connect_count_;
        OpenConnection();
      }
      break;
    }
    case kTaskDisconnect:
      if (socket() != ec::kInvalidSocket) Close();
      break;
    case kTaskLoginGW:
      if (!login_gw_fatal_ && connected_) SendLoginGW();
      break;
    case kTaskSend:
      SendFrame(static_cast<Msg&>(task));
      break;
    default:
      ZLOG_ERROR("Bug, unsupported task_data.type:{}", task.task_type);
      break;
  }
}

int HtppClientImpl::ExpectedWireBytes(size_t n) const {
  const uint16_t suite = session().cipher_suite();
  const size_t mac = (suite == 0x002F || suite == 0x0035) ? 20 : 32;
  size_t total = 0;
  for (size_t off = 0; off < n; off += ec::tls::kMaxWriteContent) {
    size_t piece = n - off < ec::tls::kMaxWriteContent ? n - off : ec::tls::kMaxWriteContent;
    total += 5 + 16 + ((piece + mac + 1 + 15) / 16) * 16;  // header, IV, padded content
  }
  return static_cast<int>(total);
}

void HtppClientImpl::SendFrame(Msg& msg) {
  // A frame queued while the link was down or its handshake is still running
  // never touches the socket: the connection being set up stays untouched.
  if (!connected_ || state() != kConnected || tls_state() != kTlsEstablished) {
    AnswerLocally(msg, -1);
    return;
  }
  const int size = static_cast<int>(msg.frame.size());
  const int expected = ExpectedWireBytes(msg.frame.size());
  int r = LockedSend(msg.frame.data(), size);
  if (r == expected) return;
  // A record that went out in part leaves the stream unusable: drop the link.
  if (r >= 0 && socket() != ec::kInvalidSocket) Close();
  AnswerLocally(msg, r);
}

void HtppClientImpl::AnswerLocally(const Msg& msg, int sent) {
  ZLOG_ERROR(
      "tls_client send failed, ret:{}, seqno:{}, msgtype:{}, cid:{}, msg_guid:{}, user_key:{}, "
      "msg_size:{}, sent_size:{}",
      kHtppSendFailed, msg.seqno, msg.msgtype, msg.cid, msg.msg_guid, msg.user_key,
      msg.frame.size(), sent);
  zor::Htpp* env = new (std::nothrow) zor::Htpp();
  if (env == nullptr) {
    ZLOG_ERROR("OOM err, new Htpp failed");
    return;
  }
  HtppMsg answer(env);
  FillLocalFailureAnswer(msg, env);
  if (cb_.on_recv_msg) cb_.on_recv_msg(answer);
}

bool HtppClientImpl::ReconnectDue() {
  if (stopping_) return false;
  const int max_connect = Reconnect().max_connect.load();
  const int count = connect_count_.load();
  if (count <= 0 || max_connect <= 0 || count > max_connect) return false;
  std::lock_guard<std::mutex> lock(config_mutex_);
  return !server_ip_.empty() && server_port_ != 0;
}

void HtppClientImpl::OpenConnection() {
  ZLOG_INFO("Start connection now");
  std::string ip, cert;
  uint16_t port;
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    ip = server_ip_;
    port = server_port_;
    cert = cert_file_;
  }
  if (!InstallPin(cert, ip, port)) {
    OnConnectFailed();
    return;
  }
  socket_open_ = true;  // cleared by the failure path, also one run inside Open
  if (Open(ip.c_str(), port, GetLinkTiming().connect_limit_sec.load())) {
    ZLOG_INFO("Open connection success, server:{}:{}, cert_file:{}, connect_count:{}", ip, port,
              cert, connect_count_.load());
    return;
  }
  ZLOG_ERROR("Open connection fail, server:{}:{}, cert_file:{}, connect_count:{}", ip, port, cert,
             connect_count_.load());
  OnConnectFailed();  // an attempt that fails at once still waits its back-off
}

void HtppClientImpl::RetryConnection() {
  std::string ip, cert;
  uint16_t port;
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    ip = server_ip_;
    port = server_port_;
    if (pin_unusable_) cert = cert_file_;
  }
  ++connect_count_;
  // The pin is loaded once per start; only a failed load is tried again.
  if (pin_unusable_ && !InstallPin(cert, ip, port)) {
    OnConnectFailed();
    return;
  }
  socket_open_ = true;  // cleared by the failure path, also one run inside Open
  if (Open(ip.c_str(), port, GetLinkTiming().connect_limit_sec.load())) {
    ZLOG_INFO("Retry open connection success, server:{}:{}, connect_count:{}", ip, port,
              connect_count_.load());
    PollFor(GetLinkTiming().connecting_poll_ms.load());
    return;
  }
  ZLOG_ERROR("Retry open connection fail, server:{}:{}, connect_count:{}", ip, port,
             connect_count_.load());
  OnConnectFailed();
}

// A pin file that is there but cannot be used (not DER, damaged, too large)
// fails the attempt: connecting anyway would authenticate no server at all.
// The failure reaches the session as a failed gateway login with its text,
// then as a failed connection. Without a file (it went away since the start)
// the attempt goes on with the pin installed before, if any.
bool HtppClientImpl::InstallPin(const std::string& cert, const std::string& ip, uint16_t port) {
  if (cert.empty() || ec::tls::initca(&session(), cert.c_str())) {
    pin_unusable_ = false;
    return true;
  }
  ZLOG_ERROR("initca fail, ip:{}, port:{}, cert_file:{}", ip, port, cert);
  struct stat st;
  if (stat(cert.c_str(), &st) != 0) {
    pin_unusable_ = false;
    return true;
  }
  pin_unusable_ = true;
  char text[256];
  snprintf(text, sizeof(text), "Pinned certificate could not be read, cert_file:%s", cert.c_str());
  ZLOG_ERROR("{}", text);
  if (cb_.on_login_gw) cb_.on_login_gw(kHtppCertFile, text);
  return false;
}

void HtppClientImpl::CloseReplacedLink() {
  if (socket() == ec::kInvalidSocket) return;
  ZLOG_INFO("Server address or pin changed, closing the current link, server:{}", GetServerAddr());
  replacing_link_ = true;  // its disconnect callback runs, its back-off does not
  Close();
  replacing_link_ = false;
}

// Polls in slices so that a stop or a queued task is seen within a slice.
void HtppClientImpl::PollFor(int ms) {
  const int64_t end = platform::SteadyMs() + ms;
  const int32_t start_state = state();
  for (;;) {
    int64_t left = end - platform::SteadyMs();
    int slice = static_cast<int>(left < kPollSliceMs ? (left > 0 ? left : 0) : kPollSliceMs);
    WaitLink(slice);
    if (left <= kPollSliceMs || state() != start_state || stopping_ || !tasks_.Idle()) return;
    if (start_state == kConnected && !login_gw_ok_ && connected_) {
      // Keep the resend timing of the login while waiting for its answer.
      const LinkTiming& t = GetLinkTiming();
      if (platform::SteadyMs() - login_gw_sent_at_ms_.load() >=
          int64_t{t.login_resend_sec.load()} * t.second_ms.load())
        return;
    }
    if (start_state == kConnected && login_gw_ok_) return;
  }
}

// Nothing to do while closed: wait for a task instead of spinning.
void HtppClientImpl::IdleWait() { WaitLink(GetLinkTiming().idle_wait_ms.load()); }

int HtppClientImpl::ReadyWaitMs() {
  int ms = GetLinkTiming().ready_wait_ms.load();
  if (cb_.next_idle_ms) {
    const int due = cb_.next_idle_ms();
    if (due >= 0 && due < ms) ms = due;
  }
  return ms < 0 ? 0 : ms;
}

void HtppClientImpl::WaitLink(int ms) {
  pollfd fds[2];
  nfds_t n = 0;
  const ec::socket_t s = socket();
  const int32_t st = state();
  const bool with_socket = s != ec::kInvalidSocket && st != kClosed;
  if (with_socket) {
    // A connect completes as writable; everything after it is read.
    fds[n++] = pollfd{s, static_cast<short>(st == kConnecting ? POLLOUT : POLLIN), 0};
  }
  const int wake_index = static_cast<int>(n);
  if (wake_fd_ >= 0) {
    fds[n++] = pollfd{wake_fd_, POLLIN, 0};
  } else if (ms > 1) {
    ms = 1;  // nothing can wake us: look at the queue every millisecond
  }
  // Producers write the eventfd only while the flag says the thread sleeps:
  // it is raised only when nothing is queued, and taken back at once when
  // something came meanwhile.
  bool raised = false;
  if (tasks_.Idle() && !has_unsent_.load(std::memory_order_relaxed)) {
    idle_waiting_.store(true, std::memory_order_seq_cst);
    raised = true;
    if (!tasks_.Idle() || has_unsent_.load(std::memory_order_seq_cst)) {
      idle_waiting_.store(false, std::memory_order_relaxed);
      raised = false;
      ms = 0;
    }
  } else {
    ms = 0;
  }
  int r = ::poll(fds, n, ms);
  if (raised) idle_waiting_.store(false, std::memory_order_relaxed);
  if (r > 0 && wake_fd_ >= 0 && fds[wake_index].revents != 0) {
    uint64_t count;
    ssize_t got = read(wake_fd_, &count, sizeof(count));
    (void)got;
  }
  // Ready data or an ended connect is taken now; a connect also needs its
  // time limit checked when nothing happened.
  if (with_socket && (st != kConnected || (r > 0 && fds[0].revents != 0))) Poll(0);
}

void HtppClientImpl::OnConnectFailed() { LinkDown("Connect failed"); }

void HtppClientImpl::OnDisconnected() {
  ec::tls_c::OnDisconnected();
  LinkDown("Disconnected");
}

void HtppClientImpl::LinkDown(const char* what) {
  socket_open_ = false;
  connected_ = false;
  login_gw_ok_ = false;
  login_gw_error_ = 0;
  login_gw_event_.Reset();
  const ReconnectSettings& rs = Reconnect();
  int wait = rs.base_wait_sec.load() + 3 * wait_count_;
  if (wait > rs.max_wait_sec.load()) {
    wait = rs.base_wait_sec.load();
    wait_count_ = 0;
  }
  ++wait_count_;
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    ZLOG_INFO("{}, server:{}:{}, session_id:{}, wait_count:{}, wait_sec:{}", what, server_ip_,
              server_port_, session_id_, wait_count_, wait);
    counter_id_.clear();
    session_id_.clear();
  }
  if (!stopping_ && cb_.on_disconnect) cb_.on_disconnect();
  AnswerUnfinishedDirectSend();  // before the frames still queued, as it was handed over before them
  // The back-off: skipped while stopping, and cut short by a stop. It is
  // waited by the next pass (RunOnce), after every queued frame has been
  // answered locally, not here, where a send may still be under way.
  if (wait > 0 && !stopping_ && !replacing_link_)
    backoff_ms_ = int64_t{wait} * GetLinkTiming().second_ms.load();
}

void HtppClientImpl::OnTlsEstablished() {
  reassembly_.Clear();
  payload_.clear();
  wait_count_ = 0;
  connected_ = true;
  login_gw_ok_ = false;
  login_gw_error_ = 0;
  login_gw_event_.Reset();
  {
    std::lock_guard<std::mutex> lock(config_mutex_);
    session_id_.clear();
    ZLOG_INFO("Connected, server:{}:{}", server_ip_, server_port_);
  }
  SendLoginGW();
  ++established_count_;
  if (established_count_ > 1 && cb_.on_reconnected) cb_.on_reconnected();
}

void HtppClientImpl::OnAppData(const void* data, int length) {
  int r = reassembly_.Append(data, length, payload_);
  while (r == 1) {
    HtppPack::decodeHtpp(payload_, *this);
    r = reassembly_.Extract(payload_);
  }
  if (r < 0) {
    ZLOG_ERROR("Invalid pkg, nbytes:{}", length);
    reassembly_.Clear();
  }
}

bool HtppClientImpl::LoginGWSettled() const {
  if (!login_gw_ok_) return false;
  std::lock_guard<std::mutex> lock(config_mutex_);
  return !session_id_.empty();
}

void HtppClientImpl::OnRecvEnvelope(const HtppMsg& msg) {
  if (cb_.on_recv_msg) cb_.on_recv_msg(msg);
}

}  // namespace ZOR
