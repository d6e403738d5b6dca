// ZAV::CMCastUdp: a UDP multicast receiver thread for one group.
//
// The thread joins the group (socket, receive buffer, SO_REUSEADDR, bind to
// the port, IP_ADD_MEMBERSHIP on the local interface, TTL 3), then receives
// datagrams of at most 32768 bytes and hands each to OnData. The receive wakes
// up at least every FeedTiming().recv_timeout_ms, so Stop returns in bounded
// time even on a silent group. A receive error leaves the group; the next join
// attempt follows after 10 waits of 1 s (the first attempt after Start is
// immediate), and join failures are retried that way without limit.
// The socket receives only the group it joined (IP_MULTICAST_ALL off).
//
// Threading: Start/StopReceiver are called by the owner (never from the
// receive thread); every virtual hook runs on the receive thread, except
// OnLeft, which StopReceiver calls after the thread has ended.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ec/md/thread.h"

namespace ZAV {

class CMCastUdp : public ec::cThread {
public:
    static constexpr size_t kRecvBuffer = 32768;
    static constexpr int kTtl = 3;

    CMCastUdp();
    ~CMCastUdp() override;

    // 0 when started (or the socket is already open); 1 when the group is empty
    // or the port is 0. Texts are cut to 15 characters.
    int StartReceiver(const char* group, const char* local, uint16_t port);
    // Stops the thread, then leaves the group and closes the socket.
    void StopReceiver();

    bool Joined() const { return joined_.load() != 0; }
    uint32_t JoinAttempts() const { return attempts_.load(); }

    virtual const char* Name() const { return "ZAV::CMCastUdp"; }

protected:
    virtual void OnData(const uint8_t* buf, size_t len) {
        (void)buf;
        (void)len;
    }
    virtual void OnError(int code, const char* text) {
        (void)code;
        (void)text;
    }
    virtual void OnJoined() {}
    virtual void OnLeft() {}
    virtual void SetSocketOptions(int s) { (void)s; }
    // After every receive pass (a datagram or a wake-up without one).
    virtual void OnIdle(uint32_t now_ms) { (void)now_ms; }

    void RunOnce() override;

    const char* Group() const { return group_; }
    const char* Local() const { return local_; }
    uint16_t Port() const { return port_; }

private:
    bool Join();
    void Leave();
    void WaitBeforeRejoin();

    std::atomic<int32_t> joined_{0};
    std::atomic<uint32_t> attempts_{0};
    int sock_ = -1;
    char group_[16] = {};
    char local_[16] = {};
    uint16_t port_ = 0;
    std::unique_ptr<uint8_t[]> buf_;
};

}  // namespace ZAV
