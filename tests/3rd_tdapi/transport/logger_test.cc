// Logger set-up: level table, daily file name, "off", directory creation.
// The logger is process-wide and created once, so each scenario runs in a
// child process of its own (death-test style).
#include "3rd_tdapi/transport/logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/htpp_pack.h"

namespace ZOR {
namespace {

std::string TempDir() {
  char dir[] = "/tmp/zor_logger_test_XXXXXX";
  return mkdtemp(dir);
}

void RemoveTree(const std::string& dir) {
  nftw(dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
       FTW_DEPTH | FTW_PHYS);
}

// A temporary folder removed with everything in it at the end of the scope.
struct TempTree {
  std::string path = TempDir();
  ~TempTree() { RemoveTree(path); }
};

// Ends a scenario's child process successfully, leaving nothing behind.
[[noreturn]] void Finish(const std::string& dir) {
  RemoveTree(dir);
  _exit(0);
}

std::string Today(const std::string& base) {
  time_t now = time(nullptr);
  tm t{};
  localtime_r(&now, &t);
  return DailyLogFileName(base, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Flushes and waits until `path` holds `needle` (the logger writes its file in batches).
std::string WaitFor(const std::string& path, const std::string& needle) {
  for (int i = 0; i < 250; ++i) {
    if (HtppLog() != nullptr) HtppLog()->flush();
    std::string text = ReadAll(path);
    if (text.find(needle) != std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ReadAll(path);
}

TEST(LoggerTest, LevelNamesMatchAsCaseInsensitivePrefixes) {
  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"debug", 1}, {"INFO", 2},     {"Information", 2}, {"WARN", 3},  {"warning", 3},
      {"error", 4}, {"Critical", 5}, {"off", 6},         {"trace", 9}, {"", 9},
      {"inf", 9},   {"errors", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, ParseHtppLogLevel(c.name, 9)) << c.name;
  EXPECT_EQ(4, ParseHtppLogLevel(nullptr, 4));
}

TEST(LoggerTest, DailyFileNameAppendsTheDate) {
  EXPECT_EQ("/x/log/htpp_client.log_2022-09-16.log", DailyLogFileName("/x/log/htpp_client.log", 2022, 9, 16));
  EXPECT_EQ("a_2023-01-02.log", DailyLogFileName("a", 2023, 1, 2));
}

TEST(LoggerTest, CreateDirectoriesMakesEveryMissingFolder) {
  TempTree tmp;
  const std::string& base = tmp.path;
  EXPECT_TRUE(CreateDirectories((base + "/a/b/c/").c_str()));
  EXPECT_TRUE(Exists(base + "/a/b/c"));
  EXPECT_TRUE(CreateDirectories((base + "/a/b/d").c_str()));
  EXPECT_TRUE(Exists(base + "/a/b/d"));
  EXPECT_TRUE(CreateDirectories(""));
  EXPECT_TRUE(CreateDirectories(base.c_str()));  // already there
  EXPECT_FALSE(CreateDirectories("/proc/zor_no_such/x/"));
}

class LoggerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LoggerProcessTest, WritesTheDailyFileWithPatternAndLevel) {
  TempTree tmp;
  const std::string& dir = tmp.path;
  EXPECT_EXIT(
      {
        std::string base = dir + "/deep/log/zor_trader.log";
        if (InitHtppLogger(base.c_str(), "WARN", "V-test") != 0) _exit(1);
        if (HtppLogLevelSetting() != 3) _exit(2);
        if (HtppLogDir() != dir + "/deep/log/") _exit(3);
        // A line below the level does not even evaluate its arguments (a
        // parse failure's line formats a whole envelope); a written one does.
        int evaluated = 0;
        auto costly = [&evaluated] { return ++evaluated; };
        ZLOG_INFO("info line must not appear {}", costly());
        ZLOG_DEBUG("debug line {}", costly());
        if (evaluated != 0) _exit(10);
        ZLOG_WARN("warn line {}", 41 + costly());
        ZLOG_ERROR("error line {}", costly());
        if (evaluated != 2) _exit(11);
        std::string text = WaitFor(Today(base), "warn line 42");
        if (text.find("warn line 42") == std::string::npos) _exit(4);
        if (text.find("info line") != std::string::npos) _exit(5);
        if (text.find("Create logger succ") != std::string::npos) _exit(6);  // info level
        // "[HH:MM:SS.ffffff] [warning] [tid] text"
        if (text.find("] [warning] [") == std::string::npos || text[0] != '[' || text[9] != '.') _exit(7);
        // A second set-up keeps the logger and its level, but stores the new level.
        if (InitHtppLogger(nullptr, "debug", nullptr) != 0) _exit(8);
        if (HtppLogLevelSetting() != 1 || HtppLog()->level() != spdlog::level::warn) _exit(9);
        Finish(dir);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoggerProcessTest, InfoLevelLogsTheCreationLineAndVersion) {
  TempTree tmp;
  const std::string& dir = tmp.path;
  EXPECT_EXIT(
      {
        std::string base = dir + "/log/x.log";
        if (InitHtppLogger(base.c_str(), "info", nullptr) != 0) _exit(1);
        std::string text = WaitFor(Today(base), "Create logger succ");
        if (text.find("] [info] [") == std::string::npos) _exit(2);
        if (text.find("Create logger succ, logfile:" + base +
                      ", version:HtppClient.V1.1.5, build: 2022-09-16.17:56:54") == std::string::npos)
          _exit(3);
        Finish(dir);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoggerProcessTest, OffMeansNoLoggerUntilAnotherLevelIsGiven) {
  TempTree tmp;
  const std::string& dir = tmp.path;
  EXPECT_EXIT(
      {
        std::string base = dir + "/log/off.log";
        if (InitHtppLogger(base.c_str(), "off", nullptr) != 0) _exit(1);
        if (HtppLog() != nullptr) _exit(2);
        ZLOG_ERROR("nothing {}", 1);  // a log site without a logger does nothing
        if (Exists(dir + "/log")) _exit(3);
        if (InitHtppLogger(base.c_str(), "error", nullptr) != 0) _exit(4);
        if (HtppLog() == nullptr || HtppLog()->level() != spdlog::level::err) _exit(5);
        Finish(dir);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoggerProcessTest, UncreatableFolderGives14008AndBackslashPathNoFolder) {
  EXPECT_EXIT(
      {
        if (InitHtppLogger("/proc/zor_no_such/log/x.log", "info", nullptr) != 14008) _exit(1);
        if (std::string(GetHtppError()->msg) != "CreateDirectories fail, log_path:/proc/zor_no_such/log/")
          _exit(2);
        if (HtppLog() != nullptr) _exit(3);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  TempTree tmp;
  const std::string& dir = tmp.path;
  EXPECT_EXIT(
      {
        if (chdir(dir.c_str()) != 0) _exit(9);
        if (InitHtppLogger("C:\\logs\\z.log", "info", nullptr) != 0) _exit(1);
        if (!HtppLogDir().empty()) _exit(2);
        std::string text = WaitFor(Today("C:\\logs\\z.log"), "Create logger succ");
        if (text.empty()) _exit(3);
        Finish(dir);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(LoggerProcessTest, UndecodableFrameDumpIsCapped) {
  TempTree tmp;
  const std::string& dir = tmp.path;
  EXPECT_EXIT(
      {
        std::string base = dir + "/log/dump.log";
        if (InitHtppLogger(base.c_str(), "info", nullptr) != 0) _exit(1);
        struct NoRoute : HtppRouter {
          bool LoginGWSettled() const override { return false; }
          void OnLoginGWRsp(const zor::Htpp&) override {}
          void OnLoginGWError(const zor::GWErrorRsp&) override {}
          void OnRecvEnvelope(const HtppMsg&) override { _exit(10); }
        } router;
        std::string junk(100000, '\xff');
        HtppPack::decodeHtpp(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), router);
        std::string text = WaitFor(Today(base), "msg_data:");
        size_t at = text.find("HtppPack::decodeHtpp err:-2, msg_size:100000, msg_data:FFFF");
        if (at == std::string::npos) _exit(2);
        size_t end = text.find('\n', at);
        if (end - at > 700) _exit(3);  // a few hundred bytes, not 200000 hex digits
        Finish(dir);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ZOR
