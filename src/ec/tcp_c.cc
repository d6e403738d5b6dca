/*
 * Implements a non-blocking TCP client driven by Poll. Open starts the connect, and each Poll
 * moves a state machine from kConnecting through an optional SOCKS5 greeting and connect request
 * to kConnected, where received chunks are read and handed to OnRecv. Failures before kConnected
 * go through FailConnect to OnConnectFailed, and losses after it go through Close to
 * OnDisconnected. proxy_buffer_ gathers proxy replies until they are complete. t_in_recv tracks
 * OnRecv nesting so that SendAllReading never reads from inside a handler.
 */
#include "ec/tcp_c.h"

#include <errno.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/clock.h"

namespace ec {
namespace {

constexpr size_t kProxyBufferReserve = 1024;
constexpr size_t kProxyReadChunk = 256;

// OnRecv handlers running on this thread. A send from inside one (an
// answer written while the chunk is handled) must not read: the newer data
// would be handed over before the rest of that chunk.
thread_local int t_in_recv = 0;

// The counter brackets each OnRecv call, nested ones included, so SendAllReading can tell that it
// runs inside a handler.
void DeliverRecv(tcp_c* c, const void* data, int n) {
    ++t_in_recv;
    c->OnRecv(data, n);
    --t_in_recv;
}

// Copies at most 39 characters; null gives an empty text.
void CopyText(char (&dst)[40], const char* src) {
    // A longer text is cut to 39 characters. For proxy_host_, that also shortens the name sent in
    // the SOCKS5 request.
    size_t n = src == nullptr ? 0 : strnlen(src, sizeof(dst) - 1);
    if (n > 0) memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

tcp_c::tcp_c() : connect_start_ms_(platform::SteadyMs()) {
    proxy_buffer_.Reserve(kProxyBufferReserve);
}

tcp_c::~tcp_c() { platform::CloseSocket(socket_); }

void tcp_c::CloseSocket() {
    // OnClosing runs only while a socket is open, so a second close does not notify again.
    if (socket_ != kInvalidSocket) OnClosing();
    platform::CloseSocket(socket_);
    socket_ = kInvalidSocket;
    state_ = kClosed;
    // Cleared so that a later Open does not report this attempt's error.
    pending_connect_error_ = 0;
}

bool tcp_c::Open(const char* address, uint16_t port, int limit_seconds, const char* proxy_host,
                 uint16_t proxy_port) {
    // While a socket is open, Open succeeds without doing anything. The owner must close first
    // before connecting anywhere else.
    if (socket_ != kInvalidSocket) return true;
    connect_limit_s_ = limit_seconds;
    // The limit and start time are set before the argument checks, so ConnectTimeExceeded always
    // measures from this attempt.
    connect_start_ms_ = platform::SteadyMs();
    if (address == nullptr || address[0] == '\0' || port == 0) return false;
    CopyText(address_, address);
    port_ = port;
    CopyText(proxy_host_, proxy_host);
    proxy_port_ = proxy_port;

    int result = 0;
    socket_t s = connect_nonblock(address, port, &result);
    if (s == kInvalidSocket) return false;
    socket_ = s;
    proxy_buffer_.clear();
    proxy_buffer_.Reserve(kProxyBufferReserve);
    if (result != 0) {
        // A connect refused at once is reported by the next Poll, exactly like
        // one that fails later, so the owner's failure handling always runs.
        state_ = kConnecting;
        // An in-progress result leaves the error at 0, and PollConnecting waits for writability.
        // Any other errno is kept and fails the attempt on the next Poll.
        if (!platform::IsConnectPending(result)) pending_connect_error_ = result;
        return true;
    }
    ConnectCompleted();
    // ConnectCompleted may already have failed the proxy greeting and closed the socket, which
    // shows here as kClosed.
    return state_ != kClosed;
}

void tcp_c::ConnectCompleted() {
    // With both a proxy host and port, the socket's peer is treated as a SOCKS5 server, and
    // proxy_host_:proxy_port_ becomes the target named in the connect request.
    if (proxy_host_[0] == '\0' || proxy_port_ == 0) {
        state_ = kConnected;
        OnConnected();
        return;
    }
    if (SendProxyGreeting()) {
        state_ = kProxyGreetingSent;
    } else {
        FailConnect();
    }
}

void tcp_c::Poll(int wait_ms) {
    OnPoll(wait_ms);
    if (state_ == kClosed || socket_ == kInvalidSocket) {
        // Without a socket, Poll still sleeps wait_ms, so an owner looping on it does not spin.
        if (wait_ms >= 1) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        return;
    }
    switch (state_) {
        case kConnecting:
            PollConnecting(wait_ms);
            break;
        case kProxyGreetingSent:
            PollProxyGreeting(wait_ms);
            break;
        case kProxyConnectSent:
            PollProxyConnect(wait_ms);
            break;
        default:
            PollReceive(wait_ms);
            break;
    }
}

bool tcp_c::ConnectTimeExceeded() const {
    int64_t elapsed = platform::SteadyMs() - connect_start_ms_;
    // A 10-second limit with connect_second_ms at 1000 fails once more than 10000 ms have passed.
    // Tests shrink the second.
    return elapsed > static_cast<int64_t>(connect_limit_s_) * TcpTiming().connect_second_ms;
}

void tcp_c::PollConnecting(int wait_ms) {
    if (socket_ == kInvalidSocket) return;
    // An error recorded by Open fails the attempt here, from Poll, rather than inside Open.
    if (pending_connect_error_ != 0) {
        FailConnect();
        return;
    }
    int r = socket_wait(socket_, kWaitWrite, wait_ms);
    if (r < 0) {
        FailConnect();
        return;
    }
    if (r & kWaitWrite) {
        // Linux shows a refused connect as writable: only SO_ERROR == 0 means
        // the connection is up.
        if (platform::TakeSocketError(socket_) != 0) {
            FailConnect();
        } else {
            ConnectCompleted();
        }
        return;
    }
    // Neither writable nor failed means the connect is still pending, until the limit runs out.
    if (ConnectTimeExceeded()) FailConnect();
}

void tcp_c::PollReceive(int wait_ms) {
    if (socket_ == kInvalidSocket) return;
    char buf[kRecvChunk];
    // What is there already is taken without a wait first (the owner has
    // usually polled the socket just before).
    ssize_t n = platform::RecvSome(socket_, buf, sizeof(buf));
    if (n > 0) {
        DeliverRecv(this, buf, static_cast<int>(n));
        return;
    }
    // Zero means the peer closed. Any error other than would-block ends the link.
    if (n == 0 || !platform::IsWouldBlock(errno)) {
        Close();
        return;
    }
    int r = socket_wait(socket_, kWaitRead, wait_ms);
    // A time-out leaves the link open. A failed wait (r < 0) still reads once, so data queued
    // before the error is delivered.
    if (r == 0) return;
    // A pending error may still come after data the peer sent before it:
    // read first, so that nothing received is lost.
    n = platform::RecvSome(socket_, buf, sizeof(buf));
    if (n > 0) {
        DeliverRecv(this, buf, static_cast<int>(n));
        return;
    }
    // Would-block after a readable report is a spurious wake-up. After a failed wait, the link
    // closes regardless.
    if (n < 0 && r > 0 && platform::IsWouldBlock(errno)) return;
    Close();
}

int tcp_c::Send(const void* data, int length) {
    if (socket_ == kInvalidSocket || state_ < kConnected) return -1;
    // A bad argument is the caller's error, not a reason to drop the link.
    if (length < 0 || (data == nullptr && length > 0)) return -1;
    int r = send_all(socket_, data, length, TcpTiming().send_limit_ms);
    // A socket error closes the link and fires OnDisconnected. A short count from the time limit
    // does not, and the caller compares it with length.
    if (r < 0) Close();
    return r;
}

int tcp_c::SendAllReading(const void* data, int length, int limit_ms) {
    // Kept locally because OnRecv, called below, may close or replace socket_.
    const socket_t s = socket_;
    if (s == kInvalidSocket || length < 0 || (data == nullptr && length > 0)) return -1;
    constexpr int kSliceMs = 100;
    const auto* p = static_cast<const char*>(data);
    int sent = 0;
    int64_t last_progress = platform::SteadyMs();
    for (;;) {
        ssize_t n = 0;
        if (length > sent) n = platform::SendSome(s, p + sent, static_cast<size_t>(length - sent));
        if (n < 0) {
            if (!platform::IsWouldBlock(errno) && errno != ENOBUFS) return -1;
            n = 0;
        }
        if (n > 0) {
            sent += static_cast<int>(n);
            last_progress = platform::SteadyMs();
        }
        if (sent >= length) return sent;
        // Inside a handler, it waits only for writability, so newer data is never handed over
        // ahead of the chunk still being processed.
        const bool may_read = t_in_recv == 0;
        int r = socket_wait(s, may_read ? kWaitRead | kWaitWrite : kWaitWrite, kSliceMs);
        if (r < 0) return -1;
        if (may_read && (r & kWaitRead)) {
            char buf[kRecvChunk];
            ssize_t got = platform::RecvSome(s, buf, sizeof(buf));
            if (got > 0) {
                DeliverRecv(this, buf, static_cast<int>(got));
                // A changed socket or state after the handler means the link was closed or
                // replaced, so the send stops.
                if (socket_ != s || state_ != kConnected) return -1;
            } else if (got == 0 || !platform::IsWouldBlock(errno)) {
                return -1;
            }
        }
        // Unlike send_all, the limit counts from the last progress. Each accepted byte restarts
        // the limit_ms window.
        if (platform::SteadyMs() - last_progress >= limit_ms) return sent;
    }
}

void tcp_c::OnConnected() {
    if (no_delay_) platform::SetNoDelay(socket_, true);
    if (keep_alive_) set_keepalive(socket_, false);
}

void tcp_c::Close() {
    if (socket_ == kInvalidSocket) return;
    CloseSocket();
    OnDisconnected();
}

void tcp_c::FailConnect() {
    CloseSocket();
    OnConnectFailed();
}

// ---- SOCKS5 (no authentication, connect by domain name) ---------------------
//
//   greeting   05 01 00                      version 5, one method: none
//   reply      05 00                         method "none" accepted
//   request    05 01 00 03 len host port     connect, domain-name address,
//                                            port most significant byte first
//   reply      05 00 00 atyp addr port       atyp 1: 4-byte address,
//                                            3: length byte + name, 4: 16 bytes

bool tcp_c::SendProxyGreeting() {
    static const uint8_t kGreeting[3] = {0x05, 0x01, 0x00};
    return send_all(socket_, kGreeting, 3, TcpTiming().send_limit_ms) == 3;
}

bool tcp_c::SendProxyConnect() {
    // Room for the five header bytes, up to 39 name bytes and the two port bytes.
    uint8_t req[7 + sizeof(proxy_host_)];
    size_t n = strnlen(proxy_host_, sizeof(proxy_host_) - 1);
    req[0] = 0x05;
    req[1] = 0x01;
    req[2] = 0x00;
    req[3] = 0x03;
    // The name length fits one byte because CopyText kept it under 40.
    req[4] = static_cast<uint8_t>(n);
    memcpy(req + 5, proxy_host_, n);
    // Port, high byte first: 443 is sent as 0x01 0xBB.
    req[5 + n] = static_cast<uint8_t>(proxy_port_ >> 8);
    req[6 + n] = static_cast<uint8_t>(proxy_port_);
    int len = static_cast<int>(7 + n);
    return send_all(socket_, req, len, TcpTiming().send_limit_ms) == len;
}

bool tcp_c::ReadProxyReply(int wait_ms) {
    int r = socket_wait(socket_, kWaitRead, wait_ms);
    if (r < 0) {
        FailConnect();
        return false;
    }
    // Silence fails the attempt only once the whole connect limit, counted from Open, is spent.
    if (r == 0) {
        if (ConnectTimeExceeded()) FailConnect();
        return false;
    }
    uint8_t buf[kProxyReadChunk];
    ssize_t n = platform::RecvSome(socket_, buf, sizeof(buf));
    if (n > 0) {
        // Replies may arrive in pieces. The callers parse only once enough bytes have gathered.
        proxy_buffer_.Append(buf, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && platform::IsWouldBlock(errno)) {
        if (ConnectTimeExceeded()) FailConnect();
        return false;
    }
    FailConnect();
    return false;
}

void tcp_c::PollProxyGreeting(int wait_ms) {
    // Judges the method reply only once both of its bytes are there.
    if (!ReadProxyReply(wait_ms) || proxy_buffer_.size() < 2) return;
    const uint8_t* p = proxy_buffer_.data();
    if (p[0] != 0x05 || p[1] != 0x00) {
        FailConnect();
        return;
    }
    // Any bytes past the two-byte reply are dropped along with it.
    proxy_buffer_.clear();
    if (SendProxyConnect()) {
        state_ = kProxyConnectSent;
    } else {
        FailConnect();
    }
}

void tcp_c::PollProxyConnect(int wait_ms) {
    if (!ReadProxyReply(wait_ms) || proxy_buffer_.size() < 2) return;
    const uint8_t* p = proxy_buffer_.data();
    if (p[0] != 0x05 || p[1] != 0x00) {
        FailConnect();
        return;
    }
    // Five bytes are needed to know the reply's length: the address type sits at index 3 and, for
    // a name, its length at index 4.
    if (proxy_buffer_.size() < 5) return;
    size_t reply_len;
    switch (p[3]) {
        case 0x01:
            // Four header bytes, a 4-byte address and two port bytes.
            reply_len = 10;
            break;
        case 0x03:
            // For example, a 9-byte name gives 4 header bytes, 1 length byte, 9 name bytes and 2
            // port bytes: 16 in all.
            reply_len = 7 + static_cast<size_t>(p[4]);
            break;
        case 0x04:
            // Four header bytes, a 16-byte address and two port bytes.
            reply_len = 22;
            break;
        default:
            FailConnect();
            return;
    }
    if (proxy_buffer_.size() < reply_len) return;
    // Bytes after the reply already belong to the tunnelled stream.
    proxy_buffer_.Erase(0, reply_len);
    state_ = kConnected;
    OnConnected();
    // OnConnected may close the link, so leftover bytes reach OnRecv only if it is still
    // connected.
    if (state_ == kConnected && !proxy_buffer_.empty()) {
        DeliverRecv(this, proxy_buffer_.data(), static_cast<int>(proxy_buffer_.size()));
    }
    proxy_buffer_.clear();
    // Releases the buffer's memory; it is not used again on this connection.
    proxy_buffer_.Shrink();
}

}  // namespace ec
