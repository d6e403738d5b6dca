// UDP multicast receive sockets (IPv4).
//
// A receive socket is bound to INADDR_ANY and a port, joined to one group on
// one local interface, and receives only the groups it joined itself
// (IP_MULTICAST_ALL off: Linux otherwise hands a socket every group joined on
// its port by any socket of the host). Receives wait at most the time given to
// SetRecvTimeout, so that a thread blocked on a silent group can still stop.
// All functions are thread-safe; a socket is used by one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Result of a join step, matching the error codes the feed receivers report.
enum McastJoinError {
    kMcastOk = 0,
    kMcastSocket = 2,  // socket() failed
    kMcastReuse = 3,   // SO_REUSEADDR failed
    kMcastBind = 4,    // bind failed
    kMcastJoin = 5,    // IP_ADD_MEMBERSHIP failed (or a bad address text)
    kMcastTtl = 6,     // IP_MULTICAST_TTL failed
};

// Creates a blocking UDP socket (close-on-exec) with IP_MULTICAST_ALL off.
// Returns -1 on failure (errno set).
int McastSocket();

// Asks for a receive buffer of `bytes` (SO_RCVBUFFORCE first, which needs
// CAP_NET_ADMIN, then SO_RCVBUF). Returns the size the kernel granted (as it
// reports it), or -1 when neither option could be set.
long McastSetRecvBuffer(int s, long bytes);

// SO_REUSEADDR on, bind to any address and `port`.
McastJoinError McastBind(int s, uint16_t port);

// Joins `group` on the interface `local` (empty or null: any interface) and
// sets the multicast TTL. Both are dotted IPv4 texts.
McastJoinError McastJoin(int s, const char* group, const char* local, int ttl);

// Drops the membership taken by McastJoin; errors are ignored.
void McastLeave(int s, const char* group, const char* local);

// Receive time-out (SO_RCVTIMEO); false when it cannot be set.
bool McastSetRecvTimeout(int s, int ms);

// One recv(): bytes received, or -1 with errno (EAGAIN after the time-out).
ssize_t McastRecv(int s, void* buf, size_t n);

void McastClose(int s);

}  // namespace platform
