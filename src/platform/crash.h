// Text crash reports for fatal signals.
//
// InstallCrashHandler catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on
// an alternate signal stack (so a stack overflow can still be reported). On a
// crash the handler writes one text file (signal, code, fault address, pid,
// thread id, local time, backtrace) using async-signal-safe calls only, then
// puts back the handler that was installed before and re-raises the signal,
// so a host's own handler or the default action (core dump) still happens.
// When a debugger is attached (TracerPid in /proc/self/status) nothing is
// written: the debugger sees the signal as it is.
//
// A logger that keeps lines in memory registers a flush hook: the handler
// calls it before it writes the report, so the lines logged just before the
// crash are on file, and puts the hook's one-line note into the report.
//
// The report's path is fixed at installation:
//   <folder>/ ... created with mkdir when missing (an existing one is fine)
//   <name_prefix>-YYYYMMDD-HHMMSS-<pid>-<tid>.dmp   local time of the crash
// where name_prefix is normally inside folder. Local time uses the UTC offset
// in force at installation (the handler cannot read time-zone files).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct CrashReportPaths {
    std::string folder;       // created before the report is written
    std::string name_prefix;  // path up to the first '-' of the file name
};

// Called on the crashing thread, in the signal handler: writes what a logger
// still holds with async-signal-safe calls only (no allocation, no blocking
// lock) and leaves a one-line note for the report in `note` (NUL-terminated,
// at most `cap` bytes including the NUL; may stay empty).
using CrashFlushHook = void (*)(char* note, size_t cap);

// Sets (or with null clears) the hook. Any thread.
void SetCrashFlushHook(CrashFlushHook hook);

// Installs the handlers once per process; later calls do nothing and return
// false. Also gives the calling thread an alternate signal stack.
bool InstallCrashHandler(const CrashReportPaths& paths);

// Gives the calling thread its own alternate signal stack (once per thread;
// freed when the thread ends). Threads that may overflow their stack call it.
void EnsureAltSignalStack();

// True when a tracer (debugger) is attached to this process.
// Async-signal-safe.
bool DebuggerAttached();

}  // namespace platform
