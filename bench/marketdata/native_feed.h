// A native market-data sender for the end-to-end benchmarks (C++, no python in the
// timed path): a TCP server on 127.0.0.1 that answers the login of whoever connects
// and then writes prebuilt frames of record batches as fast as the socket takes them,
// and a bare reader that walks the same stream without the library.
//
// Frames are those of the market-data TCP link (24-byte header with its CRC-32, plain
// or LZO1X-1 payload); each payload is one 10014 batch of 90 level-2 snapshot records
// (type 1004, 316 bytes each), record r of frame f carrying volume f + 1 so that a
// second server's copy of the same frame is a duplicate.
//
// For the multicast feed: packages of the channelised feed carrying the same batches
// (channel 1, plain or LZ4), a sender over the loopback interface that keeps a window
// of packages ahead of the receiving side, and a bare receiver of the same packages;
// the TCP sender then plays the server of a multicast session (its login answer and
// the message that starts the session's receivers).
#pragma once

#include <arpa/inet.h>
#include <lz4.h>
#include <lzo/lzo1x.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/udp_mcast.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mdbench {

constexpr uint32_t kMagic = 0xAD175ACCu;
constexpr int kRecordsPerFrame = 90;
constexpr size_t kRecordSize = 40 + 276;
// A sender whose window has not moved for this long sends on (a lost datagram).
constexpr int kStallMs = 1000;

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
    s.reserve(static_cast<size_t>(frames) * (24 + 8 + kRecordsPerFrame * kRecordSize));
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> f = MakeFrame(MakeBatch(i), static_cast<uint32_t>(i + 2), lzo);
        s.insert(s.end(), f.begin(), f.end());
    }
    return s;
}

// Listens on 127.0.0.1; Serve() accepts one client, waits for its first frame (the
// login), answers (10002 with code 0 unless told otherwise) and - once Go() - writes
// the stream.
class Sender {
public:
    // `answer`: the login answer's payload (default: 10002 with code 0).
    explicit Sender(const std::vector<uint8_t>* stream, std::vector<uint8_t> answer = {})
        : stream_(stream), answer_(std::move(answer)) {
        if (answer_.empty()) {
            answer_.assign(8, 0);
            Put16(&answer_, 0, 10002);
            Put16(&answer_, 2, 8);
        }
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
    // Starts the stream; with `consumed` (records the receiving side has taken), at most
    // `window` frames ahead of it (a window that does not move for kStallMs is passed
    // over).
    void Go(std::function<long long()> consumed = {}, int window = 0) {
        consumed_ = std::move(consumed);
        window_ = window;
        go_ = true;
    }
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
        std::vector<uint8_t> f = MakeFrame(answer_, 1, true);
        if (!SendAll(f.data(), f.size())) return;
        // Whatever the client sends from now on is read and dropped.
        drain_ = std::thread([this] {
            uint8_t b[4096];
            while (::recv(client_, b, sizeof b, 0) > 0) {
            }
        });
        logged_in_ = true;
        while (!go_) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!stop_) {
            if (consumed_) {
                SendWindowed();
            } else {
                SendAll(stream_->data(), stream_->size());
            }
        }
        done_ = true;
    }
    void SendWindowed() {
        std::vector<size_t> ends;  // end offset of every frame
        for (size_t at = 0; at + 24 <= stream_->size();) {
            at += 24 + ((*stream_)[at + 6] | (*stream_)[at + 7] << 8);
            ends.push_back(at);
        }
        size_t sent = 0;  // frames
        long long last = -1;
        auto since = std::chrono::steady_clock::now();
        while (sent < ends.size() && !stop_) {
            long long taken = consumed_();
            long long allowed = taken / kRecordsPerFrame + window_ - static_cast<long long>(sent);
            auto now = std::chrono::steady_clock::now();
            if (taken != last) {
                last = taken;
                since = now;
            }
            if (allowed <= 0) {
                if (now - since < std::chrono::milliseconds(kStallMs)) {
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                    continue;
                }
                allowed = 1;
            }
            size_t upto = std::min(ends.size(), sent + static_cast<size_t>(allowed));
            size_t from = sent ? ends[sent - 1] : 0;
            if (!SendAll(stream_->data() + from, ends[upto - 1] - from)) return;
            sent = upto;
        }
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
    std::vector<uint8_t> answer_;
    int fd_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> go_{false};
    std::function<long long()> consumed_;
    int window_ = 0;
    std::atomic<bool> logged_in_{false};
    std::atomic<bool> done_{false};
    std::thread th_;
    std::thread drain_;
};

