// Socket functions of the base library, shared by ec::tcp_c and ec::tls_c.
// Thread-safe; a socket itself is used by one thread at a time.
#pragma once

#include <cstdint>

#include "platform/socket.h"

namespace ec {

using socket_t = platform::socket_t;
constexpr socket_t kInvalidSocket = platform::kInvalidSocket;

// Flags and result bits of socket_wait.
constexpr int kWaitRead = platform::kWaitRead;
constexpr int kWaitWrite = platform::kWaitWrite;

// Waits up to `ms` for readability (flag 1) and/or writability (flag 2).
// -1: the wait failed or the socket has an error pending; 0: time-out; else
// bit 0 readable, bit 1 writable.
int socket_wait(socket_t s, int flags, int ms);

// Sends all `length` bytes, waiting in slices of 100 ms while the socket is
// full, for at most `limit_ms` from the first time it had to wait.
// Returns the bytes sent (below `length` when the limit ran out; callers
// compare) or -1 on a socket error or bad arguments. Never raises SIGPIPE.
int send_all(socket_t s, const void* data, int length, int limit_ms);

// SO_KEEPALIVE with the first probe after 30 s of silence and one every 5 s
// (fast: 5 s and 1 s).
bool set_keepalive(socket_t s, bool fast);

// Starts a non-blocking connect to a dotted IPv4 address (no name lookup).
// Returns kInvalidSocket for a bad address or port 0 or when no socket can
// be made; else the socket, with `*result` 0 when connected at once or the
// errno of connect().
socket_t connect_nonblock(const char* address, uint16_t port, int* result);

// Time limits of the TCP and TLS clients, read at each use. The defaults are
// the documented ones; tests shorten them.
struct tcp_timing {
    int send_limit_ms = 4000;      // limit of send_all for every Send
    int connect_second_ms = 1000;  // length of one second of a connect time limit
};
tcp_timing& TcpTiming();

}  // namespace ec
