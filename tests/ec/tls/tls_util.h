// Helpers shared by the TLS client tests: hex, the openssl command line as an
// oracle, the python stand-in server, and a tls_c that records its events.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ec/tls/tls_c.h"

namespace tlstest {

using Bytes = std::vector<uint8_t>;

std::string Hex(const uint8_t* p, size_t n);
inline std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }
Bytes FromHex(const std::string& hex);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes Str(const std::string& s);
// A TLS 1.2 record, a handshake message and a 24-bit length, as on the wire.
Bytes Rec(uint8_t type, const Bytes& body);
Bytes Hs(uint8_t type, const Bytes& body);
Bytes U24(size_t n);

std::string DataPath(const std::string& name);
Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);

// A fresh directory under /tmp, removed with its files at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs a shell command; returns its standard output (binary safe). Fails the
// current test when the command exits non-zero.
Bytes Run(const std::string& command);

// openssl oracles.
Bytes OpensslPrf(const Bytes& secret, const Bytes& seed, size_t len);
Bytes OpensslSha256(const Bytes& data);
Bytes OpensslHmac(bool sha256, const Bytes& key, const Bytes& data);
Bytes OpensslCbc(bool decrypt, const Bytes& key, const Bytes& iv, const Bytes& data);
Bytes OpensslRsaDecrypt(const std::string& key_pem, const Bytes& data);

// The python stand-in server (tools/standin/tls_server.py) on 127.0.0.1 with
// an ephemeral port, killed at destruction. Its stdout events are read as
// lines "name args...".
class Standin {
public:
    explicit Standin(const std::vector<std::string>& args);
    ~Standin();
    uint16_t port() const { return port_; }
    // Waits for the next event named `name` (skipping others); returns its
    // argument text, or "<timeout>".
    std::string Wait(const std::string& name, int timeout_ms = 10000);
    // True when an event named `name` arrives within the time.
    bool Saw(const std::string& name, int timeout_ms = 10000) {
        return Wait(name, timeout_ms) != "<timeout>";
    }
    // Every event line read so far.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    bool ReadLine(std::string* line, int timeout_ms);
    pid_t pid_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    std::string buf_;
    size_t next_ = 0;  // first line not yet consumed by Wait
    std::vector<std::string> lines_;
    uint16_t port_ = 0;
};

// Stand-in arguments for a server with one of the committed keys.
std::vector<std::string> ServerArgs(const std::string& key_name,
                                    std::vector<std::string> extra = {});

// A tls_c that records what happens to it.
class Client : public ec::tls_c {
public:
    explicit Client(ec::memory* pool = nullptr, ec::ilog* log = nullptr) : ec::tls_c(pool, log) {}
    void OnTlsEstablished() override {
        ++established;
        if (on_established) on_established();
    }
    void OnAppData(const void* data, int n) override {
        const auto* p = static_cast<const uint8_t*>(data);
        app.insert(app.end(), p, p + n);
        ++app_calls;
        app_established_at_call.push_back(established);
    }
    void OnDisconnected() override {
        ec::tls_c::OnDisconnected();
        ++disconnected;
    }
    void OnConnectFailed() override { ++connect_failed; }

    // Polls until `done` holds or the time runs out; returns `done()`.
    bool PollUntil(const std::function<bool()>& done, int timeout_ms = 10000);
    bool Connect(uint16_t port) { return Open("127.0.0.1", port, 5); }

    int established = 0;
    int disconnected = 0;
    int connect_failed = 0;
    int app_calls = 0;
    std::vector<int> app_established_at_call;
    Bytes app;
    std::function<void()> on_established;
};

}  // namespace tlstest
