/*
 * Tests ec's crash-dump filter by forking children that crash: one with a real SIGSEGV on a second
 * thread, one with abort on the main thread. The child sends the crashing thread's id, and for the
 * segfault the faulting address, through a pipe. The parent then waits for the child, checks that
 * it died of that signal, and looks in the dump folder beside the executable for exactly one
 * report named with version, local time stamp, pid and tid. The report's first line, tid, fault
 * address and backtrace are checked, and the file is removed.
 */
#include "ec/crash_dump.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Produces local time in the same fixed-width YYYYMMDD-HHMMSS shape as the report stamp, so plain
// string comparison orders the two by time.
std::string LocalStamp() {
    time_t t = time(nullptr);
    tm lt{};
    localtime_r(&t, &lt);
    char buf[32];
    strftime(buf, sizeof(buf), "%Y%m%d-%H%M%S", &lt);
    return buf;
}

std::string ExeFolder() {
    char path[PATH_MAX];
    // readlink does not add a terminating zero, so only n bytes are used. On failure p is empty,
    // rfind returns npos, npos + 1 wraps to 0, and the result is "".
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string p(path, n > 0 ? static_cast<size_t>(n) : 0);
    return p.substr(0, p.rfind('/') + 1);
}

// Returns every entry name, including "." and "..". A folder that cannot be opened yields an empty
// list.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

enum class Fault { kSegvOnSecondThread, kAbortOnMainThread };

// The child installs the filter, tells the parent the id of the thread that
// is about to crash, and crashes.
[[noreturn]] void CrashingChild(Fault fault, int report_fd) {
    ec::InstallCrashDumpFilter();
    ec::InstallCrashDumpFilter();  // a second installation changes nothing
    // The kernel thread id is what the report name uses, so it comes from gettid. A short write
    // exits with code 3, which the parent then sees as a non-signal exit.
    auto report_tid = [report_fd] {
        long tid = syscall(SYS_gettid);
        if (write(report_fd, &tid, sizeof(tid)) != sizeof(tid)) _exit(3);
    };
    if (fault == Fault::kSegvOnSecondThread) {
        // A real fault on a page that may not be touched.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) _exit(5);
        // The tid and the page address must reach the parent before the store, because the store
        // kills the process.
        std::thread t([&] {
            report_tid();
            uintptr_t addr = reinterpret_cast<uintptr_t>(page);
            if (write(report_fd, &addr, sizeof(addr)) != sizeof(addr)) _exit(3);
            *static_cast<volatile int*>(page) = 1;
        });
        t.join();
    } else {
        report_tid();
        abort();
    }
    // Reached only if no crash happened; exit code 4 (like 5 for a failed mmap) fails the parent's
    // signal check.
    _exit(4);
}

TEST(EcCrashDump, CrashingChildWritesItsReportBesideTheExecutable) {
    struct Case {
        Fault fault;
        int signal;
        const char* first_line;
    };
    const Case cases[] = {
        {Fault::kSegvOnSecondThread, SIGSEGV, "signal 11 (SIGSEGV)"},
        {Fault::kAbortOnMainThread, SIGABRT, "signal 6 (SIGABRT)"},
    };
    // The report folder is "dump" under the executable's directory.
    const std::string folder = ExeFolder() + "dump";
    EXPECT_EQ(ec::CrashDumpFolder(), folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Stamps taken before the fork and after the wait bound the stamp in the report name.
        std::string before = LocalStamp();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            CrashingChild(c.fault, fds[1]);
        }
        // Closing the parent's copy of the write end means a child that dies before writing gives
        // a short read instead of a blocked one.
        close(fds[1]);
        long tid = 0;
        ASSERT_EQ(read(fds[0], &tid, sizeof(tid)), static_cast<ssize_t>(sizeof(tid)));
        uintptr_t fault_addr = 0;
        // The reads follow the child's write order: tid first, then the address only for the
        // segfault case.
        if (c.fault == Fault::kSegvOnSecondThread) {
            ASSERT_EQ(read(fds[0], &fault_addr, sizeof(fault_addr)),
                      static_cast<ssize_t>(sizeof(fault_addr)));
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::string after = LocalStamp();
        // The signal went on to the default action after the report (or, in a
        // sanitizer build, to the sanitizer's own handler, which exits).
#ifdef __SANITIZE_ADDRESS__
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0))
            << status;
#else
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
#endif

        // The pattern captures the time stamp and pins pid and tid, so reports left by earlier
        // runs or other children do not match.
        std::regex name_re("v1\\.0-(\\d{8}-\\d{6})-" + std::to_string(pid) + "-" +
                           std::to_string(tid) + "\\.dmp");
        std::vector<std::string> reports;
        std::string stamp;
        for (const std::string& n : FilesIn(folder)) {
            std::smatch m;
            if (std::regex_match(n, m, name_re)) {
                reports.push_back(n);
                stamp = m[1];
            }
        }
        ASSERT_EQ(reports.size(), 1u)
            << "no report for pid " << pid << " tid " << tid << " in " << folder;
        // Both stamps are fixed-width digits, so string order is time order.
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        // The documented name joins folder and file with "//".
        std::ifstream in(folder + "//" + reports[0]);
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        // rfind at position 0 tests only whether the text starts with the expected signal line.
        EXPECT_EQ(text.str().rfind(c.first_line, 0), 0u) << text.str();
        EXPECT_NE(text.str().find("tid " + std::to_string(tid)), std::string::npos);
        if (fault_addr != 0) {
            char addr[32];
            // The address must appear in lowercase hex with 0x and a trailing newline.
            snprintf(addr, sizeof(addr), "address 0x%lx\n", static_cast<unsigned long>(fault_addr));
            EXPECT_NE(text.str().find(addr), std::string::npos) << text.str();
        }
        EXPECT_NE(text.str().find("backtrace:\n"), std::string::npos);
        unlink((folder + "/" + reports[0]).c_str());
    }
}

}  // namespace
