/*
 * Tests the day-file logger in a fresh temporary directory. The test hooks give it a fixed local
 * time and a settable free-space figure, so file names, line stamps, rollover and the disk guard
 * come out the same on every run. Each test opens a log, prints lines at numeric levels, then
 * causes a flush and reads the files back byte for byte. The flush comes from Flush, Tick, a day
 * change or the size limit. Text waits in memory until a flush, and the tests check whether it is
 * then written, dropped or kept.
 */
#include "ec/md/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ec {
namespace {

class MdEcLogTest : public ::testing::Test {
protected:
    // Each test gets its own mkdtemp directory. The clock reads 09:30:05.123456 on 2026-12-12, so
    // today's files are named 20261212-NNNN.txt and every line starts with [09:30:05.123456].
    void SetUp() override {
        char tmpl[] = "/tmp/mdlog-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        now_ = platform::LocalTime{2026, 12, 12, 9, 30, 5, 123456, 0};
    }
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }

    // A log on the fake clock and the fake free-space figure.
    std::unique_ptr<cLog> MakeLog() {
        auto log = std::make_unique<cLog>();
        // The hooks read now_ and free_ at each call, so a test can move the clock or shrink the
        // free space after the log exists.
        log->SetClockForTest([this](platform::LocalTime* t) { *t = now_; });
        log->SetFreeSpaceForTest([this](const char*) { return free_; });
        return log;
    }
    // A file that does not exist reads as an empty string.
    std::string Read(const std::string& name) {
        std::ifstream f(root_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) { return access((root_ + "/" + name).c_str(), F_OK) == 0; }
    void Touch(const std::string& name) { std::ofstream(root_ + "/" + name) << ""; }

    std::string root_;
    platform::LocalTime now_;
    // 2^40 bytes, far above the 50 MiB guard, so writes are not dropped unless a test lowers it.
    int64_t free_ = int64_t{1} << 40;
};

TEST_F(MdEcLogTest, OpenNormalisesAndCreatesTheDirectory) {
    auto log = MakeLog();
    // The backslashes become slashes and a trailing slash is added. Both missing levels, a and b,
    // are created.
    std::string win = root_;
    win += "\\a\\b";
    ASSERT_TRUE(log->Open(win.c_str()));
    EXPECT_EQ(std::string(log->Dir()), root_ + "/a/b/");
    struct stat st;
    ASSERT_EQ(stat((root_ + "/a/b").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    EXPECT_FALSE(MakeLog()->Open(""));
    Touch("file");
    EXPECT_FALSE(MakeLog()->Open((root_ + "/file/sub").c_str()));  // a file in the way
    EXPECT_FALSE(MakeLog()->Open(std::string(400, 'd').c_str()));  // would be cut
}

TEST_F(MdEcLogTest, ChoosesTheFileFromTodaysGreatestNumber) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* expect;
    };
    // The name comes from today's date and the greatest four-digit number among files of exactly
    // the form YYYYMMDD-NNNN.txt. With no such file for today it is 0001. Other dates, missing
    // digits, letters and other extensions do not count.
    const Case cases[] = {
        {"empty_dir", {}, "20261212-0001.txt"},
        {"continues_today_7",
         {"20261212-0007.txt", "20261212-0003.txt", "20261211-0009.txt", "notes.txt", "a.txt"},
         "20261212-0007.txt"},
        {"greatest_is_yesterday", {"20261211-0009.txt", "20261201-0002.txt"}, "20261212-0001.txt"},
        {"no_number_after_dash", {"20261212-.txt"}, "20261212-0001.txt"},
        {"letters_excluded",
         {"20261212-0004.txt", "2026121a-0009.txt", "x.txt"},
         "20261212-0004.txt"},
        {"other_extensions_ignored",
         {"20261212-0009.log", "20261212-0002.txt"},
         "20261212-0002.txt"},
    };
    for (const Case& c : cases) {
        const std::string dir = root_ + "/" + c.name;
        // Each case has its own directory, so files from earlier cases do not count.
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        for (const std::string& f : c.files) std::ofstream(dir + "/" + f) << "old\n";
        auto log = MakeLog();
        ASSERT_TRUE(log->Open(dir.c_str())) << c.name;
        EXPECT_EQ(log->FileName(), c.expect) << c.name;
        // The first line of the day keeps that number.
        log->Print(30, "first");
        EXPECT_EQ(log->FileName(), c.expect) << c.name;
    }
}

TEST_F(MdEcLogTest, LevelsTagsAndLineFormat) {
    struct Case {
        int threshold;
        std::string expect;
    };
    // A line is written when its level is at most the threshold. Levels 10, 20, 30, 31 and 40 get
    // the tags err, wrn, msg, mor and dbg, and any other level gets L and its number. At threshold
    // 30, levels 10, 20, 15 and 30 appear; at threshold 10, only level 10 does.
    const Case cases[] = {
        {30,
         "[09:30:05.123456] [err] e 1\n[09:30:05.123456] [wrn] w\n[09:30:05.123456] [L15] odd\n"
         "[09:30:05.123456] [msg] m\n"},
        {40,
         "[09:30:05.123456] [err] e 1\n[09:30:05.123456] [wrn] w\n[09:30:05.123456] [L15] odd\n"
         "[09:30:05.123456] [msg] m\n[09:30:05.123456] [mor] more\n"
         "[09:30:05.123456] [dbg] debug\n"},
        {10, "[09:30:05.123456] [err] e 1\n"},
    };
    for (const Case& c : cases) {
        const std::string dir = root_ + "/t" + std::to_string(c.threshold);
        auto log = MakeLog();
        ASSERT_TRUE(log->Open(dir.c_str()));
        log->SetLevel(c.threshold);
        log->Print(10, "e %d", 1);
        log->Print(20, "w");
        log->Print(15, "odd");
        log->Print(30, "m");
        log->Print(31, "more");
        log->Print(40, "debug");
        log->Print(30, "%s", "");                               // empty: not written
        log->Print(30, "%s", std::string(17000, 'z').c_str());  // too long: not written
        log->Flush();
        EXPECT_EQ(Read("t" + std::to_string(c.threshold) + "/20261212-0001.txt"), c.expect)
            << c.threshold;
    }
}

TEST_F(MdEcLogTest, NewDateStartsAtNumberOne) {
    Touch("20261212-0003.txt");
    auto log = MakeLog();
    ASSERT_TRUE(log->Open(root_.c_str()));
    log->Print(30, "before midnight");
    // The clock moves past midnight onto the next date.
    now_ = platform::LocalTime{2026, 12, 13, 0, 0, 1, 0, 0};
    log->Print(30, "after midnight");
    // The day change flushed the old day's text into its own file.
    EXPECT_EQ(Read("20261212-0003.txt"), "[09:30:05.123456] [msg] before midnight\n");
    EXPECT_EQ(log->FileName(), "20261213-0001.txt");
    log->Flush();
    EXPECT_EQ(Read("20261213-0001.txt"), "[00:00:01.000000] [msg] after midnight\n");
}

TEST_F(MdEcLogTest, RollsOverAfterAFlushPasses2MiB) {
    auto log = MakeLog();
    ASSERT_TRUE(log->Open(root_.c_str()));
    const std::string chunk(16000, 'x');
    // Pending text is flushed before it passes 512 KiB, so these lines reach
    // the file in several flushes of about 512 KiB each.
    int lines = 0;
    // The loop ends when the number switches to 0002. The 1000-line cap fails the test if it never
    // switches.
    while (log->FileNumber() == 1) {
        log->Print(30, "%05d %s", lines++, chunk.c_str());
        ASSERT_LT(lines, 1000);
    }
    const std::string first = Read("20261212-0001.txt");
    EXPECT_GT(first.size(), 2097151u);
    EXPECT_LT(first.size(), 2097152u + 524288u);  // the passing flush stays in the old file
    EXPECT_EQ(log->FileName(), "20261212-0002.txt");
    log->Flush();
    const std::string second = Read("20261212-0002.txt");
    // Every line is in exactly one of the two files, in order.
    ASSERT_FALSE(second.empty());
    // Each line is 24 bytes of stamp and tag, 6 of "%05d ", 16000 of chunk and 1 newline, which is
    // 16031 bytes. So the two sizes must add up to lines times 16031.
    EXPECT_EQ(first.size() + second.size(), static_cast<size_t>(lines) * (24 + 6 + 16000 + 1));
    EXPECT_EQ(second.compare(0, 24, "[09:30:05.123456] [msg] "), 0);
    // If 140 lines were printed, 100139 gives "00139". So the new file starts with the line whose
    // Print caused the switch.
    EXPECT_EQ(second.compare(24, 5, std::to_string(100000 + (lines - 1)).substr(1)), 0);
}

TEST_F(MdEcLogTest, DiskGuardDropsTextBelow50MiB) {
    struct Case {
        int64_t free;
        bool written;
    };
    // 52428800 is exactly 50 MiB. One byte less, and the free figures 0 and -1, all drop the text
    // at the flush.
    const Case cases[] = {{-1, false}, {0, false}, {52428799, false}, {52428800, true}};
    for (const Case& c : cases) {
        const std::string sub = "f" + std::to_string(c.free);
        free_ = c.free;
        auto log = MakeLog();
        ASSERT_TRUE(log->Open((root_ + "/" + sub).c_str()));
        log->Print(30, "line");
        log->Flush();
        EXPECT_EQ(Exists(sub + "/20261212-0001.txt"), c.written) << c.free;
        EXPECT_EQ(log->PendingBytes(), 0u) << c.free;  // dropped or written, not kept
    }
}

TEST_F(MdEcLogTest, TextStaysPendingWhileTheFileCannotBeOpened) {
    auto log = MakeLog();
    ASSERT_TRUE(log->Open(root_.c_str()));
    // A directory with the file's name makes opening the file fail.
    ASSERT_EQ(mkdir((root_ + "/20261212-0001.txt").c_str(), 0755), 0);  // blocks the file
    const std::string chunk(16000, 'p');
    for (int i = 0; i < 700; ++i) log->Print(30, "%s", chunk.c_str());  // about 11 MB
    EXPECT_GT(log->PendingBytes(), 0u);
    EXPECT_LE(log->PendingBytes(), cLog::kPendingHardMax);  // bounded while blocked
    log->Flush();
    log->Print(30, "kept");
    EXPECT_GT(log->PendingBytes(), 0u);
    ASSERT_EQ(rmdir((root_ + "/20261212-0001.txt").c_str()), 0);
    log->Flush();
    const std::string text = Read("20261212-0001.txt");
    // 29 is the length of the 24-byte prefix plus "kept" and the newline.
    EXPECT_EQ(text.substr(text.size() - 29), "[09:30:05.123456] [msg] kept\n");
}

TEST_F(MdEcLogTest, TickFlushesEveryInterval) {
    auto log = MakeLog();
    ASSERT_TRUE(log->Open(root_.c_str()));
    log->Tick(1000);  // nothing pending: nothing to do
    log->Print(30, "a");
    log->Tick(1000);
    EXPECT_EQ(log->PendingBytes(), 0u);
    log->Print(30, "b");
    log->Tick(1004);
    EXPECT_GT(log->PendingBytes(), 0u);  // less than 5 s since the last flush
    // Five seconds after the flush at 1000, the pending line is written.
    log->Tick(1005);
    EXPECT_EQ(log->PendingBytes(), 0u);
    EXPECT_EQ(Read("20261212-0001.txt"), "[09:30:05.123456] [msg] a\n[09:30:05.123456] [msg] b\n");
    // The destructor drops what was not flushed.
    log->Print(30, "lost");
    log.reset();
    EXPECT_EQ(Read("20261212-0001.txt").find("lost"), std::string::npos);
}

TEST_F(MdEcLogTest, ConcurrentPrintsKeepWholeLines) {
    auto log = MakeLog();
    ASSERT_TRUE(log->Open(root_.c_str()));
    std::vector<std::thread> th;
    for (int t = 0; t < 4; ++t)
        th.emplace_back([&log, t] {
            for (int i = 0; i < 5000; ++i) log->Print(30, "thread %d line %04d end", t, i);
        });
    for (auto& t : th) t.join();
    log->Flush();
    std::istringstream in(Read("20261212-0001.txt"));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line.size(), 24u + 22u) << line;
        ASSERT_EQ(line.compare(line.size() - 3, 3, "end"), 0) << line;
    }
    EXPECT_EQ(count, 20000);
}

}  // namespace
}  // namespace ec
