// The timing constants of the multicast receivers, in one internal seam.
//
// Production code reads them here; they keep their documented defaults. Tests
// shorten them so that they run in milliseconds. Not exported from the shared
// library.
#pragma once

#include <atomic>

namespace mcb {

struct cFeedTiming {
    std::atomic<int> rejoin_wait_ms{1000};      // one wait between join attempts ...
    std::atomic<int> rejoin_wait_count{10};     // ... repeated this often (10 s)
    std::atomic<int> recv_timeout_ms{150};      // receive wake-up, so Stop is seen
    std::atomic<int> stop_poll_ms{100};         // Stop polls the receive loop this often
    std::atomic<int> reorder_overtime_ms{51};   // a hole older than this is given up
    std::atomic<int> fragment_expiry_ms{5000};  // an incomplete gateway group is dropped
};

cFeedTiming& FeedTiming();

}  // namespace mcb
