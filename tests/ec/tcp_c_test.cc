/*
 * Drives ec::tcp_c, a non-blocking TCP client, against real loopback sockets that the test
 * controls. A Client subclass counts the three lifecycle callbacks and collects received bytes,
 * and PollUntil calls Poll until a condition holds. Each test opens, polls and then checks
 * state(), socket() and the counters. The tests cover argument checks, connecting, refusal,
 * immediate failure in a fresh network namespace, the connect time limit, peer close and reset,
 * partial sends, the socket_wait and send_all helpers, a SOCKS5-style proxy exchange and reopening
 * after Close. Tests that change ec::TcpTiming() restore it through TimingGuard.
 */
#include "ec/tcp_c.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSinceStart(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A listening socket on 127.0.0.1 with an ephemeral port.
class Listener {
public:
    explicit Listener(int backlog = 16) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // sin_port stays 0 from value-initialisation, so bind picks a free port, which getsockname
        // then reads back.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
        EXPECT_EQ(listen(fd_, backlog), 0);
        socklen_t len = sizeof(sa);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    ~Listener() { close(fd_); }
    uint16_t port() const { return port_; }
    int fd() const { return fd_; }
    // Accepts one connection within 3 s; -1 when none came.
    int Accept() {
        pollfd p{fd_, POLLIN, 0};
        // The 3 s poll bounds the wait, so a missing connection fails the test instead of hanging
        // it.
        if (poll(&p, 1, 3000) != 1) return -1;
        return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 with nobody listening.
uint16_t ClosedPort() {
    // The socket is bound but never listens, and closing it releases the port, so a connect to
    // that port is refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    socklen_t len = sizeof(sa);
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    close(fd);
    return ntohs(sa.sin_port);
}

std::string ReadSome(int fd, size_t want, int ms = 3000) {
    std::string out;
    auto t0 = Clock::now();
    // Reads in 50 ms poll slices so the deadline is checked even when nothing arrives. It stops
    // early at end of stream or on a read error, and may return fewer than want bytes.
    while (out.size() < want && MsSinceStart(t0) < ms) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) != 1) continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

class Client : public ec::tcp_c {
public:
    // Counts the event, then still runs the base handler.
    void OnConnected() override {
        ++connected;
        ec::tcp_c::OnConnected();
    }
    // These two only count; they do not call the base handlers.
    void OnConnectFailed() override { ++failed; }
    void OnDisconnected() override { ++disconnected; }
    void OnRecv(const void* data, int n) override {
        received.append(static_cast<const char*>(data), n);
    }

    // Polls until `cond` holds or about `ms` passed.
    bool PollUntil(const std::function<bool()>& cond, int ms = 3000, int wait = 20) {
        auto t0 = Clock::now();
        // The condition is checked before each Poll, so a condition that is already true returns
        // at once without polling.
        while (!cond()) {
            if (MsSinceStart(t0) > ms) return false;
            Poll(wait);
        }
        return true;
    }

    int connected = 0, failed = 0, disconnected = 0;
    std::string received;
};

class TimingGuard {
public:
    // TcpTiming() returns a shared, writable settings object. The copy taken here is written back
    // on destruction, so a test's shortened limits do not carry into later tests.
    TimingGuard() : saved_(ec::TcpTiming()) {}
    ~TimingGuard() { ec::TcpTiming() = saved_; }

private:
    ec::tcp_timing saved_;
};

TEST(EcTcpClient, ConnectReceiveAndSend) {
    Listener l;
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8));
    int peer = l.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(c.PollUntil([&] { return c.state() == ec::tcp_c::kConnected; }));
    EXPECT_EQ(c.connected, 1);
    EXPECT_STREQ(c.address(), "127.0.0.1");
    EXPECT_EQ(c.port(), l.port());

    ASSERT_EQ(write(peer, "hello", 5), 5);
    ASSERT_TRUE(c.PollUntil([&] { return c.received.size() >= 5; }));
    EXPECT_EQ(c.received, "hello");
    // Send returns the number of bytes written, here all 3, which the peer then reads.
    EXPECT_EQ(c.Send("abc", 3), 3);
    EXPECT_EQ(ReadSome(peer, 3), "abc");
    // Bad arguments fail the call, not the connection.
    EXPECT_EQ(c.Send("abc", -1), -1);
    EXPECT_EQ(c.Send(nullptr, 3), -1);
    EXPECT_EQ(c.state(), ec::tcp_c::kConnected);
    EXPECT_EQ(c.failed + c.disconnected, 0);
    close(peer);
}

