// ec::tcp_c: one non-blocking IPv4 TCP client connection, driven entirely by
// its owner's thread.
//
// The owner calls Open to start a connection attempt, then Poll(wait_ms) in
// its loop; Poll advances the connection (connect completion, optional SOCKS5
// proxy steps, receiving) and reports through the virtual events, which run
// on the owner's thread inside the call that caused them:
//   OnConnected      the connection is up (default: TCP_NODELAY/keep-alive)
//   OnConnectFailed  an attempt failed or ran out of time; state is closed
//   OnDisconnected   an established connection was lost or closed
//   OnRecv           bytes arrived (valid only during the call)
// An attempt ends in exactly one of OnConnected or OnConnectFailed; a
// connection ends in exactly one OnDisconnected. The object is reusable:
// Open again after it is closed. No locking: one thread uses it.
//
//   class client : public ec::tcp_c {
//     void OnRecv(const void* data, int n) override { ... }
//   };
//   client c;
//   if (c.Open("10.0.0.5", 8443, 8)) while (running) c.Poll(100);
#pragma once

#include <cstdint>

#include "ec/bytes.h"
#include "ec/socket.h"

namespace ec {

class tcp_c {
public:
    enum State : int32_t {
        kClosed = 0,
        kConnecting = 1,
        kProxyGreetingSent = 2,
        kProxyConnectSent = 3,
        kConnected = 4,
    };
    static constexpr int kDefaultConnectLimitSeconds = 8;
    static constexpr int kRecvChunk = 32768;

    tcp_c();
    // Closes an open socket without reporting any event.
    virtual ~tcp_c();
    tcp_c(const tcp_c&) = delete;
    tcp_c& operator=(const tcp_c&) = delete;

    // Sends on the connected socket (all bytes, for up to 4 s while the socket
    // is full and takes nothing). -1 without any event when not connected or for a negative
    // length or null data; a socket error closes
    // the connection with OnDisconnected and gives -1; a time-out gives the
    // partial count.
    virtual int Send(const void* data, int length);
    virtual void OnConnected();
    virtual void OnConnectFailed() {}
    virtual void OnDisconnected() {}
    virtual void OnRecv(const void* data, int length) = 0;
    virtual void OnPoll(int wait_ms) { (void)wait_ms; }
    // The open socket is about to be closed (by Close, FailConnect or a
    // failure), before any other event: the last moment it is still valid.
    virtual void OnClosing() {}

    // Starts connecting to a dotted IPv4 address. True when an attempt is under
    // way (its outcome comes through the events, also when the connect was
    // refused at once) or the object is already open (then nothing changes).
    // False, without any event, for an empty or non-IPv4 address, port 0 or
    // when no socket can be made. With a proxy target host, address:port is a
    // SOCKS5 proxy asked to reach proxy_host:proxy_port.
    bool Open(const char* address, uint16_t port, int limit_seconds = kDefaultConnectLimitSeconds,
              const char* proxy_host = nullptr, uint16_t proxy_port = 0);

    // One step of the connection; blocks at most about `wait_ms`. A closed
    // object sleeps for the wait so that the owner's loop does not spin.
    void Poll(int wait_ms);

    // Closes an open socket and reports OnDisconnected; nothing when closed.
    void Close();
    // Closes the socket (if any) and reports OnConnectFailed.
    void FailConnect();

    int32_t state() const { return state_; }
    socket_t socket() const { return socket_; }
    const char* address() const { return address_; }
    uint16_t port() const { return port_; }
    void set_no_delay(bool on) { no_delay_ = on; }
    void set_keep_alive(bool on) { keep_alive_ = on; }

protected:
    // Closes the socket and marks the object closed, without any event.
    void CloseSocket();

    // Sends all `length` bytes as Send does, but while the socket is full it
    // also waits for received data and hands it to OnRecv, so that a peer
    // which stops reading until its own writes are taken does not deadlock
    // both ends. `limit_ms` bounds the time in which no byte goes out.
    // Returns the bytes sent (below `length` when the limit ran out), or -1
    // on a socket error, when the peer closed, or when a handler closed the
    // connection meanwhile. Closes nothing itself.
    int SendAllReading(const void* data, int length, int limit_ms);

    int32_t state_ = kClosed;
    socket_t socket_ = kInvalidSocket;
    char address_[40] = {};
    uint16_t port_ = 0;
    char proxy_host_[40] = {};
    uint16_t proxy_port_ = 0;
    int32_t connect_limit_s_ = kDefaultConnectLimitSeconds;
    int64_t connect_start_ms_ = 0;  // steady clock
    bytes proxy_buffer_;
    bool no_delay_ = false;
    bool keep_alive_ = true;

private:
    void PollConnecting(int wait_ms);
    void PollReceive(int wait_ms);
    void PollProxyGreeting(int wait_ms);
    void PollProxyConnect(int wait_ms);
    bool SendProxyGreeting();
    bool SendProxyConnect();
    // After a connect completed: straight to connected, or the proxy greeting.
    void ConnectCompleted();
    bool ConnectTimeExceeded() const;
    // Reads what the proxy sent into the proxy buffer. False when nothing new
    // arrived (the attempt may then have been failed).
    bool ReadProxyReply(int wait_ms);

    int pending_connect_error_ = 0;  // a connect refused inside Open
};

}  // namespace ec
