#include "ec/tls/tls_c.h"

#include <exception>

#include "ec/log.h"
#include "ec/socket.h"

namespace ec {

namespace {

constexpr size_t kHelloBufferReserve = 12288;
constexpr size_t kRecvBufferReserve = 16384;

}  // namespace

tls_c::tls_c(memory* pool, ilog* log)
    : pool_(pool), log_(log), session_(0, pool, log), recv_out_(pool), recv_app_(pool) {}

tls_c::~tls_c() = default;

void tls_c::OnDisconnected() { tls_state_ = kTlsNone; }

bool tls_c::SendWire(const bytes& buf) {
    if (!connected()) return false;
    const int n = static_cast<int>(buf.size());
    int r = send_all(socket_, buf.data(), n, TcpTiming().send_limit_ms);
    if (r != n) {
        // A handshake flight or alert that did not go out whole leaves the
        // stream unusable.
        Close();
        return false;
    }
    return true;
}

void tls_c::OnConnected() {
    tcp_c::OnConnected();
    ++connection_;
    established_reported_ = false;
    try {
        session_.Reset();
        bytes hello(pool_);
        hello.Reserve(kHelloBufferReserve);
        if (!session_.MakeClientHello(&hello)) {
            if (log_ != nullptr) log_->Add(kLogErr, "TLS client cannot build the ClientHello");
            Close();
            return;
        }
        SendWire(hello);
    } catch (const std::exception& e) {
        if (log_ != nullptr) log_->Add(kLogErr, "TLS client hello failed: %s", e.what());
        Close();
    }
}

void tls_c::OnRecv(const void* data, int length) {
    if (length <= 0) return;
    int r;
    // `out` goes to the peer (flight, alert), `app` to the owner: never mixed.
    // Both keep their storage from chunk to chunk; a chunk handled inside the
    // handling of another one (a handler's send that reads) takes its own.
    bytes own_out(pool_);
    bytes own_app(pool_);
    const bool nested = receiving_;
    bytes& out = nested ? own_out : recv_out_;
    bytes& app = nested ? own_app : recv_app_;
    out.clear();
    app.clear();
    struct Receiving {
        bool& flag;
        bool was;
        ~Receiving() { flag = was; }
    } receiving{receiving_, receiving_};
    receiving_ = true;
    try {
        out.Reserve(kRecvBufferReserve);
        r = session_.ParseRecords(data, static_cast<size_t>(length), &out, &app);
    } catch (const std::exception& e) {
        if (log_ != nullptr) log_->Add(kLogErr, "TLS client receive failed: %s", e.what());
        out.clear();
        r = tls::kParseFailed;
    }
    // The handshake may have finished in this chunk even when a later record
    // failed: the owner hears of it before any data and before the close.
    // A handler that closed (or closed and reopened) the connection ends the
    // handling of this chunk.
    const uint32_t connection = connection_;
    auto same_connection = [&] { return connected() && connection_ == connection; };
    if (session_.established() && !established_reported_ && same_connection()) {
        established_reported_ = true;
        tls_state_ = kTlsEstablished;
        OnTlsEstablished();
    }
    if (!app.empty() && same_connection()) OnAppData(app.data(), static_cast<int>(app.size()));
    if (!same_connection()) return;
    // Read while a Send waits for room, the stream stands inside a record:
    // an alert cannot be put in, and the failure below closes the link anyway.
    if (!out.empty() && !sending_) SendWire(out);
    if (r == tls::kParseFailed) Close();
}

int tls_c::Send(const void* data, int length) {
    if (tls_state_ != kTlsEstablished) return tcp_c::Send(data, length);
    if (length < 0 || (length > 0 && data == nullptr)) return -1;
    if (!session_.established()) {
        if (log_ != nullptr) log_->Add(kLogErr, "TLS client send before the handshake finished");
        Close();
        return -1;
    }
    bytes buf(pool_);
    try {
        const size_t n = static_cast<size_t>(length);
        const size_t records = n / tls::kMaxWriteContent + 1;
        buf.Reserve(n + records * tls::kRecordOverhead);
        if (!session_.WriteEncrypted(&buf, tls::kApplicationData, data, n)) {
            if (log_ != nullptr) log_->Add(kLogErr, "TLS client cannot encrypt %d bytes", length);
            Close();
            return -1;
        }
    } catch (const std::exception& e) {
        if (log_ != nullptr) log_->Add(kLogErr, "TLS client send failed: %s", e.what());
        Close();
        return -1;
    }
    if (!connected()) return -1;
    sending_ = true;
    int r = SendAllReading(buf.data(), static_cast<int>(buf.size()), TcpTiming().send_limit_ms);
    sending_ = false;
    if (r < 0) Close();
    return r;
}

}  // namespace ec
