/*
 * Helpers for the TLS client tests. Hex and byte builders assemble records and handshake messages.
 * Reference PRF, SHA-256, HMAC, AES-CBC and RSA results come from the openssl command line, fed
 * through temporary files. A python server runs as a child process: Standin forks it, reads its
 * port from the first stdout line, then collects later lines in lines_, and Wait consumes them
 * forward from next_ so each reported event is matched once, in order. Client::PollUntil repeats
 * the client's Poll until a predicate holds or time runs out.
 */
#include "tls_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tlstest {

// Lowercase, high nibble first, two digits per byte; byte 0x3d gives "3d", matching the lowercase
// hex the tests expect.
std::string Hex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// Either letter case is accepted through (c | 0x20). An odd trailing digit is dropped: "3D0" gives
// the single byte 0x3d.
Bytes FromHex(const std::string& hex) {
    Bytes b;
    auto val = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<uint8_t>(val(hex[i]) << 4 | val(hex[i + 1])));
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Record header of type, version 3,3 and the big-endian 16-bit body length; a 2-byte alert body
// gives 15 03 03 00 02 then the body.
Bytes Rec(uint8_t type, const Bytes& body) {
    return Cat({Bytes{type, 3, 3, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size())},
                body});
}

// Handshake header of one type byte and the 24-bit big-endian length from U24.
Bytes Hs(uint8_t type, const Bytes& body) {
    return Cat({Bytes{type}, U24(body.size()), body});
}

