/*
 * Gives blocking-style IPv4 TCP client calls that each end within a time limit. TimedConnect makes
 * the socket non-blocking for the handshake, waits for writability and checks SO_ERROR, then hands
 * back a blocking socket. TimedSendAll and TimedRecv wait with poll and then send or recv with
 * MSG_DONTWAIT, so no call blocks past its deadline. PollOne and RemainingMs keep the total wait
 * bounded across EINTR restarts.
 */
#include "platform/timed_tcp.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace platform {
namespace {

bool SetBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline that is past or now gives 0, so poll only looks; duration_cast truncates, so 0.9
    // ms left also gives 0.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// poll() for one event, restarting on EINTR; returns poll's result.
int PollOne(int fd, short events, int timeout_ms, short* revents) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd p{fd, events, 0};
        int rc = poll(&p, 1, timeout_ms);
        if (rc < 0 && errno == EINTR) {
            // Each restart waits only for what remains, so signals never stretch the total wait
            // past timeout_ms.
            timeout_ms = RemainingMs(deadline);
            continue;
        }
        *revents = p.revents;
        return rc;
    }
}

}  // namespace

int TimedConnect(const char* host, uint16_t port, int timeout_ms) {
    if (!host || !*host || port == 0) return -1;
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host, &addr.sin_addr) != 1 || addr.sin_addr.s_addr == 0) return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return -1;
    if (!SetBlocking(fd, false)) {
        close(fd);
        return -1;
    }
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // EINPROGRESS means the handshake goes on in the background; any other errno fails at once.
    if (rc != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    if (rc != 0) {
        short rev = 0;
        // Only a result of 1 means the socket became writable; 0 is a time-out and -1 a poll
        // error.
        if (PollOne(fd, POLLOUT, timeout_ms, &rev) != 1) {
            close(fd);
            return -1;
        }
        int err = 0;
        socklen_t len = sizeof err;
        // A failed handshake also makes the socket writable; SO_ERROR tells a refused connect from
        // a completed one.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            return -1;
        }
    }
    if (!SetBlocking(fd, true)) {
        close(fd);
        return -1;
    }
    int one = 1;
    // The result is not checked: the connection stands even without TCP_NODELAY.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

long TimedSendAll(int fd, const void* data, size_t size, int timeout_ms) {
    if (fd < 0) return -1;
    const char* p = static_cast<const char*>(data);
    size_t sent = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (sent < size) {
        short rev = 0;
        int rc = PollOne(fd, POLLOUT, RemainingMs(deadline), &rev);
        if (rc < 0) return -1;
        // A time-out before any byte has left returns 0 and the stream is intact; after a partial
        // send, for example 6000 of 10000 bytes, it returns -1.
        if (rc == 0) return sent == 0 ? 0 : -1;
        if (rev & (POLLERR | POLLNVAL)) return -1;
        // MSG_DONTWAIT keeps this send from blocking on the otherwise blocking socket; EAGAIN
        // after a wake-up loops back to poll with the remaining time.
        ssize_t n = send(fd, p + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return -1;
        }
        sent += static_cast<size_t>(n);
    }
    return static_cast<long>(sent);
}

long TimedRecv(int fd, void* buf, size_t size, int timeout_ms) {
    if (fd < 0) return -1;
    // Under a steady stream data is usually there already: read first, wait after.
    for (;;) {
        ssize_t n = recv(fd, buf, size, MSG_DONTWAIT);
        if (n > 0) return static_cast<long>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // A recv of 0 (the peer closed) and hard errors both end here as -1.
        return -1;
    }
    short rev = 0;
    int rc = PollOne(fd, POLLIN, timeout_ms, &rev);
    if (rc < 0) return -1;
    if (rc == 0) return 0;
    // An error that still has data to read falls through, so the data is read first.
    if ((rev & (POLLERR | POLLNVAL)) && !(rev & POLLIN)) return -1;
    for (;;) {
        ssize_t n = recv(fd, buf, size, MSG_DONTWAIT);
        if (n > 0) return static_cast<long>(n);
        if (n < 0 && errno == EINTR) continue;
        // Readiness with nothing to read is reported as a time-out.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1;
    }
}

bool SetTcpKeepAlive(int fd, int idle_ms, int interval_ms) {
    int on = 1;
    int idle = idle_ms >= 1000 ? idle_ms / 1000 : 1;
    // Both values are whole seconds, at least 1: 2500 ms gives 2. The && chain stops at the first
    // failing option, and the probe count stays the kernel's.
    int intvl = interval_ms >= 1000 ? interval_ms / 1000 : 1;
    return setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intvl, sizeof intvl) == 0;
}

bool SetRecvBufferSize(int fd, int bytes) {
    return setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

}  // namespace platform
