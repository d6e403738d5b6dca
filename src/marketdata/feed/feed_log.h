// Log lines of the multicast receivers go to the session's file log, when it
// has one (the pointer may be null).
#pragma once

#include <cstdarg>

#include "ec/md/log.h"

namespace mcb {

inline void FeedLog(ec::cLog* log, int level, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
inline void FeedLog(ec::cLog* log, int level, const char* fmt, ...) {
    if (log == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    log->VPrint(level, fmt, ap);
    va_end(ap);
}

}  // namespace mcb
