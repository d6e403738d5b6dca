// A native market-data sender for the end-to-end benchmarks (C++, no python in the
// timed path): a TCP server on 127.0.0.1 that answers the login of whoever connects
// and then writes prebuilt frames of record batches as fast as the socket takes them,
// and a bare reader that walks the same stream without the library.
//
// Frames are those of the market-data TCP link (24-byte header with its CRC-32, plain
// or LZO1X-1 payload); each payload is one 10014 batch of 90 level-2 snapshot records
// (type 1004, 316 bytes each), record r of frame f carrying volume f + 1 so that a
// second server's copy of the same frame is a duplicate.
#pragma once

#include <arpa/inet.h>
#include <lzo/lzo1x.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace mdbench {

constexpr uint32_t kMagic = 0xAD175ACCu;
constexpr int kRecordsPerFrame = 90;
constexpr size_t kRecordSize = 40 + 276;

inline void Put16(std::vector<uint8_t>* v, size_t off, uint16_t x) {
    (*v)[off] = static_cast<uint8_t>(x);
    (*v)[off + 1] = static_cast<uint8_t>(x >> 8);
}
inline void Put32(uint8_t* p, uint32_t x) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
}
inline uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One frame around `payload`, compressed with LZO1X-1 when `lzo`.
inline std::vector<uint8_t> MakeFrame(const std::vector<uint8_t>& payload, uint32_t seq, bool lzo) {
    std::vector<uint8_t> body;
    uint16_t flags = 0;
    if (lzo) {
        static bool inited = lzo_init() == LZO_E_OK;
        (void)inited;
        std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
        body.resize(payload.size() + payload.size() / 16 + 64 + 3);
        lzo_uint out_len = body.size();
        lzo1x_1_compress(payload.data(), payload.size(), body.data(), &out_len, work.data());
        body.resize(out_len);
        flags = 1;
    } else {
        body = payload;
    }
    std::vector<uint8_t> f(24 + body.size());
    Put32(f.data(), kMagic);
    f[4] = static_cast<uint8_t>(flags);
    f[5] = 0;
    f[6] = static_cast<uint8_t>(body.size());
    f[7] = static_cast<uint8_t>(body.size() >> 8);
    Put32(f.data() + 8, seq);
    Put32(f.data() + 20, static_cast<uint32_t>(crc32(0, f.data(), 20)));
    std::memcpy(f.data() + 24, body.data(), body.size());
    return f;
}

// The 10014 batch of frame `index`.
inline std::vector<uint8_t> MakeBatch(int index) {
    std::vector<uint8_t> p(8 + kRecordsPerFrame * kRecordSize, 0);
    Put16(&p, 0, 10014);
    Put16(&p, 2, static_cast<uint16_t>(p.size()));
    Put32(p.data() + 4, kRecordsPerFrame);
    for (int r = 0; r < kRecordsPerFrame; ++r) {
        uint8_t* rec = p.data() + 8 + r * kRecordSize;
        std::snprintf(reinterpret_cast<char*>(rec), 36, "SH.%06d.L2", 600000 + r);
        rec[36] = 1004 & 0xFF;
        rec[37] = 1004 >> 8;
        rec[38] = 276 & 0xFF;
        rec[39] = 276 >> 8;
        int64_t volume = index + 1;
        std::memcpy(rec + 40 + 192, &volume, 8);  // what makes a record newer
        std::memcpy(rec + 40 + 0, &volume, 4);
    }
    return p;
}

// The whole stream after the login answer: `frames` frames, sequences from 2.
inline std::vector<uint8_t> MakeStream(int frames, bool lzo) {
    std::vector<uint8_t> s;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> f = MakeFrame(MakeBatch(i), static_cast<uint32_t>(i + 2), lzo);
        s.insert(s.end(), f.begin(), f.end());
    }
    return s;
}

