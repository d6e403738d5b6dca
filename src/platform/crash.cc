/*
 * Writes a text report for fatal signals and then hands each signal back to the handler installed
 * before. InstallCrashHandler copies the paths and the current UTC offset into fixed globals,
 * loads the unwinder early and registers Handler on an alternate stack. At most once per process,
 * Handler calls the flush hook, and WriteReport builds the file name and text with SignalSafeText
 * and appends the backtrace. Afterwards Handler restores the saved action and re-raises the
 * signal.
 */
#include "platform/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "platform/signal_safe.h"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathMax = 4096;
constexpr size_t kAltStackSize = 64 * 1024;

// Everything the handler needs, prepared at installation.
char g_folder[kPathMax];
char g_prefix[kPathMax];
// Fixed at installation, so a crash after a daylight-saving change is stamped with the old offset.
long g_utc_offset = 0;  // seconds east of UTC at installation
struct sigaction g_previous[NSIG];
// Set by the first crash and never cleared. A later signal, from another thread or from inside the
// report, skips writing and is only passed on.
std::atomic<int> g_reporting{0};
std::atomic<CrashFlushHook> g_flush_hook{nullptr};

// Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
void CivilFromDays(long z, long* y, int* m, int* d) {
    // The shift makes day 0 fall on 0000-03-01, so each 400-year era starts in March and the leap
    // day ends its year. For example, z 0 yields 1970, 1, 1.
    z += 719468;
    // Floor division, so days before the shifted origin land in era -1.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

void WriteReport(int sig, const siginfo_t* info, const char* log_note) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long local = static_cast<long>(now.tv_sec) + g_utc_offset;
    // Floors toward negative infinity, so secs stays in 0..86399; local -1 gives days -1 and secs
    // 86399.
    long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    long secs = local - days * 86400;
    long year;
    int month, day;
    CivilFromDays(days, &year, &month, &day);
    long pid = static_cast<long>(getpid());
    long tid = static_cast<long>(syscall(SYS_gettid));

    mkdir(g_folder, 0755);  // EEXIST is fine; any other failure shows at open
    char path_buf[kPathMax];
    SignalSafeText path(path_buf, sizeof(path_buf));
    path.Str(g_prefix).Str("-").Dec(year, 4).Dec(month, 2).Dec(day, 2).Str("-");
    // secs 18429 gives hour 5, minute 7 and second 9.
    path.Dec(secs / 3600, 2).Dec(secs / 60 % 60, 2).Dec(secs % 60, 2);
    path.Str("-").Dec(pid).Str("-").Dec(tid).Str(".dmp");
    // If the open fails, nothing is written, but Handler still restores the old action and
    // re-raises.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;

    char line_buf[768];
    SignalSafeText line(line_buf, sizeof(line_buf));
    line.Str("signal ").Dec(sig).Str(" (").Str(SignalName(sig)).Str(")");
    line.Str(" code ").Dec(info != nullptr ? info->si_code : 0);
    line.Str(" address ")
        .Hex(info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0)
        .Str("\n");
    line.Str("pid ").Dec(pid).Str(" tid ").Dec(tid).Str("\n");
    line.Str("time ").Dec(year, 4).Str("-").Dec(month, 2).Str("-").Dec(day, 2).Str(" ");
    line.Dec(secs / 3600, 2).Str(":").Dec(secs / 60 % 60, 2).Str(":").Dec(secs % 60, 2).Str("\n");
    // Handler always terminates the note, so an empty hook result adds no line.
    if (log_note[0] != '\0') line.Str(log_note).Str("\n");
    line.Str("backtrace:\n");
    WriteAll(fd, line.c_str(), line.size());
    void* frames[64];
    // Keeps at most 64 frames. backtrace_symbols_fd writes straight to the descriptor without
    // allocating, unlike backtrace_symbols.
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, fd);
    close(fd);
}

