/*
 * Buffers formatted log lines in memory and appends them to a dated file "YYYYMMDD-NNNN.txt" in
 * one directory. Open creates the directory and resumes the latest file of the day. VPrint formats
 * each line and adds it to pending_, restarting the numbering when the local day changes.
 * FlushLocked writes pending_ out and moves to the next number once a file exceeds its size limit.
 * Every member that touches shared state takes cs_.
 */
#include "ec/md/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ec/md/timing.h"
#include "platform/disk.h"

namespace ec {
inline namespace ixomd {

namespace {

// Packs the date into one integer per day, for example 2024-03-07 gives 2024*65536 + 3*256 + 7 =
// 132645639.
int32_t DayStamp(const platform::LocalTime& t) { return t.year * 65536 + t.month * 256 + t.day; }

// Creates every missing directory along `path` ('/'-separated).
bool MakeDirs(const std::string& path) {
    // Starting at 1 skips a leading '/', so the root itself is never created; each prefix ending
    // before a '/' is made in turn.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        const std::string prefix = path.substr(0, i);
        if (!platform::PathExists(prefix.c_str()) && !platform::MakeDir(prefix.c_str()))
            return false;
    }
    if (path.back() != '/' && !platform::PathExists(path.c_str()))
        return platform::MakeDir(path.c_str());
    return true;
}

// A candidate log file: "*.txt" whose first 13 characters are all <= '9'.
bool IsLogFileName(const std::string& n) {
    if (n.size() < 4 || n.compare(n.size() - 4, 4, ".txt") != 0) return false;
    // Digits, '-' and '.' are all at or below '9', so "20240307-0002.txt" passes.
    const size_t k = n.size() < 13 ? n.size() : 13;
    for (size_t i = 0; i < k; ++i)
        if (static_cast<unsigned char>(n[i]) > '9') return false;
    return true;
}

}  // namespace

// pending_ grows in steps of 524288 entries; the flush interval is read once from the shared
// timing settings.
cLog::cLog() : flush_interval_(MdTiming().log_flush_sec.load()), pending_(524288) {
    static const LevelName kTable[] = {
        {"err", kErr}, {"wrn", kWrn}, {"msg", kMsg}, {"mor", kMor}, {"dbg", kDbg}};
    for (const LevelName& l : kTable) levels_[level_count_++] = l;
    dir_[0] = '\0';
    name_[0] = '\0';
}

void cLog::Now(platform::LocalTime* t) const {
    if (clock_)
        clock_(t);
    else
        platform::LocalNow(t);
}

void cLog::SetName(const platform::LocalTime& t) {
    std::snprintf(name_, sizeof name_, "%04d%02d%02d-%04d.txt", t.year, t.month, t.day, number_);
}

bool cLog::Open(const char* dir) {
    if (dir == nullptr) return false;
    const size_t n = strnlen(dir, kDirMax + 1);
    if (n == 0 || n > kDirMax) return false;  // a cut path would point elsewhere
    std::string d(dir, n);
    for (char& c : d)
        if (c == '\\') c = '/';
    if (d.back() != '/') d.push_back('/');
    // Appending the '/' can push the length one past kDirMax.
    if (d.size() > kDirMax) return false;
    if (!MakeDirs(d)) return false;

    platform::LocalTime t;
    Now(&t);
    std::lock_guard<cCritSec> g(cs_);
    std::memcpy(dir_, d.c_str(), d.size() + 1);
    ChooseFile(t);
    // Today is the day of the chosen file: the first line must not restart
    // the numbering at 1.
    day_stamp_ = DayStamp(t);
    return true;
}

void cLog::ChooseFile(const platform::LocalTime& t) {
    std::vector<std::string> names;
    platform::ListDir(dir_, &names);
    const std::string* best = nullptr;
    for (const std::string& n : names)
        if (IsLogFileName(n) && (best == nullptr || n > *best)) best = &n;
    char today[16];
    std::snprintf(today, sizeof today, "%04d%02d%02d", t.year, t.month, t.day);
    // Only a file of today is resumed; otherwise number_ keeps its value and a new name for today
    // is formed.
    if (best != nullptr && best->compare(0, 8, today) == 0) {
        const size_t dash = best->find('-');
        const int num = dash == std::string::npos ? 0 : std::atoi(best->c_str() + dash + 1);
        // For example "20240307-0003.txt" resumes at 3, and a number that parses below 1 becomes
        // 1.
        number_ = num < 1 ? 1 : num;
    }
    SetName(t);
}

const char* cLog::TagOf(int level, char* buf, size_t cap) const {
    for (int i = 0; i < level_count_; ++i)
        if (levels_[i].level == level) return levels_[i].name;
    std::snprintf(buf, cap, "L%d", level);
    return buf;
}

void cLog::Print(int level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    VPrint(level, fmt, ap);
    va_end(ap);
}

void cLog::VPrint(int level, const char* fmt, va_list ap) {
    if (level > threshold_ || fmt == nullptr) return;
    std::lock_guard<cCritSec> g(cs_);
    platform::LocalTime t;
    Now(&t);
    if (DayStamp(t) != day_stamp_) {
        FlushLocked();
        number_ = 1;
        SetName(t);
        day_stamp_ = DayStamp(t);
    }
    char tagbuf[32];
    const char* tag = TagOf(level, tagbuf, sizeof tagbuf);
    const int head = std::snprintf(line_, kLineMax, "[%02d:%02d:%02d.%06d] [%s] ", t.hour, t.minute,
                                   t.second, t.usec, tag);
    // A header that does not fit, or a message that does not fit in the room after it, drops the
    // line.
    if (head < 0 || static_cast<size_t>(head) >= kLineMax) return;
    const size_t room = kLineMax - static_cast<size_t>(head);
    const int msg = std::vsnprintf(line_ + head, room, fmt, ap);
    if (msg <= 0 || static_cast<size_t>(msg) >= room) return;
    size_t len = static_cast<size_t>(head) + static_cast<size_t>(msg);
    // msg < room keeps len below kLineMax, which leaves space for the newline.
    line_[len++] = '\n';
    if (pending_.Count() + len > kPendingMax) FlushLocked();
    // When the flush could not empty the buffer and the line would pass the hard limit, the
    // buffered lines are dropped.
    if (pending_.Count() + len > kPendingHardMax) pending_.Clear();
    pending_.Append(line_, len);
}

void cLog::Flush() {
    std::lock_guard<cCritSec> g(cs_);
    FlushLocked();
}

void cLog::Tick(int64_t now_sec) {
    std::lock_guard<cCritSec> g(cs_);
    if (pending_.Empty() || now_sec - last_flush_ < flush_interval_) return;
    FlushLocked();
    last_flush_ = now_sec;
}

void cLog::FlushLocked() {
    if (pending_.Empty()) return;
    const int64_t free_bytes = free_space_ ? free_space_(dir_) : platform::FreeDiskBytes(dir_);
    // An unknown size (negative) or too little free space discards the buffered lines without
    // writing them.
    if (free_bytes < 0 || free_bytes <= kMinFreeBytes) {
        pending_.Clear();
        return;
    }
    std::string path = std::string(dir_) + name_;
    FILE* f = std::fopen(path.c_str(), "a");
    if (f == nullptr) return;  // kept for the next flush
    if (std::fseek(f, 0, SEEK_END) == 0) {
        std::fwrite(pending_.Data(), 1, pending_.Count(), f);
        std::fflush(f);
        // The roll is decided after writing, so a file ends a little above kFileRollBytes and the
        // next flush goes to the next number.
        if (std::ftell(f) > kFileRollBytes) {
            ++number_;
            platform::LocalTime t;
            Now(&t);
            SetName(t);
        }
    }
    std::fclose(f);
    pending_.Clear();
}

std::string cLog::FileName() {
    std::lock_guard<cCritSec> g(cs_);
    return name_;
}

int cLog::FileNumber() {
    std::lock_guard<cCritSec> g(cs_);
    return number_;
}

size_t cLog::PendingBytes() {
    std::lock_guard<cCritSec> g(cs_);
    return pending_.Count();
}

}  // namespace ixomd
}  // namespace ec
