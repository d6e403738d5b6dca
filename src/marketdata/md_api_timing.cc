/*
 * Shares one MdApiTiming per process, built on its first use.
 */
#include "marketdata/md_api_timing.h"

namespace md {

MdApiTiming& ApiTiming() {
    static MdApiTiming timing;
    return timing;
}

}  // namespace md
