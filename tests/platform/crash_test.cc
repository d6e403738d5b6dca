/*
 * Runs the crash handler from platform/crash.h inside forked children, so a raised signal ends
 * only the child, and the parent then inspects the exit status and the report folder. One test
 * installs an earlier SIGFPE handler and expects two things: a single report named from the
 * prefix, a timestamp and the child's pid, and then the earlier handler's exit code. Another makes
 * the parent the tracer and expects no report and an unhandled SIGSEGV. The fixture gives each
 * test a fresh temporary root whose reports folder does not exist beforehand.
 */
#include "platform/crash.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Lists entry names, leaving out those that start with a dot, which also drops . and .. ; a
// missing folder yields an empty list.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

class PlatformCrashHandler : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/crash_test_XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so root_ then holds the real directory name.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        paths_.folder = root_ + "/reports";  // does not exist yet
        paths_.name_prefix = paths_.folder + "/r";
    }
    // Removes the reports and then both folders; rmdir on the reports folder simply fails if the
    // handler never created it.
    void TearDown() override {
        for (const std::string& n : FilesIn(paths_.folder))
            unlink((paths_.folder + "/" + n).c_str());
        rmdir(paths_.folder.c_str());
        rmdir(root_.c_str());
    }

    std::string root_;
    platform::CrashReportPaths paths_;
};

// Exit code 42 shows that the chained handler ran after the report was written.
void PreviousHandler(int) { _exit(42); }

// A host's own handler keeps working: the report is written first, then the
// signal reaches the handler that was installed before.
TEST_F(PlatformCrashHandler, ChainsToThePreviousHandlerAfterTheReport) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct sigaction sa {};
        sa.sa_handler = PreviousHandler;
        sigaction(SIGFPE, &sa, nullptr);
        // Exit codes 2, 3 and 4 mark the three ways the child can go wrong, each distinct from 42;
        // the second install must fail.
        if (!platform::InstallCrashHandler(paths_)) _exit(2);
        if (platform::InstallCrashHandler(paths_)) _exit(3);  // once per process
        raise(SIGFPE);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    std::vector<std::string> files = FilesIn(paths_.folder);
    ASSERT_EQ(files.size(), 1u);
    // The child's pid is expected in both positions of the suffix, while the fixed-width timestamp
    // is checked only by its length.
    std::string suffix = "-" + std::to_string(pid) + "-" + std::to_string(pid) + ".dmp";
    EXPECT_EQ(files[0].rfind("r-", 0), 0u) << files[0];
    EXPECT_EQ(files[0].size(), std::string("r-YYYYMMDD-HHMMSS").size() + suffix.size()) << files[0];
    EXPECT_EQ(files[0].substr(files[0].size() - suffix.size()), suffix);
}

// Under a debugger (here: the test as tracer) nothing is written and the
// signal goes on as it would without the handler.
TEST_F(PlatformCrashHandler, WritesNothingUnderADebugger) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Codes 104 to 106 are 100 or above, so the sanitizer branch below can tell them apart
        // from the sanitizer's own exit codes.
        if (platform::DebuggerAttached()) _exit(105);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(77);
        if (!platform::DebuggerAttached()) _exit(106);
        platform::InstallCrashHandler(paths_);
        raise(SIGSEGV);
        _exit(104);
    }
    int status = 0;
    // Each stop of the tracee is resumed with its stop signal passed back, so the SIGSEGV is
    // delivered as it would be without a tracer. The loop ends at the first status that is not a
    // stop.
    for (;;) {
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (!WIFSTOPPED(status)) break;
        ptrace(PTRACE_CONT, pid, nullptr,
               reinterpret_cast<void*>(static_cast<long>(WSTOPSIG(status))));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "ptrace not permitted";
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's own handler, installed before, takes the signal and exits.
    EXPECT_TRUE(WIFSIGNALED(status) ||
                (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) < 100))
        << status;
#else
    ASSERT_TRUE(WIFSIGNALED(status))
        << "exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
#endif
    EXPECT_TRUE(FilesIn(paths_.folder).empty());
}

TEST(PlatformCrashProbe, NoDebuggerInPlainRun) { EXPECT_FALSE(platform::DebuggerAttached()); }

}  // namespace
