/*
 * Runs one multicast group on a cThread, where each RunOnce pass joins if no socket is open,
 * receives one datagram into the owned buffer for OnData, then calls OnIdle. A socket of -1 marks
 * the group as left: Join sets the socket, Leave clears it, and the next pass rejoins after the
 * rejoin wait.
 */
#include "marketdata/feed/mcast_udp.h"

#include <errno.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "marketdata/feed/feed_timing.h"
#include "platform/clock.h"
#include "platform/udp_mcast.h"

namespace ZAV {
namespace {

// Keeps at most cap - 1 characters and always terminates, so with cap 16 a 20-character text keeps
// 15; a null source gives an empty text.
void CopyText(char* dst, size_t cap, const char* src) {
    size_t n = src == nullptr ? 0 : strnlen(src, cap - 1);
    if (n > 0) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

CMCastUdp::CMCastUdp() : buf_(new uint8_t[kRecvBuffer]) {}

CMCastUdp::~CMCastUdp() { StopReceiver(); }

// An open socket returns 0 without taking the new group or port; resetting attempts_ makes the
// first join immediate.
int CMCastUdp::StartReceiver(const char* group, const char* local, uint16_t port) {
    if (sock_ >= 0) return 0;
    if (group == nullptr || group[0] == '\0' || port == 0) return 1;
    CopyText(group_, sizeof(group_), group);
    CopyText(local_, sizeof(local_), local);
    port_ = port;
    attempts_.store(0);
    if (!IsRunning()) Start(nullptr);
    return 0;
}

void CMCastUdp::StopReceiver() {
    Stop();  // joins the receive thread; the receive wakes up within its time-out
    if (sock_ >= 0) Leave();
}

bool CMCastUdp::Join() {
    int s = platform::McastSocket();
    if (s < 0) {
        OnError(platform::kMcastSocket, "socket error");
        return false;
    }
    SetSocketOptions(s);
    int code = platform::McastBind(s, port_);
    // Joining only after a good bind makes code name the first step that failed.
    if (code == platform::kMcastOk) code = platform::McastJoin(s, group_, local_, kTtl);
    if (code != platform::kMcastOk) {
        platform::McastClose(s);
        static const char* const texts[] = {"",
                                            "",
                                            "socket error",
                                            "set reuse port error",
                                            "bind local port error",
                                            "join membership error",
                                            "set  nulticast TTL error"};
        OnError(code, texts[code]);
        return false;
    }
    platform::McastSetRecvTimeout(s, mcb::FeedTiming().recv_timeout_ms.load());
    sock_ = s;
    joined_.store(1);
    OnJoined();
    return true;
}

void CMCastUdp::Leave() {
    platform::McastLeave(sock_, group_, local_);
    platform::McastClose(sock_);
    sock_ = -1;
    joined_.store(0);
    OnLeft();
}

void CMCastUdp::WaitBeforeRejoin() {
    // Ten waits of a second, in short slices so that a stop is seen at once.
    const int slice = 20;
    int total =
        mcb::FeedTiming().rejoin_wait_ms.load() * mcb::FeedTiming().rejoin_wait_count.load();
    // Defaults give 1000 × 10 = 10000 ms in 500 slices of 20 ms; a total of 30 sleeps 20, then 10.
    for (int waited = 0; waited < total && !StopRequested(); waited += slice) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(total - waited < slice ? total - waited : slice));
    }
}

void CMCastUdp::RunOnce() {
    if (sock_ < 0) {
        // A nonzero count means this join follows a receive error or a failed join.
        if (attempts_.load() != 0) WaitBeforeRejoin();
        if (StopRequested()) return;
        attempts_.fetch_add(1);
        if (!Join()) return;
    }
    ssize_t n = platform::McastRecv(sock_, buf_.get(), kRecvBuffer);
    if (n > 0) {
        OnData(buf_.get(), static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        Leave();  // an empty datagram (n == 0) is not an error on UDP
    }
    OnIdle(platform::TickMs());
}

}  // namespace ZAV
