/*
 * Returns the one process-wide timing table, built on first call.
 */
#include "marketdata/feed/feed_timing.h"

namespace mcb {

cFeedTiming& FeedTiming() {
    static cFeedTiming t;
    return t;
}

}  // namespace mcb