TEST(EcTcpClient, OpenWhileOpenChangesNothing) {
    Listener l;
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8));
    int fd = c.socket();
    // A second Open while the first is in progress returns true but keeps the first socket,
    // address and port, so only the first listener gets a connection.
    EXPECT_TRUE(c.Open("127.0.0.2", ClosedPort(), 8));
    EXPECT_EQ(c.socket(), fd);
    EXPECT_STREQ(c.address(), "127.0.0.1");
    EXPECT_EQ(c.port(), l.port());
    int peer = l.Accept();
    EXPECT_TRUE(c.PollUntil([&] { return c.connected == 1; }));
    close(peer);
}

TEST(EcTcpClient, BadArgumentsAreRefusedWithoutEvents) {
    struct Case {
        const char* address;
        uint16_t port;
    };
    // Each row must be refused: host names, empty or null text, a zero port, three or five parts,
    // a trailing space, a hexadecimal part and the all-ones address.
    const Case cases[] = {
        {"localhost", 80},  {"example.com", 443}, {"", 80},          {nullptr, 80},
        {"127.0.0.1", 0},   {"1.2.3", 80},        {"1.2.3.4.5", 80}, {"255.255.255.255", 80},
        {"127.0.0.1 ", 80}, {"0x7f.0.0.1", 80},
    };
    for (const Case& k : cases) {
        Client c;
        EXPECT_FALSE(c.Open(k.address, k.port, 8)) << (k.address ? k.address : "(null)");
        EXPECT_EQ(c.state(), ec::tcp_c::kClosed);
        EXPECT_EQ(c.socket(), ec::kInvalidSocket);
        // Poll must fire no callback after a refused Open, even with a zero wait.
        c.Poll(0);
        EXPECT_EQ(c.connected + c.failed + c.disconnected, 0);
    }
}

// Linux reports a refused connect as writable; only SO_ERROR tells. Whether
// connect() refuses at once or later, the owner hears it through exactly one
// OnConnectFailed.
TEST(EcTcpClient, RefusedConnectReportsConnectFailedOnce) {
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", ClosedPort(), 8));
    ASSERT_TRUE(c.PollUntil([&] { return c.failed > 0; }));
    // Extra polls after the failure must not report it again.
    for (int i = 0; i < 3; ++i) c.Poll(10);
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(c.connected, 0);
    EXPECT_EQ(c.disconnected, 0);
    EXPECT_EQ(c.state(), ec::tcp_c::kClosed);
    EXPECT_EQ(c.socket(), ec::kInvalidSocket);
    EXPECT_EQ(c.Send("x", 1), -1);
}

// In a fresh network namespace the loopback device is down, so connect()
// fails at once (ENETUNREACH) instead of later: the owner must still get the
// same single OnConnectFailed (and no wait-free retry loop from a bare false).
TEST(EcTcpClient, ConnectFailingAtOnceTakesTheSameFailurePath) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Runs in a forked child so the namespace change does not touch the test process. Results
    // return as exit codes, and _exit keeps the child from running the copied process's exit
    // handlers.
    if (pid == 0) {
        // A new network namespace needs privilege, so the user-namespace variant is tried next. If
        // both fail, exit code 77 tells the parent to skip.
        if (unshare(CLONE_NEWNET) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(77);
        Client c;
        // Open must still return true; the immediate failure has to arrive through Poll as one
        // OnConnectFailed.
        if (!c.Open("127.0.0.1", 80, 8)) _exit(1);
        for (int i = 0; i < 3; ++i) c.Poll(10);
        if (c.failed != 1) _exit(2);
        if (c.connected != 0 || c.disconnected != 0) _exit(3);
        if (c.state() != ec::tcp_c::kClosed || c.socket() != ec::kInvalidSocket) _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace available";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: Open gave false, 2: not one OnConnectFailed, "
                                         "3: other events, 4: not closed";
}

// A listener whose accept queue is full drops the handshake, so the connect
// stays pending until the time limit (one "second" shortened to 100 ms).
TEST(EcTcpClient, ListenerThatNeverAcceptsHitsTheConnectTimeLimit) {
    TimingGuard guard;
    ec::TcpTiming().connect_second_ms = 100;
    // Backlog 0 keeps the accept queue as short as possible. The four non-blocking connects below
    // fill it, and nothing ever accepts.
    Listener l(0);
    // Fill the accept queue.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(l.port());
        connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        fillers.push_back(fd);
    }
    // Gives the filler handshakes time to settle before the client connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Client c;
    auto t0 = Clock::now();
    // With connect_second_ms at 100 and 3 passed to Open, the failure is expected after about 3 ×
    // 100 = 300 ms, hence the bounds of at least 300 and under 2000 ms.
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 3));
    c.Poll(50);
    // After one 50 ms poll the connect is still pending, not failed.
    EXPECT_EQ(c.state(), ec::tcp_c::kConnecting);
    ASSERT_TRUE(c.PollUntil([&] { return c.failed > 0; }, 5000, 50));
    int64_t elapsed = MsSinceStart(t0);
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 2000);
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(c.connected, 0);
    EXPECT_EQ(c.state(), ec::tcp_c::kClosed);
    for (int fd : fillers) close(fd);
}