// Listens on 127.0.0.1; Serve() accepts one client, waits for its first frame (the
// login), answers 10002 with code 0 and - once Go() - writes the stream.
class Sender {
public:
    explicit Sender(const std::vector<uint8_t>* stream) : stream_(stream) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0) return;
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        th_ = std::thread([this] { Serve(); });
    }
    ~Sender() {
        stop_ = true;
        go_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        if (th_.joinable()) th_.join();
        if (drain_.joinable()) drain_.join();
        if (client_ >= 0) ::close(client_);
        ::close(fd_);
    }
    uint16_t Port() const { return port_; }
    bool LoggedIn() const { return logged_in_.load(); }
    void Go() { go_ = true; }
    bool Done() const { return done_.load(); }

private:
    void Serve() {
        client_ = ::accept(fd_, nullptr, nullptr);
        if (client_ < 0) return;
        int one = 1;
        setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The login: one whole frame.
        std::vector<uint8_t> in;
        uint8_t buf[4096];
        while (!stop_) {
            ssize_t n = ::recv(client_, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.insert(in.end(), buf, buf + n);
            if (in.size() >= 24 && in.size() >= 24 + static_cast<size_t>(in[6] | in[7] << 8)) break;
        }
        std::vector<uint8_t> answer(8, 0);
        Put16(&answer, 0, 10002);
        Put16(&answer, 2, 8);
        std::vector<uint8_t> f = MakeFrame(answer, 1, true);
        if (!SendAll(f.data(), f.size())) return;
        // Whatever the client sends from now on is read and dropped.
        drain_ = std::thread([this] {
            uint8_t b[4096];
            while (::recv(client_, b, sizeof b, 0) > 0) {
            }
        });
        logged_in_ = true;
        while (!go_) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!stop_) SendAll(stream_->data(), stream_->size());
        done_ = true;
    }
    bool SendAll(const uint8_t* p, size_t n) {
        while (n > 0 && !stop_) {
            ssize_t k = ::send(client_, p, n, MSG_NOSIGNAL);
            if (k <= 0) return false;
            p += k;
            n -= static_cast<size_t>(k);
        }
        return n == 0;
    }

    const std::vector<uint8_t>* stream_;
    int fd_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> go_{false};
    std::atomic<bool> logged_in_{false};
    std::atomic<bool> done_{false};
    std::thread th_;
    std::thread drain_;
};

// The bare reader: connects, sends one dummy frame as its login, skips the answer and
// walks every frame of the stream (header CRC, LZO inflate when flagged, each record
// header of the batch). Returns the records counted.
inline long long BareRead(uint16_t port, long long expect_records) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    std::vector<uint8_t> login = MakeFrame(std::vector<uint8_t>(8, 1), 1, false);
    if (::send(fd, login.data(), login.size(), MSG_NOSIGNAL) < 0) {
        ::close(fd);
        return -1;
    }
    std::vector<uint8_t> buf(1 << 20);
    std::vector<uint8_t> plain(32768);
    size_t have = 0;
    long long records = 0;
    bool skipped_answer = false;
    while (records < expect_records) {
        ssize_t n = ::recv(fd, buf.data() + have, buf.size() - have, 0);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        size_t at = 0;
        while (have - at >= 24) {
            const uint8_t* h = buf.data() + at;
            size_t len = h[6] | h[7] << 8;
            if (have - at < 24 + len) break;
            if (Get32(h) != kMagic || Get32(h + 20) != static_cast<uint32_t>(crc32(0, h, 20))) {
                ::close(fd);
                return -1;
            }
            const uint8_t* payload = h + 24;
            size_t plain_len = len;
            if (h[4] & 1) {
                lzo_uint out = plain.size();
                if (lzo1x_decompress_safe(payload, len, plain.data(), &out, nullptr) != LZO_E_OK) {
                    ::close(fd);
                    return -1;
                }
                payload = plain.data();
                plain_len = out;
            }
            if (!skipped_answer) {
                skipped_answer = true;
            } else if (plain_len >= 8) {
                size_t off = 8;
                while (off + 40 <= plain_len) {
                    size_t body = payload[off + 38] | payload[off + 39] << 8;
                    off += 40 + body;
                    ++records;
                }
            }
            at += 24 + len;
        }
        std::memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
    }
    ::close(fd);
    return records;
}

}  // namespace mdbench