// The bare reader: connects, sends one dummy frame as its login, skips the answer and
// walks every frame of the stream (header CRC, LZO inflate when flagged, each record
// header of the batch). Returns the records counted. `hand_on` (when given) is then
// called with each batch, inflated, before the next frame is read.
using BatchFn = std::function<void(const uint8_t* batch, size_t size)>;
inline long long BareRead(uint16_t port, long long expect_records,
                          std::atomic<long long>* progress = nullptr, const BatchFn* hand_on = nullptr) {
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
                if (hand_on) (*hand_on)(payload, plain_len);
            }
            at += 24 + len;
        }
        std::memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
        if (progress) progress->store(records, std::memory_order_relaxed);
    }
    ::close(fd);
    return records;
}

// ---- channelised multicast packages ----------------------------------------------------

constexpr size_t kMaxDatagram = 30728;

// Package `index` of channel 1 (sequence index + 1): the batch of MakeBatch(index),
// plain (compression 0) or as an LZ4 block (2).
inline std::vector<uint8_t> MakePackage(int index, int compression) {
    std::vector<uint8_t> batch = MakeBatch(index);
    std::vector<uint8_t> body;
    if (compression == 2) {
        body.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(batch.size()))));
        int n = LZ4_compress_default(reinterpret_cast<const char*>(batch.data()),
                                     reinterpret_cast<char*>(body.data()),
                                     static_cast<int>(batch.size()), static_cast<int>(body.size()));
        body.resize(n > 0 ? static_cast<size_t>(n) : 0);
    } else {
        body = batch;
    }
    std::vector<uint8_t> d(8 + body.size());
    d[0] = 1;
    d[1] = static_cast<uint8_t>(compression);
    Put16(&d, 2, static_cast<uint16_t>(d.size()));
    Put32(d.data() + 4, static_cast<uint32_t>(index + 1));
    std::memcpy(d.data() + 8, body.data(), body.size());
    return d;
}

inline std::vector<std::vector<uint8_t>> MakePackages(int count, int compression) {
    std::vector<std::vector<uint8_t>> v;
    for (int i = 0; i < count; ++i) v.push_back(MakePackage(i, compression));
    return v;
}

// The login answer of a multicast session: 10102, code 0, one filter entry that
// accepts every key.
inline std::vector<uint8_t> McbLoginAnswer() {
    std::vector<uint8_t> a(944, 0);
    Put16(&a, 0, 10102);
    Put16(&a, 2, static_cast<uint16_t>(a.size()));
    Put32(a.data() + 44, 1);
    a[48] = '*';
    a[48 + 9] = '*';
    return a;
}

// What the server sends after that answer: the 10036 message (no record) that starts
// the session's multicast workers, in one frame.
inline std::vector<uint8_t> McbStartStream() {
    std::vector<uint8_t> m(8, 0);
    Put16(&m, 0, 10036);
    Put16(&m, 2, 8);
    return MakeFrame(m, 2, true);
}

// A group of 239.253/16 and a port for this process and `n`.
inline void PickGroup(int n, std::string* group, uint16_t* port) {
    unsigned pid = static_cast<unsigned>(getpid());
    char buf[32];
    std::snprintf(buf, sizeof buf, "239.253.%u.%u", (pid >> 8) & 0xff, (pid + n) & 0xff);
    *group = buf;
    *port = static_cast<uint16_t>(40000 + (pid * 7 + static_cast<unsigned>(n) * 13) % 20000);
}

// Writes the INI file of one multicast feed (channel 1 of `group`:`port` on the
// loopback interface).
inline bool WriteMcbIni(const std::string& path, const std::string& group, uint16_t port) {
    std::ofstream f(path);
    f << "[mcb]\nmip = " << group << "\nlocalip = 127.0.0.1\nmport = " << port
      << "\nchannels = 1\n";
    return static_cast<bool>(f);
}