Bytes U24(size_t n) {
    return {static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
}

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string DataPath(const std::string& name) {
    return std::string(ZOR_SOURCE_DIR) + "/tests/ec/tls/data/" + name;
}

// An unopenable path yields an empty vector, since the stream reads nothing.
Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// mkdtemp fills in XXXXXX in place; on failure path_ falls back to /tmp, which the destructor then
// leaves alone.
TempDir::TempDir() {
    char tmpl[] = "/tmp/zor_tls_test.XXXXXX";
    const char* p = mkdtemp(tmpl);
    path_ = p != nullptr ? p : "/tmp";
}

TempDir::~TempDir() {
    if (path_ != "/tmp") {
        // Removes the directory and its contents through the shell; the exit status is ignored.
        std::string cmd = "rm -rf '" + path_ + "'";
        if (system(cmd.c_str()) != 0) {
        }
    }
}

// Collects all of the command's stdout as bytes. Failing to start or a nonzero exit marks the
// current test failed, but whatever was read is still returned.
Bytes Run(const std::string& command) {
    Bytes out;
    FILE* f = popen(command.c_str(), "r");
    if (f == nullptr) {
        ADD_FAILURE() << "cannot run: " << command;
        return out;
    }
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    int status = pclose(f);
    if (status != 0) ADD_FAILURE() << "command failed (" << status << "): " << command;
    return out;
}

// TLS 1.2 PRF over SHA-256 through openssl's kdf command, with secret and seed passed as hex and
// len output bytes.
Bytes OpensslPrf(const Bytes& secret, const Bytes& seed, size_t len) {
    return Run("openssl kdf -binary -keylen " + std::to_string(len) +
               " -kdfopt digest:SHA256 -kdfopt hexsecret:" + Hex(secret) +
               " -kdfopt hexseed:" + Hex(seed) + " TLS1-PRF");
}

// Binary input goes through a temp file rather than the command line; the directory is removed
// when dir goes out of scope.
Bytes OpensslSha256(const Bytes& data) {
    TempDir dir;
    WriteFile(dir.File("in"), data);
    return Run("openssl dgst -sha256 -binary " + dir.File("in"));
}

Bytes OpensslHmac(bool sha256, const Bytes& key, const Bytes& data) {
    TempDir dir;
    WriteFile(dir.File("in"), data);
    return Run(std::string("openssl dgst ") + (sha256 ? "-sha256" : "-sha1") +
               " -mac HMAC -macopt hexkey:" + Hex(key) + " -binary " + dir.File("in"));
}

// Key length picks the variant, so a 32-byte key gives aes-256-cbc. With -nopad, data must already
// be a multiple of 16 bytes.
Bytes OpensslCbc(bool decrypt, const Bytes& key, const Bytes& iv, const Bytes& data) {
    TempDir dir;
    WriteFile(dir.File("in"), data);
    return Run(std::string("openssl enc ") + (decrypt ? "-d" : "-e") + " -aes-" +
               std::to_string(key.size() * 8) + "-cbc -nopad -K " + Hex(key) + " -iv " + Hex(iv) +
               " -in " + dir.File("in"));
}

// PKCS#1 v1.5 decryption with the PEM key file named by key_pem.
Bytes OpensslRsaDecrypt(const std::string& key_pem, const Bytes& data) {
    TempDir dir;
    WriteFile(dir.File("in"), data);
    return Run("openssl pkeyutl -decrypt -inkey " + key_pem +
               " -pkeyopt rsa_padding_mode:pkcs1 -in " + dir.File("in"));
}

// ---- stand-in ---------------------------------------------------------------

Standin::Standin(const std::vector<std::string>& args) {
    // O_CLOEXEC keeps these pipe ends out of the exec'ed server; dup2 gives the child plain copies
    // on stdin and stdout.
    int in_pipe[2], out_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    std::vector<std::string> argv = {
        ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/tls_server.py", "--watch-stdin"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        // If exec fails the child exits with 127, so the parent reads EOF and reports no port.
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    // The parent closes the child's ends so that EOF on out_fd_ appears once the child exits.
    close(in_pipe[0]);
    close(out_pipe[1]);
    in_fd_ = in_pipe[1];
    out_fd_ = out_pipe[0];
    std::string line;
    if (!ReadLine(&line, 20000)) {
        ADD_FAILURE() << "stand-in did not report its port";
        return;
    }
    port_ = static_cast<uint16_t>(atoi(line.c_str()));
    // The port line is already in lines_; starting next_ past it lets Wait see only later events.
    next_ = lines_.size();
}

Standin::~Standin() {
    if (pid_ > 0) {
        // SIGTERM, then waitpid reaps the child so it does not linger.
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (in_fd_ >= 0) close(in_fd_);
    if (out_fd_ >= 0) close(out_fd_);
}

// Keeps partial reads in buf_ and returns one complete line at a time, also appending it to
// lines_. Returns false on timeout, EOF or read error, leaving any partial line in buf_.
bool Standin::ReadLine(std::string* line, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t nl = buf_.find('\n');
        if (nl != std::string::npos) {
            *line = buf_.substr(0, nl);
            buf_.erase(0, nl + 1);
            lines_.push_back(*line);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || out_fd_ < 0) return false;
        pollfd p{out_fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char chunk[65536];
        ssize_t n = read(out_fd_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buf_.append(chunk, static_cast<size_t>(n));
    }
}

// A line equal to name returns "", and "name value" returns value. Non-matching lines before it
// are consumed for good, so Wait("app") after a pending "client_hello ..." line skips that line.
// Returns "<timeout>" if nothing matches in time.
std::string Standin::Wait(const std::string& name, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        while (next_ < lines_.size()) {
            const std::string& l = lines_[next_++];
            if (l == name) return "";
            if (l.compare(0, name.size() + 1, name + " ") == 0) return l.substr(name.size() + 1);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        std::string line;
        if (left <= 0 || !ReadLine(&line, static_cast<int>(left))) return "<timeout>";
    }
}

// The key's certificate and PEM key come first from the data directory, followed by the caller's
// extra flags.
std::vector<std::string> ServerArgs(const std::string& key_name, std::vector<std::string> extra) {
    std::vector<std::string> a = {"--cert", DataPath(key_name + ".der"), "--key",
                                  DataPath(key_name + ".key.pem")};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

// Polls in 10 ms slices. done is checked once more after the loop, so a condition met on the final
// poll still counts.
bool Client::PollUntil(const std::function<bool()>& done, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done() && std::chrono::steady_clock::now() < deadline) Poll(10);
    return done();
}

}  // namespace tlstest
