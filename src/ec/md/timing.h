// The timing constants of the market-data base classes, in one internal seam.
//
// Production code reads them here; they keep their documented defaults. Tests
// shorten them (e.g. the event wait) so that they run in milliseconds. Not
// exported from the shared library.
#pragma once

#include <atomic>

namespace ec {
inline namespace ixomd {

struct cMdTiming {
    std::atomic<int> event_wait_ms{200};  // longest wait of cThreadEvent::Wait()
    std::atomic<int> idle_pass_ms{100};   // default cThread::RunOnce() sleep
    std::atomic<int> log_flush_sec{5};    // periodic flush interval of cLog
};

// The process-wide instance.
cMdTiming& MdTiming();

}  // namespace ixomd
}  // namespace ec
