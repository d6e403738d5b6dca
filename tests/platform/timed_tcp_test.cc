// Timed TCP calls over real loopback sockets: a send either writes everything or
// reports whether the stream was left untouched (0) or torn (-1).
#include "platform/timed_tcp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

struct Listener {
    int fd = -1;
    uint16_t port = 0;
    explicit Listener(int rcvbuf = 0) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // Accepted sockets inherit it, so their window is small from the start.
        if (rcvbuf) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 4);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
};

TEST(TimedTcp, ConnectRefusesBadTargetsAndClosedPorts) {
    EXPECT_EQ(platform::TimedConnect(nullptr, 80, 100), -1);
    EXPECT_EQ(platform::TimedConnect("", 80, 100), -1);
    EXPECT_EQ(platform::TimedConnect("0.0.0.0", 80, 100), -1);
    EXPECT_EQ(platform::TimedConnect("localhost", 80, 100), -1);  // no name lookup
    int port;
    {
        Listener l;
        port = l.port;
    }
    EXPECT_EQ(platform::TimedConnect("127.0.0.1", static_cast<uint16_t>(port), 500), -1);
}

TEST(TimedTcp, SendIsWholeOrReportsWhetherTheStreamWasTorn) {
    Listener l(4096);
    int c = platform::TimedConnect("127.0.0.1", l.port, 1000);
    ASSERT_GE(c, 0);
    int peer = accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    int small = 4096;
    setsockopt(c, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    std::vector<char> frame(8 * 1024 * 1024, 'x');  // far more than both buffers hold
    // The peer reads nothing: part of the frame goes out, then time runs out -> torn.
    EXPECT_EQ(platform::TimedSendAll(c, frame.data(), frame.size(), 200), -1);
    // Now the buffers are full: nothing at all can be written -> untouched.
    EXPECT_EQ(platform::TimedSendAll(c, frame.data(), 10, 100), 0);

    // A reader that keeps up gets the whole frame from one call.
    int c2 = platform::TimedConnect("127.0.0.1", l.port, 1000);
    int peer2 = accept(l.fd, nullptr, nullptr);
    ASSERT_GE(peer2, 0);
    std::thread reader([&] {
        std::vector<char> buf(8192);
        size_t total = 0;
        while (total < frame.size()) {
            ssize_t n = recv(peer2, buf.data(), buf.size(), 0);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
        EXPECT_EQ(total, frame.size());
    });
    EXPECT_EQ(platform::TimedSendAll(c2, frame.data(), frame.size(), 5000),
              static_cast<long>(frame.size()));
    reader.join();

    char b[16];
    EXPECT_EQ(platform::TimedRecv(c2, b, sizeof b, 50), 0);  // nothing: time-out
    close(peer2);
    EXPECT_EQ(platform::TimedRecv(c2, b, sizeof b, 1000), -1);  // peer closed
    close(c);
    close(c2);
    close(peer);
}

}  // namespace
