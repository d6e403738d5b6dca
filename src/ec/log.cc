/*
 * Maps log levels to their three-letter names and implements prtlog::Add. Add filters by level,
 * prints the timestamp and tag with printf, then the message with vprintf and a newline.
 */
#include "ec/log.h"

#include <sys/time.h>
#include <time.h>

#include <cstdio>

namespace ec {

const char* LogLevelName(int level) {
    switch (level) {
        case kLogErr:
            return "err";
        case kLogWrn:
            return "wrn";
        case kLogMsg:
            return "msg";
        case kLogMor:
            return "mor";
        case kLogDbg:
            return "dbg";
        default:
            return "ndf";
    }
}

int prtlog::Add(int level, const char* format, ...) {
    if (level > level_) return 0;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    time_t secs = tv.tv_sec;
    tm lt{};
    // If the local time cannot be computed, the line shows 1970/1/1 00:00:00.
    if (localtime_r(&secs, &lt) == nullptr) {
        lt = tm{};
        lt.tm_year = 70;
        lt.tm_mday = 1;
    }
    printf("[%d/%d/%d %02d:%02d:%02d.%06d] [%s] ", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday,
           lt.tm_hour, lt.tm_min, lt.tm_sec, static_cast<int>(tv.tv_usec), LogLevelName(level));
    int n = 0;
    if (format != nullptr) {
        va_list ap;
        va_start(ap, format);
        n = vprintf(format, ap);
        va_end(ap);
    }
    printf("\n");
    // A vprintf error is reported as 0.
    return n < 0 ? 0 : n;
}

}  // namespace ec