TEST(EcTcpClient, PeerCloseGivesExactlyOneDisconnectAfterTheData) {
    Listener l;
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8));
    int peer = l.Accept();
    ASSERT_TRUE(c.PollUntil([&] { return c.connected == 1; }));
    ASSERT_EQ(write(peer, "last words", 10), 10);
    // The data is written before the close, so the client must deliver it before reporting the
    // disconnect.
    close(peer);
    ASSERT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
    EXPECT_EQ(c.received, "last words");
    for (int i = 0; i < 3; ++i) c.Poll(1);
    EXPECT_EQ(c.disconnected, 1);
    EXPECT_EQ(c.failed, 0);
    EXPECT_EQ(c.state(), ec::tcp_c::kClosed);
    // A closed object's poll sleeps for the wait.
    auto t0 = Clock::now();
    // A closed object has no socket to wait on but must still honour the wait; 99 allows for the
    // millisecond truncation in MsSinceStart.
    c.Poll(100);
    EXPECT_GE(MsSinceStart(t0), 99);
    // Close after a disconnect that was already reported must not report it twice.
    c.Close();
    EXPECT_EQ(c.disconnected, 1);
}

// Bytes that arrived before a reset are delivered before the disconnect.
TEST(EcTcpClient, DataBeforePeerResetIsNotLost) {
    Listener l;
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8));
    int peer = l.Accept();
    ASSERT_TRUE(c.PollUntil([&] { return c.connected == 1; }));
    ASSERT_EQ(write(peer, "before reset", 12), 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // SO_LINGER on with zero time makes close reset the connection instead of shutting it down
    // normally. The sleeps let the data, and then the reset, reach the client.
    linger lg{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    close(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(c.PollUntil([&] { return c.disconnected > 0; }));
    EXPECT_EQ(c.received, "before reset");
    EXPECT_EQ(c.disconnected, 1);
}

// Sending to a peer that reset the connection must not raise SIGPIPE (which
// would end this test program) and reports one OnDisconnected.
TEST(EcTcpClient, SendAfterPeerResetFailsWithOneDisconnect) {
    Listener l;
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8));
    int peer = l.Accept();
    ASSERT_TRUE(c.PollUntil([&] { return c.connected == 1; }));
    linger lg{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    close(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int r = 0;
    // Sends up to five times and stops at the first -1, since a send can succeed before the reset
    // is noticed.
    for (int i = 0; i < 5 && r >= 0; ++i) r = c.Send("data", 4);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(c.disconnected, 1);
    EXPECT_EQ(c.state(), ec::tcp_c::kClosed);
    // Polling after the failed send must not report the disconnect a second time.
    c.Poll(1);
    EXPECT_EQ(c.disconnected, 1);
}

TEST(EcTcpClient, PartialSendToPeerThatStopsReading) {
    TimingGuard guard;
    ec::TcpTiming().send_limit_ms = 300;
    Listener l;
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8));
    int peer = l.Accept();
    ASSERT_TRUE(c.PollUntil([&] { return c.connected == 1; }));
    // 64 MiB is far more than the socket buffers hold while the peer never reads. Send must
    // therefore give up after send_limit_ms (300) and return the partial count.
    std::vector<char> big(64 << 20, 'z');
    auto t0 = Clock::now();
    int r = c.Send(big.data(), static_cast<int>(big.size()));
    int64_t elapsed = MsSinceStart(t0);
    EXPECT_GT(r, 0);
    EXPECT_LT(r, static_cast<int>(big.size()));
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 3000);
    EXPECT_EQ(c.disconnected, 0) << "a time-out is not a failure";
    EXPECT_EQ(c.state(), ec::tcp_c::kConnected);
    close(peer);
}

