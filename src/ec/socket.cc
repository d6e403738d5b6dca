/*
 * Implements the shared socket helpers on top of the platform layer. send_all loops over partial
 * non-blocking sends and waits for writability between them.
 */
#include "ec/socket.h"

#include <errno.h>

#include "platform/clock.h"

namespace ec {

constexpr int kSendWaitSliceMs = 100;

tcp_timing& TcpTiming() {
    static tcp_timing timing;
    return timing;
}

int socket_wait(socket_t s, int flags, int ms) { return platform::WaitSocket(s, flags, ms); }

int send_all(socket_t s, const void* data, int length, int limit_ms) {
    if (s == kInvalidSocket || length < 0 || (data == nullptr && length > 0)) return -1;
    const auto* p = static_cast<const char*>(data);
    int sent = 0;
    int64_t deadline = 0;
    bool have_deadline = false;
    for (;;) {
        ssize_t n = 0;
        if (length > sent) n = platform::SendSome(s, p + sent, static_cast<size_t>(length - sent));
        if (n < 0) {
            // A full buffer or ENOBUFS counts as zero bytes sent and leads to a wait. Any other
            // error ends the send with -1.
            if (!platform::IsWouldBlock(errno) && errno != ENOBUFS) return -1;
            n = 0;
        }
        sent += static_cast<int>(n);
        if (sent >= length) return sent;
        if (socket_wait(s, kWaitWrite, kSendWaitSliceMs) < 0) return -1;
        int64_t now = platform::SteadyMs();
        // The deadline starts at the first wait, not at the call, so a send that never blocks is
        // never cut short. With limit_ms 4000, it stops 4 s after the socket first filled.
        if (!have_deadline) {
            deadline = now + limit_ms;
            have_deadline = true;
        }
        if (now >= deadline) return sent;
    }
}

bool set_keepalive(socket_t s, bool fast) {
    constexpr int kProbes = 10;
    return fast ? platform::SetKeepAlive(s, 5000, 1000, kProbes)
                : platform::SetKeepAlive(s, 30000, 5000, kProbes);
}

socket_t connect_nonblock(const char* address, uint16_t port, int* result) {
    int r = 0;
    socket_t s = platform::ConnectIpv4(address, port, &r);
    if (result != nullptr) *result = r;
    return s;
}

}  // namespace ec
