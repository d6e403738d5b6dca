// Timing constants (and the queue size) of the market-data interface object, in one
// internal seam.
//
// Production code reads them here and they keep their documented defaults; tests
// shorten them so that they run in milliseconds. Not exported.
#pragma once

#include <atomic>

namespace md {

struct MdApiTiming {
    std::atomic<int> start_wait_ms{12000};       // Start: a server not logged in by then: 7
    std::atomic<int> subscribe_wait_ms{500};     // Subscribe: wait for the servers' replies
    std::atomic<int> disconnect_notice_ms{12000};  // OnDisconnect at most this often per server
    std::atomic<int> relogin_min_ms{1000};       // pause after a failed re-login (the first goes at once)
    std::atomic<int> relogin_max_ms{4000};       // the pause doubles up to this
    std::atomic<int> queue_wait_ms{100};         // a dispatch thread's wait on an empty queue
    std::atomic<int> full_queue_wait_ms{5000};   // a TCP stream's wait for room in a full queue
    // Places of every dispatch queue from the next Start (0: the sizes the connect
    // mode asks for).
    std::atomic<int> queue_capacity{0};
    // Local date YYYYMMDD used by the once-a-day families; 0 reads the clock.
    std::atomic<int> today_override{0};
};

MdApiTiming& ApiTiming();

}  // namespace md