TEST(EcTcpClient, SendAllArgumentsAndClosedObject) {
    Client c;
    EXPECT_EQ(c.Send("x", 1), -1);
    EXPECT_EQ(c.disconnected, 0);
    // send_all answers an invalid socket, a negative length or null data with -1; a zero length
    // succeeds with 0.
    EXPECT_EQ(ec::send_all(ec::kInvalidSocket, "x", 1, 10), -1);
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    EXPECT_EQ(ec::send_all(sv[0], "x", -1, 10), -1);
    EXPECT_EQ(ec::send_all(sv[0], nullptr, 3, 10), -1);
    EXPECT_EQ(ec::send_all(sv[0], "abc", 3, 10), 3);
    EXPECT_EQ(ec::send_all(sv[0], "abc", 0, 10), 0);
    close(sv[0]);
    close(sv[1]);
}

TEST(EcTcpClient, SocketWaitResults) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // socket_wait returns the mask of requested events that are ready, or 0 when none are ready
    // within a zero wait. A fresh socketpair end is writable but has nothing to read until its
    // peer writes a byte.
    EXPECT_EQ(ec::socket_wait(sv[0], ec::kWaitRead, 0), 0);
    EXPECT_EQ(ec::socket_wait(sv[0], ec::kWaitWrite, 0), ec::kWaitWrite);
    ASSERT_EQ(write(sv[1], "x", 1), 1);
    EXPECT_EQ(ec::socket_wait(sv[0], ec::kWaitRead | ec::kWaitWrite, 0),
              ec::kWaitRead | ec::kWaitWrite);
    close(sv[0]);
    close(sv[1]);
    EXPECT_EQ(ec::socket_wait(sv[0], ec::kWaitRead, 0), -1)
        << "a closed descriptor is a failed wait";
}

// A SOCKS5 proxy played by the test: greeting, connect request by name, reply
// followed at once by the first bytes of the tunnelled stream.
TEST(EcTcpClient, ProxyStepsReachConnected) {
    Listener l;
    Client c;
    // The two extra arguments name the host and port the proxy is asked to reach; the socket
    // itself connects to the listener, which plays the proxy.
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8, "gw.example", 443));
    int peer = l.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(c.PollUntil([&] { return c.state() == ec::tcp_c::kProxyGreetingSent; }));
    EXPECT_EQ(ReadSome(peer, 3), std::string("\x05\x01\x00", 3));
    ASSERT_EQ(write(peer, "\x05\x00", 2), 2);
    ASSERT_TRUE(c.PollUntil([&] { return c.state() == ec::tcp_c::kProxyConnectSent; }));
    // The request is 17 bytes: the 10 bytes of the host name plus 7 others.
    std::string req = ReadSome(peer, 7 + 10);
    EXPECT_EQ(req, std::string("\x05\x01\x00\x03\x0a"
                               "gw.example"
                               "\x01\xbb",
                               17));
    // The reply is 15 bytes, 5 + 4 + 2 + 4, and its last four belong to the tunnelled stream. They
    // come in the same write, so the client must pass whatever follows the reply on to OnRecv.
    std::string reply(
        "\x05\x00\x00\x03\x04"
        "host"
        "\x01\xbb"
        "tail",
        15);
    ASSERT_EQ(write(peer, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    ASSERT_TRUE(c.PollUntil([&] { return c.connected == 1; }));
    EXPECT_EQ(c.state(), ec::tcp_c::kConnected);
    EXPECT_EQ(c.received, "tail");
    close(peer);
}

TEST(EcTcpClient, ProxyGreetingRejectedFailsTheConnect) {
    Listener l;
    Client c;
    ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8, "gw.example", 443));
    int peer = l.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(c.PollUntil([&] { return c.state() == ec::tcp_c::kProxyGreetingSent; }));
    EXPECT_EQ(ReadSome(peer, 3).size(), 3u);
    // Any other answer to the greeting must end the attempt with one OnConnectFailed and no
    // OnConnected.
    ASSERT_EQ(write(peer, "\x05\xff", 2), 2);
    ASSERT_TRUE(c.PollUntil([&] { return c.failed > 0; }));
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(c.connected + c.disconnected, 0);
    EXPECT_EQ(c.state(), ec::tcp_c::kClosed);
    close(peer);
}

TEST(EcTcpClient, ReusableAfterClose) {
    Listener l;
    Client c;
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(c.Open("127.0.0.1", l.port(), 8));
        int peer = l.Accept();
        // The counters are never reset, so round n waits for the n-th OnConnected.
        ASSERT_TRUE(c.PollUntil([&] { return c.connected == round; }));
        // Closing a connected object reports one OnDisconnected.
        c.Close();
        EXPECT_EQ(c.disconnected, round);
        // ReadSome returns empty both on end of stream and when 500 ms pass with no data; either
        // way the client must have sent nothing.
        EXPECT_EQ(ReadSome(peer, 1, 500), "") << "the peer sees the close";
        close(peer);
    }
}

}  // namespace
