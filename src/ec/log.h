// ec::ilog: the logger interface of the TLS session; ec::prtlog: its console
// implementation.
//
// Levels: a smaller number is more severe; Add prints only levels at or below
// the threshold.
//   10 "err", 20 "wrn", 30 "msg", 31 "mor", 40 "dbg"; any other prints "ndf".
// prtlog writes one line to standard output:
//   [2024/3/7 09:05:01.123456] [wrn] <printf-formatted message>\n
// It takes no lock; lines of several threads may interleave.
#pragma once

#include <cstdarg>

namespace ec {

constexpr int kLogErr = 10;
constexpr int kLogWrn = 20;
constexpr int kLogMsg = 30;
constexpr int kLogMor = 31;
constexpr int kLogDbg = 40;

class ilog {
public:
    virtual ~ilog() = default;
    virtual int Open() = 0;
    // Returns the length of the formatted message, 0 when filtered out.
    virtual int Add(int level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;
    virtual int GetLevel() = 0;
    virtual void SetLevel(int level) = 0;
    virtual void Close() = 0;
};

// Name printed for a level: "err", "wrn", "msg", "mor", "dbg", else "ndf".
const char* LogLevelName(int level);

class prtlog : public ilog {
public:
    explicit prtlog(int level) : level_(level) {}
    int Open() override { return 0; }
    int Add(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
    int GetLevel() override { return level_; }
    void SetLevel(int level) override { level_ = level; }
    void Close() override {}

private:
    int level_;
};

}  // namespace ec
