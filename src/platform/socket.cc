/*
 * Wraps the POSIX calls for a non-blocking IPv4 TCP client. ConnectIpv4 starts a connect and
 * returns at once. WaitSocket then polls for writability or readability, and TakeSocketError reads
 * how the connect ended. SendSome and RecvSome each make a single call, and IsWouldBlock and
 * IsConnectPending sort their errno into retry cases. No state is kept between calls; the
 * descriptor is all they share.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/clock.h"

namespace platform {

int WaitSocket(socket_t s, int flags, int ms) {
    if (s < 0) return -1;
    pollfd p{};
    p.fd = s;
    if (flags & kWaitRead) p.events |= POLLIN;
    if (flags & kWaitWrite) p.events |= POLLOUT;
    // A negative wait is taken as zero, so poll only looks and never blocks without limit.
    if (ms < 0) ms = 0;
    const int64_t deadline = SteadyMs() + ms;
    int r;
    for (;;) {
        r = poll(&p, 1, ms);
        if (r >= 0 || errno != EINTR) break;
        // After EINTR the wait resumes with what is left of the first deadline: with 100 ms asked
        // and 30 already spent, poll gets 70.
        int64_t left = deadline - SteadyMs();
        if (left <= 0) return 0;
        ms = static_cast<int>(left);
    }
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (p.revents & (POLLERR | POLLNVAL)) return -1;
    int ready = 0;
    if ((flags & kWaitRead) && (p.revents & (POLLIN | POLLHUP))) ready |= kWaitRead;
    if ((flags & kWaitWrite) && (p.revents & POLLOUT)) ready |= kWaitWrite;
    // A hang-up on a socket waited on only for writing is reported as an error rather than as
    // nothing ready.
    if (ready == 0 && (p.revents & POLLHUP)) return -1;
    return ready;
}

void CloseSocket(socket_t s) {
    if (s >= 0) close(s);
}

bool ParseIpv4(const char* text, uint32_t* out) {
    if (text == nullptr || *text == '\0') return false;
    in_addr a{};
    // inet_pton accepts only the strict dotted-decimal form.
    if (inet_pton(AF_INET, text, &a) != 1) return false;
    if (a.s_addr == INADDR_NONE) return false;
    *out = a.s_addr;
    return true;
}

socket_t ConnectIpv4(const char* address, uint16_t port, int* result) {
    uint32_t ip = 0;
    if (port == 0 || !ParseIpv4(address, &ip)) return kInvalidSocket;
    socket_t s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return kInvalidSocket;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = ip;
    int r = connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    // The socket is returned even when connect failed at once; the caller reads *result and must
    // close it.
    if (result != nullptr) *result = r == 0 ? 0 : errno;
    return s;
}

// EINTR counts as would-block, so the caller simply retries an interrupted send or recv.
bool IsWouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

bool IsConnectPending(int err) { return err == EINPROGRESS || err == EALREADY || err == EINTR; }

int TakeSocketError(socket_t s) {
    int err = 0;
    socklen_t len = sizeof(err);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

ssize_t SendSome(socket_t s, const void* data, size_t n) { return send(s, data, n, MSG_NOSIGNAL); }

ssize_t RecvSome(socket_t s, void* data, size_t n) { return recv(s, data, n, 0); }

bool SetNoDelay(socket_t s, bool on) {
    int v = on ? 1 : 0;
    return setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &v, sizeof(v)) == 0;
}

bool SetKeepAlive(socket_t s, int idle_ms, int interval_ms, int count) {
    int on = 1;
    if (setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0) return false;
    // The kernel counts in whole seconds; anything below one second is one.
    int idle = idle_ms >= 1000 ? idle_ms / 1000 : 1;
    int interval = interval_ms >= 1000 ? interval_ms / 1000 : 1;
    if (setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle)) != 0) return false;
    if (setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval)) != 0) return false;
    // A count of zero or less leaves the kernel's probe count as it is; an idle time of 1500 ms
    // becomes 1 s.
    if (count > 0 && setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof(count)) != 0)
        return false;
    return true;
}

}  // namespace platform