void Handler(int sig, siginfo_t* info, void* context) {
    // The report's calls can change errno, and the earlier handler should see the value from the
    // interrupted code.
    int saved_errno = errno;
    // The exchange lets only the first crashing thread report. It happens before the debugger
    // check, so a traced process also marks the report as done.
    if (g_reporting.exchange(1) == 0 && !DebuggerAttached()) {
        // The log's waiting lines first: they are what the report is read with.
        char log_note[256];
        log_note[0] = '\0';
        if (CrashFlushHook hook = g_flush_hook.load()) hook(log_note, sizeof(log_note));
        // Forces a terminator in case the hook filled every byte.
        log_note[sizeof(log_note) - 1] = '\0';
        WriteReport(sig, info, log_note);
    }
    // Hand the signal on: put the earlier handler back and deliver the signal
    // again. It is blocked while this handler runs, so it arrives on return
    // (a faulting instruction would also simply fault again).
    if (sig > 0 && sig < NSIG) sigaction(sig, &g_previous[sig], nullptr);
    (void)context;
    errno = saved_errno;
    raise(sig);
}

// Owns the thread's alternate stack. At thread exit, the stack is disabled before it is unmapped,
// so the kernel never keeps a pointer to freed memory.
struct AltStack {
    void* mem = nullptr;
    ~AltStack() {
        if (mem == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(mem, kAltStackSize);
    }
};

thread_local AltStack t_alt_stack;

void CopyPath(char* dst, const std::string& src) {
    // Paths longer than kPathMax - 1 bytes are cut short to fit the fixed buffers.
    size_t n = src.size() < kPathMax - 1 ? src.size() : kPathMax - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

}  // namespace

void EnsureAltSignalStack() {
    // Later calls on a thread that has a stack return at once. If mmap or sigaltstack fails, the
    // thread has none and a later call tries again.
    if (t_alt_stack.mem != nullptr) return;
    void* mem =
        mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return;
    stack_t st{};
    st.ss_sp = mem;
    st.ss_size = kAltStackSize;
    if (sigaltstack(&st, nullptr) != 0) {
        munmap(mem, kAltStackSize);
        return;
    }
    t_alt_stack.mem = mem;
}

void SetCrashFlushHook(CrashFlushHook hook) { g_flush_hook.store(hook); }

// Uses only open, read and close into a stack buffer, so it can run inside the handler; only the
// first 4095 bytes are searched.
bool DebuggerAttached() {
    int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    size_t len = 0;
    for (;;) {
        ssize_t r = read(fd, buf + len, sizeof(buf) - 1 - len);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        len += static_cast<size_t>(r);
        if (len == sizeof(buf) - 1) break;
    }
    close(fd);
    buf[len] = '\0';
    static const char kKey[] = "TracerPid:";
    // Finds the key and skips blanks after it. A tracer is reported only when the number starts
    // with 1 to 9, since 0 means no tracer.
    for (size_t i = 0; i + sizeof(kKey) - 1 <= len; ++i) {
        if (memcmp(buf + i, kKey, sizeof(kKey) - 1) != 0) continue;
        const char* p = buf + i + sizeof(kKey) - 1;
        while (*p == ' ' || *p == '\t') ++p;
        return *p >= '1' && *p <= '9';
    }
    return false;
}

bool InstallCrashHandler(const CrashReportPaths& paths) {
    static std::once_flag once;
    bool installed = false;
    // Only the first call's lambda runs and sets installed; later calls return false and leave the
    // handlers and paths unchanged.
    std::call_once(once, [&] {
        CopyPath(g_folder, paths.folder);
        CopyPath(g_prefix, paths.name_prefix);
        time_t t = time(nullptr);
        tm lt{};
        // tm_gmtoff includes any daylight saving in force now. If localtime_r fails, the offset
        // stays 0 and reports use UTC.
        if (localtime_r(&t, &lt) != nullptr) g_utc_offset = lt.tm_gmtoff;
        // The first backtrace() loads the unwinder; do it now, not in the handler.
        void* warm[4];
        backtrace(warm, 4);
        EnsureAltSignalStack();
        for (int sig : kSignals) {
            struct sigaction sa {};
            sa.sa_sigaction = Handler;
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&sa.sa_mask);
            // Each earlier action is saved for Handler to restore before it re-raises.
            sigaction(sig, &sa, &g_previous[sig]);
        }
        installed = true;
    });
    return installed;
}

}  // namespace platform
