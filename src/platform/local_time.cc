/*
 * Fills a LocalTime from one CLOCK_REALTIME read broken down by localtime_r, so usec and epoch_sec
 * belong to the same instant as the calendar fields.
 */
#include "platform/local_time.h"

#include <time.h>

namespace platform {

void LocalNow(LocalTime* out) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    time_t t = ts.tv_sec;
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar form.
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->day = tm.tm_mday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    out->second = tm.tm_sec;
    out->usec = static_cast<int>(ts.tv_nsec / 1000);
    out->epoch_sec = static_cast<int64_t>(ts.tv_sec);
}

}  // namespace platform
