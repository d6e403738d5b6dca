// Blocking IPv4 TCP client socket calls bounded by time-outs (poll, never select).
//
// Every call is safe on any thread for distinct sockets; a socket is used by one
// sender and one receiver at a time. Nothing raises SIGPIPE (MSG_NOSIGNAL).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Connects to a dotted-decimal IPv4 host within timeout_ms. No name is resolved.
// Returns a blocking socket, or -1 (null/empty host, address 0, port 0, refused,
// unreachable or time-out). A refused connect is not mistaken for success: the
// socket must report SO_ERROR 0 once writable.
int TimedConnect(const char* host, uint16_t port, int timeout_ms);

// Sends all `size` bytes, waiting up to timeout_ms in total for the socket to take
// them. Returns `size` when all went out; 0 when nothing could be written in time
// (the stream is untouched); -1 on an error or when the time ran out after part of
// the data was written (the stream is torn and the connection must be dropped).
long TimedSendAll(int fd, const void* data, size_t size, int timeout_ms);

// Waits up to timeout_ms for data and reads at most `size` bytes once.
// Returns the byte count, 0 on time-out, -1 on an error or when the peer closed.
long TimedRecv(int fd, void* buf, size_t size, int timeout_ms);

// SO_KEEPALIVE plus idle time and probe interval (TCP_KEEPIDLE / TCP_KEEPINTVL).
bool SetTcpKeepAlive(int fd, int idle_ms, int interval_ms);

// SO_RCVBUF; false when the kernel refuses it.
bool SetRecvBufferSize(int fd, int bytes);

}  // namespace platform
