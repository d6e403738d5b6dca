// Thin POSIX socket layer shared by the clients of both libraries.
//
// Every socket made here is non-blocking and close-on-exec; every send uses
// MSG_NOSIGNAL so that a peer closing a connection never raises SIGPIPE in the
// host process. Waits use poll(), which has no descriptor-number limit.
// All functions are thread-safe; a socket itself is used by one thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform {

using socket_t = int;
constexpr socket_t kInvalidSocket = -1;

// Flags of WaitSocket, and the bits of its result.
constexpr int kWaitRead = 1;
constexpr int kWaitWrite = 2;

// Waits up to `ms` milliseconds (0: just look) for the socket to become
// readable (kWaitRead) and/or writable (kWaitWrite).
// Returns -1 when the wait fails or the socket has an error condition pending
// (a failed connect shows here), 0 on time-out, else the kWait* bits that are
// ready. A hang-up while waiting for reading counts as readable, so that the
// reader sees the end of the stream.
int WaitSocket(socket_t s, int flags, int ms);

// Closes a socket; kInvalidSocket is ignored.
void CloseSocket(socket_t s);

// Parses a dotted IPv4 address (four decimal parts, no names). The limited
// broadcast address 255.255.255.255 is refused. `out` gets network order.
bool ParseIpv4(const char* text, uint32_t* out);

// Creates a non-blocking IPv4 TCP socket and starts connecting it.
// Returns kInvalidSocket for a bad address, port 0 or a failed socket();
// otherwise the socket, with `*result` 0 when the connect completed at once,
// else the errno of connect() (IsConnectPending while it is under way).
socket_t ConnectIpv4(const char* address, uint16_t port, int* result);

// True for the errno values of send()/recv() that mean "try again later".
bool IsWouldBlock(int err);

// True for the errno values of connect() that mean "still connecting"
// (an interrupted connect goes on in the background).
bool IsConnectPending(int err);

// The pending error of the socket (SO_ERROR), read and cleared; a failed
// getsockopt gives its errno.
int TakeSocketError(socket_t s);

// One send() with MSG_NOSIGNAL. Returns the bytes sent or -1 with errno set.
ssize_t SendSome(socket_t s, const void* data, size_t n);

// One recv(). Returns the bytes read, 0 at the end of the stream, or -1 with
// errno set.
ssize_t RecvSome(socket_t s, void* data, size_t n);

bool SetNoDelay(socket_t s, bool on);

// Turns on TCP keep-alive: first probe after `idle_ms` of silence, then one
// every `interval_ms`, `count` probes before the connection is dropped.
bool SetKeepAlive(socket_t s, int idle_ms, int interval_ms, int count);

}  // namespace platform
