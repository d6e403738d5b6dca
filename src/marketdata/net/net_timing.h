// Timing constants of the market-data TCP client and session, in one internal seam.
//
// Production code reads them here and they keep their documented defaults; tests
// shorten them so that they run in milliseconds. Not exported.
#pragma once

#include <atomic>

namespace ZAV {

struct NetTiming {
    std::atomic<int> connect_timeout_s{15};         // the session's connect time-out
    std::atomic<int> handshake_recv_ms{15000};      // wait for the whole login reply
    std::atomic<int> send_wait_ms{2000};            // a send that cannot start in time: 8
    std::atomic<int> recv_poll_ms{100};             // receive slice; also paces OnTick
    std::atomic<int> event_wait_ms{100};            // event thread's wait for its ring
    std::atomic<int> refused_login_delay_ms{1000};  // pause before a code above 11
};

NetTiming& Timing();

}  // namespace ZAV