// True once `group` is joined on the loopback device (as /proc/net/igmp lists it).
inline bool JoinedOnLoopback(const std::string& group) {
    unsigned a, b, c, d;
    if (std::sscanf(group.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", d, c, b, a);
    std::ifstream f("/proc/net/igmp");
    std::string line;
    bool in_lo = false;
    while (std::getline(f, line)) {
        if (!line.empty() && line[0] != '\t' && line[0] != ' ') {
            in_lo = line.find("\tlo ") != std::string::npos || line.find(" lo ") != std::string::npos;
            continue;
        }
        if (in_lo && line.find(hex) != std::string::npos) return true;
    }
    return false;
}

// Sends packages to a group over the loopback interface, at most `window` packages
// ahead of what `consumed()` reports (records taken by the receiving side); a window
// that does not move for kStallMs is passed over (a lost datagram).
inline void SendPackages(const std::vector<std::vector<uint8_t>>& pkgs, const std::string& group,
                         uint16_t port, const std::function<long long()>& consumed, int window) {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    in_addr lo{};
    lo.s_addr = htonl(INADDR_LOOPBACK);
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
    unsigned char ttl = 0, loop = 1;
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    int sndbuf = 4 << 20;
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, group.c_str(), &to.sin_addr);
    for (size_t i = 0; i < pkgs.size(); ++i) {
        long long ahead = static_cast<long long>(i) - consumed() / kRecordsPerFrame;
        if (ahead >= window) {
            long long last = consumed();
            auto since = std::chrono::steady_clock::now();
            while (static_cast<long long>(i) - last / kRecordsPerFrame >= window) {
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                long long now = consumed();
                if (now != last) {
                    last = now;
                    since = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(kStallMs)) {
                    break;
                }
            }
        }
        ::sendto(s, pkgs[i].data(), pkgs[i].size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ::close(s);
}

// The bare receiver: joins the group on the loopback interface at construction and,
// on its own thread, checks each package's header, inflates LZ4 payloads and walks
// every record header of the batch, counting the records.
class BareMcastReceiver {
public:
    BareMcastReceiver(const std::string& group, uint16_t port) {
        s_ = platform::McastSocket();
        if (s_ < 0) return;
        platform::McastSetRecvBuffer(s_, 268435456);
        if (platform::McastBind(s_, port) != platform::kMcastOk ||
            platform::McastJoin(s_, group.c_str(), "127.0.0.1", 3) != platform::kMcastOk) {
            platform::McastClose(s_);
            s_ = -1;
            return;
        }
        platform::McastSetRecvTimeout(s_, 50);
        th_ = std::thread([this] { Run(); });
    }
    ~BareMcastReceiver() {
        stop_ = true;
        if (th_.joinable()) th_.join();
        if (s_ >= 0) platform::McastClose(s_);
    }
    bool Ok() const { return s_ >= 0; }
    long long Records() const { return records_.load(std::memory_order_relaxed); }
    bool Failed() const { return failed_.load(); }

private:
    void Run() {
        std::vector<uint8_t> buf(65536), plain(30720);
        while (!stop_) {
            ssize_t n = platform::McastRecv(s_, buf.data(), buf.size());
            if (n <= 0) continue;
            size_t len = static_cast<size_t>(n);
            if (len < 8 || len > kMaxDatagram || (buf[2] | buf[3] << 8) != static_cast<int>(len)) {
                failed_ = true;
                continue;
            }
            const uint8_t* p = buf.data() + 8;
            size_t plen = len - 8;
            if (buf[1] == 2) {
                int r = LZ4_decompress_safe(reinterpret_cast<const char*>(p),
                                            reinterpret_cast<char*>(plain.data()),
                                            static_cast<int>(plen), static_cast<int>(plain.size()));
                if (r < 1) {
                    failed_ = true;
                    continue;
                }
                p = plain.data();
                plen = static_cast<size_t>(r);
            }
            long long count = 0;
            for (size_t off = 8; off + 40 <= plen; ++count) off += 40 + (p[off + 38] | p[off + 39] << 8);
            records_.fetch_add(count, std::memory_order_relaxed);
        }
    }

    int s_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<long long> records_{0};
    std::thread th_;
};

}  // namespace mdbench
