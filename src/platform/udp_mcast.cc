/*
 * Builds IPv4 multicast receivers on a plain UDP socket. The socket is created, given a receive
 * buffer, bound to a port on any address and joined to a group. It is then read one datagram at a
 * time until the membership is dropped and the socket closed. Failures come back as McastJoinError
 * codes or -1, and no state is kept beyond the descriptor.
 */
#include "platform/udp_mcast.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#ifndef IP_MULTICAST_ALL
// Supplies the option constant where the system headers lack it.
#define IP_MULTICAST_ALL 49
#endif

namespace platform {
namespace {

bool ParseAddr(const char* text, in_addr* out) {
    if (text == nullptr || text[0] == '\0') {
        // An empty or null local address means any interface, so the kernel chooses.
        out->s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_pton(AF_INET, text, out) == 1;
}

bool MakeMreq(const char* group, const char* local, ip_mreq* m) {
    // The struct is zeroed first so a failed parse leaves no stale bytes; the group is required
    // and the local address optional.
    std::memset(m, 0, sizeof(*m));
    if (group == nullptr || group[0] == '\0') return false;
    return inet_pton(AF_INET, group, &m->imr_multiaddr) == 1 && ParseAddr(local, &m->imr_interface);
}

}  // namespace

int McastSocket() {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (s < 0) return -1;
    int off = 0;
    // Best effort: kernels before 2.6.31 lack the option, and then nothing can be done.
    (void)setsockopt(s, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof(off));
    return s;
}

long McastSetRecvBuffer(int s, long bytes) {
    // Requests above INT_MAX are clamped because both options take an int: 3000000000 becomes
    // 2147483647.
    int want = bytes > 0x7fffffff ? 0x7fffffff : static_cast<int>(bytes);
    bool set = setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof(want)) == 0 ||
               setsockopt(s, SOL_SOCKET, SO_RCVBUF, &want, sizeof(want)) == 0;
    if (!set) return -1;
    int got = 0;
    socklen_t len = sizeof(got);
    if (getsockopt(s, SOL_SOCKET, SO_RCVBUF, &got, &len) != 0) return -1;
    // Linux reports twice the size asked for (bookkeeping overhead included).
    return got / 2;
}

McastJoinError McastBind(int s, uint16_t port) {
    int on = 1;
    // SO_REUSEADDR lets several sockets bind the same multicast port.
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) return kMcastReuse;
    sockaddr_in a;
    std::memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return kMcastBind;
    return kMcastOk;
}

McastJoinError McastJoin(int s, const char* group, const char* local, int ttl) {
    ip_mreq m;
    if (!MakeMreq(group, local, &m)) return kMcastJoin;
    if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof(m)) != 0) return kMcastJoin;
    // A TTL failure returns kMcastTtl with the membership already taken.
    if (setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl)) != 0) return kMcastTtl;
    return kMcastOk;
}

void McastLeave(int s, const char* group, const char* local) {
    ip_mreq m;
    if (MakeMreq(group, local, &m))
        (void)setsockopt(s, IPPROTO_IP, IP_DROP_MEMBERSHIP, &m, sizeof(m));
}

bool McastSetRecvTimeout(int s, int ms) {
    timeval tv;
    tv.tv_sec = ms / 1000;
    // 1500 ms becomes 1 s plus 500000 us; 0 leaves receives with no time limit.
    tv.tv_usec = (ms % 1000) * 1000;
    return setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0;
}

ssize_t McastRecv(int s, void* buf, size_t n) {
    ssize_t r;
    do {
        // EINTR restarts the receive, so it returns only with data, the time-out or a real error.
        r = recv(s, buf, n, 0);
    } while (r < 0 && errno == EINTR);
    return r;
}

void McastClose(int s) {
    if (s >= 0) close(s);
}

}  // namespace platform
