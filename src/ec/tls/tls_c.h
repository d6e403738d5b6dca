// ec::tls_c: the gateway's TLS 1.2 client over ec::tcp_c.
//
// When the TCP connection comes up, the session is reset and the ClientHello
// goes out; received bytes run through the session, whose handshake flight
// and alerts are sent back plain; the end of the handshake is reported once
// through OnTlsEstablished and decrypted application data through OnAppData.
// Send encrypts once the TLS state is 2 (established).
//
// Everything runs on the owner's polling thread (see ec::tcp_c): Open, Poll,
// Send and Close are called from it and every event runs inside those calls.
// No locks; the pool locks itself.
//
//   class link : public ec::tls_c {
//    public:
//     link(ec::memory* pool, ec::ilog* log) : ec::tls_c(pool, log) {}
//     void OnTlsEstablished() override { Send(login, n); }
//     void OnAppData(const void* data, int n) override { frames.Append(data, n); }
//     void OnDisconnected() override { ec::tls_c::OnDisconnected(); ... }
//   };
//   link c(pool, log);
//   ec::tls::initca(&c.session(), "/path/vur_gw.cer");   // optional pin
//   c.Open("10.0.0.5", 8443, 8);
//   while (running) c.Poll(100);
//
// Per received chunk the order of events is: OnTlsEstablished (once per
// connection, when the server Finished was in the chunk), then OnAppData with
// all application data of the chunk, then what the session wrote (handshake
// flight or alert) is sent, and on a failure the connection closes with
// OnDisconnected. Application data authenticated before a failure in the
// same chunk is still delivered; an event handler that closes the connection
// stops the ones after it.
#pragma once

#include <cstdint>

#include "ec/bytes.h"
#include "ec/tcp_c.h"
#include "ec/tls/sessionclient.h"

namespace ec {

class memory;
class ilog;

class tls_c : public tcp_c {
public:
    enum TlsState : int32_t {
        kTlsNone = 0,         // sending goes out plain; a handshake may be running
        kTlsEstablished = 2,  // sending is encrypted
    };

    // `pool` (may be null) gives the work buffers and the session's buffers;
    // `log` (may be null) is handed to the session. Both must outlive this.
    tls_c(memory* pool, ilog* log);
    ~tls_c() override;

    // TLS state 2: the data goes out as application-data records of at most
    // 16292 bytes each, all in one socket write; the result counts record
    // bytes (headers, IVs, MACs, padding). While the socket is full, received
    // data is read and handled (OnRecv, so OnAppData may run inside Send);
    // the 4-s limit counts only time in which nothing goes out. A session that is not established,
    // or a record that cannot be made, closes the connection (OnDisconnected
    // when one was open) and gives -1.
    // TLS state 0: the bytes go out as they are (ec::tcp_c::Send).
    int Send(const void* data, int length) override;

    // Socket options, then the session's Reset and the ClientHello.
    void OnConnected() override;
    // TLS state back to 0.
    void OnDisconnected() override;
    void OnRecv(const void* data, int length) override;

    // The server Finished was verified; the connection is ready for Send.
    virtual void OnTlsEstablished() = 0;
    // Decrypted application data, valid only during the call.
    virtual void OnAppData(const void* data, int length) = 0;

    int32_t tls_state() const { return tls_state_; }
    // For initca, before Open.
    tls::sessionclient& session() { return session_; }
    const tls::sessionclient& session() const { return session_; }

protected:
    // Sends bytes as they are. A socket error or a short write closes the
    // connection with OnDisconnected. False when nothing could be sent.
    bool SendWire(const bytes& buf);
    bool connected() const { return socket_ != kInvalidSocket && state_ == kConnected; }

    int32_t tls_state_ = kTlsNone;
    bool established_reported_ = false;  // OnTlsEstablished ran for this connection
    bool sending_ = false;               // inside Send's write (reads may nest)
    uint32_t connection_ = 0;            // counts connections (OnConnected)
    memory* pool_;
    ilog* log_;
    tls::sessionclient session_;
    bytes recv_out_;          // OnRecv's output to the peer, kept between chunks
    bytes recv_app_;          // OnRecv's application data, kept between chunks
    bool receiving_ = false;  // inside OnRecv
};

}  // namespace ec
