// ec::cLog: the rolling file log of the market-data sessions and workers.
//
// Lines are formatted into memory and appended, one write per flush, to a text
// file per day in the log directory, named "YYYYMMDD-NNNN.txt". A flush that
// takes the file past 2 MiB moves the next flush to the next number; the first
// line of a new local date flushes and starts again at number 1. When the
// volume has 50 MiB free or less (or the query fails) a flush drops its text.
//
//   ec::cLog log;
//   if (log.Open("/var/log/md")) { log.SetLevel(30); log.Print(30, "load %s success.", ini); }
//   ... log.Tick(now_sec) periodically; log.Flush() before deleting it.
//
// Thread-safety: Print, Flush and Tick may be called from any thread (they
// serialise on the log's lock). Open and SetLevel run before the log is shared.
// The destructor drops text that was not flushed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#include "ec/md/containers.h"
#include "ec/md/critsec.h"
#include "platform/local_time.h"

namespace ec {
inline namespace ixomd {

class cLog {
public:
    static constexpr int kErr = 10, kWrn = 20, kMsg = 30, kMor = 31, kDbg = 40;
    static constexpr size_t kDirMax = 383;              // characters of the directory
    static constexpr size_t kLineMax = 16384;           // one formatted line
    static constexpr size_t kPendingMax = 524287;       // flush before passing this
    static constexpr long kFileRollBytes = 2097151;     // next number above this size
    static constexpr int64_t kMinFreeBytes = 52428799;  // drop text at or below this
    // Text kept while the file cannot be opened is dropped beyond this, so an
    // unwritable directory cannot grow the process without bound.
    static constexpr size_t kPendingHardMax = 8 * 524288;

    // Seams for tests: the local clock and the free-space query.
    using ClockFn = std::function<void(platform::LocalTime*)>;
    using FreeSpaceFn = std::function<int64_t(const char* dir)>;

    cLog();
    virtual ~cLog() = default;
    cLog(const cLog&) = delete;
    cLog& operator=(const cLog&) = delete;

    // Makes the directory (with its parents) and picks today's file: the
    // number of the greatest "YYYYMMDD-NNNN.txt" of today found there, else 1
    // (or the number kept from before). '\' separators become '/', and a '/'
    // is appended. False when the directory is empty, too long or cannot be
    // created.
    bool Open(const char* dir);
    void SetLevel(int threshold) { threshold_ = threshold; }
    int Level() const { return threshold_; }

    // Buffers one line "[hh:mm:ss.uuuuuu] [tag] message\n" when `level` is not
    // above the threshold. Empty messages and messages that do not fit in one
    // line are not written.
    void Print(int level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    void VPrint(int level, const char* fmt, va_list ap);
    // Writes the pending text.
    void Flush();
    // Periodic flush: writes when text is pending and the flush interval
    // (5 s, ec::MdTiming().log_flush_sec) has passed since the last one.
    void Tick(int64_t now_sec);

    const char* Dir() const { return dir_; }
    std::string FileName();
    int FileNumber();
    size_t PendingBytes();

    void SetClockForTest(ClockFn fn) { clock_ = std::move(fn); }
    void SetFreeSpaceForTest(FreeSpaceFn fn) { free_space_ = std::move(fn); }

private:
    struct LevelName {
        char name[8];
        int32_t level;
    };

    void Now(platform::LocalTime* t) const;
    void SetName(const platform::LocalTime& t);
    void ChooseFile(const platform::LocalTime& t);
    void FlushLocked();
    const char* TagOf(int level, char* buf, size_t cap) const;

    LevelName levels_[8];
    int level_count_ = 0;
    int32_t threshold_ = kMsg;
    int32_t flush_interval_;
    int32_t day_stamp_ = 0;
    int32_t number_ = 1;
    char dir_[kDirMax + 1];
    char name_[64];
    char line_[kLineMax + 32];
    cGrowArray<char> pending_;
    int64_t last_flush_ = 0;
    cCritSec cs_;
    ClockFn clock_;
    FreeSpaceFn free_space_;
};

}  // namespace ixomd
}  // namespace ec
