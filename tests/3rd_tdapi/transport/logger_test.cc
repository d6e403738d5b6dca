// Logger set-up: level table, daily file name, "off", directory creation;
// lines on file at an error, at a crash and at exit; the protobuf runtime's
// messages, the library's apart from the host's. The logger is process-wide and created once, so each scenario
// runs in a child process of its own (death-test style).
#include "3rd_tdapi/transport/logger.h"

#include <dirent.h>
#include <fcntl.h>
#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/pattern_formatter.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <ftw.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "htpp.pb.h"
#include "platform/crash.h"
#include "support/stderr_to_file.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZOR_LOGGER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZOR_LOGGER_TSAN 1
#endif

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

// A folder that a scenario's child process shares with the test: the child
// runs the test again from its start, so the folder is named by the test
// process's id and the scenario, and only the test makes and removes it.
struct SharedTree {
  std::string path;
  explicit SharedTree(const std::string& name) {
    const bool child = ::testing::internal::InDeathTestChild();
    path = "/tmp/zor_logger_test_" + std::to_string(child ? getppid() : getpid()) + "_" + name;
    if (!child) {
      RemoveTree(path);
      mkdir(path.c_str(), 0755);
    }
  }
  ~SharedTree() {
    if (!::testing::internal::InDeathTestChild()) RemoveTree(path);
  }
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

// Whether `text` holds every one of `lines`, in this order.
bool HoldsInOrder(const std::string& text, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& l : lines) {
    at = text.find(l, at);
    if (at == std::string::npos) return false;
    at += l.size();
  }
  return true;
}

// An error line is read right after a failure: it is on file when its log
// call returns, with the lines logged before it, without any flush.
TEST_F(LoggerProcessTest, ErrorLineIsOnFileWhenItsCallReturns) {
  TempTree tmp;
  const std::string& dir = tmp.path;
  EXPECT_EXIT(
      {
        std::string base = dir + "/log/err.log";
        if (InitHtppLogger(base.c_str(), "info", nullptr) != 0) _exit(1);
        for (int i = 0; i < 20; ++i) {
          ZLOG_INFO("before {}", i);
          ZLOG_ERROR("failure {}", i);
          std::string text = ReadAll(Today(base));
          if (!HoldsInOrder(text, {"before " + std::to_string(i), "failure " + std::to_string(i)}))
            _exit(10 + i);
        }
        Finish(dir);
      },
      ::testing::ExitedWithCode(0), "");
}

// A pattern flag that crashes the line it formats when the line holds
// "crash here": a fault inside the logger, with its line lock held.
class CrashingFlag : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t&) override {
    if (std::string(msg.payload.data(), msg.payload.size()) == "crash here") raise(SIGSEGV);
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<CrashingFlag>(); }
};

// How a child that raised SIGSEGV ends: the crash handler hands the signal on
// to the handler installed before it, which under ThreadSanitizer is the
// sanitizer's own (it reports the signal and exits with its error code).
bool DiedOfSegv(int status) {
#ifdef ZOR_LOGGER_TSAN
  if (WIFEXITED(status) && WEXITSTATUS(status) == 66) return true;
#endif
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
}

// A child logs and dies of SIGSEGV: the log file holds every line logged
// before the crash, in order, and the crash report says what it wrote. A
// crash inside the logger, where the line lock cannot be taken, still writes
// the lines logged before and says so.
TEST_F(LoggerProcessTest, CrashWritesTheWaitingLinesBeforeTheReport) {
  struct Case {
    bool inside_logger;
    const char* note;  // expected in the report
  } cases[] = {{false, "bytes of waiting lines written\n"}, {true, "line lock held"}};
  for (const Case& c : cases) {
    SharedTree tmp(c.inside_logger ? "crash_inside" : "crash");
    const std::string& dir = tmp.path;
    const std::string base = dir + "/log/crash.log";
    platform::CrashReportPaths paths{dir + "/dump", dir + "/dump/r"};
    EXPECT_EXIT(
        {
          if (InitHtppLogger(base.c_str(), "info", nullptr) != 0) _exit(1);
          if (!platform::InstallCrashHandler(paths)) _exit(2);
          if (c.inside_logger) {
            auto f = std::make_unique<spdlog::pattern_formatter>();
            f->add_flag<CrashingFlag>('*').set_pattern("[%T.%f] [%l] [%t] %v%*");
            HtppLog()->set_formatter(std::move(f));
          }
          ZLOG_INFO("first line");
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          ZLOG_ERROR("error line");
          ZLOG_INFO("line after the error");
          ZLOG_WARN("last line");
          if (c.inside_logger) ZLOG_INFO("crash here");
          raise(SIGSEGV);
          _exit(3);
        },
        DiedOfSegv, "")
        << "inside logger " << c.inside_logger;
    std::string text = ReadAll(Today(base));
    EXPECT_TRUE(HoldsInOrder(text, {"first line", "error line", "line after the error", "last line"}))
        << "inside logger " << c.inside_logger << ":\n" << text;
    EXPECT_EQ(text.find("crash here"), std::string::npos);
    std::string report;
    if (DIR* d = opendir(paths.folder.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') report = ReadAll(paths.folder + "/" + e->d_name);
      closedir(d);
    }
    EXPECT_NE(report.find("\nlog: "), std::string::npos) << report;
    EXPECT_NE(report.find(c.note), std::string::npos) << report;
  }
}

// A line's text that takes a while to make, as the text form of a whole
// envelope does: a thread spends it between reading the logger and writing
// the line.
std::string SlowText(int n) {
  std::this_thread::sleep_for(std::chrono::microseconds(300));
  return std::string(static_cast<size_t>(n % 7 + 1), 'x');
}

// A process that exits without Release while its threads log: the logger is
// destroyed at exit only once no thread is inside it (the sanitizers report
// the use after destruction, a plain run may crash on it).
TEST_F(LoggerProcessTest, ExitWhileThreadsLogEndsCleanly) {
  for (int round = 0; round < 3; ++round) {
    SharedTree tmp("exit" + std::to_string(round));
    const std::string& dir = tmp.path;
    EXPECT_EXIT(
        {
          std::string base = dir + "/log/exit.log";
          if (InitHtppLogger(base.c_str(), "info", nullptr) != 0) _exit(1);
          static std::atomic<int> logging{0};
          for (int t = 0; t < 4; ++t) {
            std::thread([t] {
              for (int i = 0;; ++i) {
                ZLOG_INFO("thread {} line {} {}", t, i, SlowText(i));
                if (i % 16 == 0) ZLOG_ERROR("thread {} error {}", t, i);
                if (i == 0) logging.fetch_add(1);
              }
            }).detach();
          }
          while (logging.load() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          exit(0);  // static destruction runs while the threads log
        },
        ::testing::ExitedWithCode(0), "");
    std::string text = ReadAll(Today(dir + "/log/exit.log"));
    for (int t = 0; t < 4; ++t)
      EXPECT_NE(text.find("thread " + std::to_string(t) + " error 0"), std::string::npos) << t;
  }
}

using test_support::StderrToFile;

// Ends a scenario's child process as failed, saying why on its stderr.
[[noreturn]] void Fail(const std::string& why) {
  fprintf(stderr, "%s\n", why.c_str());
  _exit(1);
}

// Serializes an envelope whose string field `field` holds invalid UTF-8: the
// runtime complains naming the field ("zor.Htpp.<field>").
std::string SerializeWithInvalidUtf8(const char* field) {
  zor::Htpp h;
  h.GetReflection()->SetString(&h, h.GetDescriptor()->FindFieldByName(field),
                               "\xC4\xE3\xBA\xC3");  // CP936 text, not UTF-8
  std::string out;
  h.SerializeToString(&out);
  return out;
}

// The scenario of the test below, in its child process.
[[noreturn]] void ProtobufMessagesScenario(const std::string& dir) {
  std::string base = dir + "/log/pb.log";
  std::string err_path = dir + "/stderr.txt";
  {
    StderrToFile to_file(err_path);
    // No logger yet: the host's message goes to stderr, the library's nowhere.
    SerializeWithInvalidUtf8("cid");
    {
      OwnProtobufWork own;
      SerializeWithInvalidUtf8("msg_guid");
    }
    if (InitHtppLogger(base.c_str(), "info", nullptr) != 0) Fail("no logger");
    {
      OwnProtobufWork own;  // an application thread inside a library call
      zor::Htpp back;
      back.ParseFromString(SerializeWithInvalidUtf8("destid"));
      GOOGLE_LOG(INFO) << "runtime info";
      GOOGLE_LOG(WARNING) << "runtime warning";
    }
    std::thread([] {  // a network thread
      OwnProtobufWork::MarkThreadForLife();
      GOOGLE_LOG(ERROR) << "network thread error";
    }).join();
    // With a logger: the host's messages still go to stderr.
    SerializeWithInvalidUtf8("gt_serverid");
    GOOGLE_LOG(ERROR) << "host error while logged in";
  }
  const std::string err = ReadAll(err_path);
  for (const char* host : {"'zor.Htpp.cid'", "'zor.Htpp.gt_serverid'", "host error while logged in"})
    if (err.find(host) == std::string::npos) Fail(std::string("not on stderr: ") + host + "\n" + err);
  for (const char* own : {"msg_guid", "destid", "runtime", "network thread"})
    if (err.find(own) != std::string::npos) Fail(std::string("on stderr: ") + own + "\n" + err);

  std::string text = WaitFor(Today(base), "network thread error");
  const struct {
    const char* level;
    const char* text;
  } lines[] = {{"error", "String field 'zor.Htpp.destid' contains invalid UTF-8 data when serializing"},
               {"error", "contains invalid UTF-8 data when parsing"},
               {"info", "runtime info"},
               {"warning", "runtime warning"},
               {"error", "network thread error"}};
  for (const auto& l : lines) {
    size_t at = text.find(l.text);
    if (at == std::string::npos) Fail(std::string("not in the log: ") + l.text);
    size_t bol = text.rfind('\n', at);
    std::string line = text.substr(bol == std::string::npos ? 0 : bol + 1, at - bol);
    if (line.find(std::string("] [") + l.level + "] [") == std::string::npos)
      Fail(std::string("wrong level: ") + line);
  }
  for (const char* other : {"cid", "gt_serverid", "msg_guid", "host error"})
    if (text.find(other) != std::string::npos) Fail(std::string("in the log: ") + other);
  Finish(dir);
}

// Invalid UTF-8 in a proto3 string field makes the runtime complain. The
// runtime's handler is process-wide: the messages of the library's own
// protobuf work go to its log at their level (nowhere before a logger
// exists), never to stderr; the host's go on to the handler that was there
// before (the runtime's default writes to stderr), with or without a logger.
TEST_F(LoggerProcessTest, ProtobufMessagesOfTheLibraryGoToItsLogAndTheHostsToStderr) {
  TempTree tmp;
  EXPECT_EXIT(ProtobufMessagesScenario(tmp.path), ::testing::ExitedWithCode(0), "");
}

// What a host's handler received.
std::vector<std::string>* g_host_messages = nullptr;
void HostHandler(google::protobuf::LogLevel, const char*, int, const std::string& message) {
  g_host_messages->push_back(message);
}
void LaterHostHandler(google::protobuf::LogLevel, const char*, int, const std::string&) {}

// The scenario of the test below, in its child process: the host set its
// handler (or silenced the runtime with null) before the library was loaded.
[[noreturn]] void HandlerBeforeScenario(const std::string& dir, google::protobuf::LogHandler* host) {
  g_host_messages = new std::vector<std::string>;
  RemoveProtobufLogHandler();  // as before the library was loaded
  google::protobuf::SetLogHandler(host);
  InstallProtobufLogHandler();  // loading the library
  std::string err_path = dir + "/stderr.txt";
  {
    StderrToFile to_file(err_path);
    GOOGLE_LOG(ERROR) << "host message";
    OwnProtobufWork own;
    GOOGLE_LOG(ERROR) << "library message";
  }
  const std::vector<std::string> expected =
      host == nullptr ? std::vector<std::string>{} : std::vector<std::string>{"host message"};
  if (*g_host_messages != expected) Fail("the host's handler got other messages");
  if (!ReadAll(err_path).empty()) Fail("on stderr: " + ReadAll(err_path));

  // At unload the host's handler comes back...
  RemoveProtobufLogHandler();
  if (google::protobuf::SetLogHandler(host) != host) Fail("not the host's handler after unload");
  // ...but one the host set after the library was loaded stays.
  InstallProtobufLogHandler();
  google::protobuf::SetLogHandler(&LaterHostHandler);
  RemoveProtobufLogHandler();
  if (google::protobuf::SetLogHandler(host) != &LaterHostHandler) Fail("the later handler was replaced");
  Finish(dir);
}

TEST_F(LoggerProcessTest, AHandlerSetBeforeTheLibraryGetsTheHostsMessages) {
  for (google::protobuf::LogHandler* host : {&HostHandler, static_cast<google::protobuf::LogHandler*>(nullptr)}) {
    SCOPED_TRACE(host == nullptr ? "silenced" : "host handler");
    TempTree tmp;
    EXPECT_EXIT(HandlerBeforeScenario(tmp.path, host), ::testing::ExitedWithCode(0), "");
  }
}

// Raises a FATAL message where nothing catches what the runtime throws
// after it: the process aborts, as a host's failed CHECK does.
void RaiseFatal(bool own_work) noexcept {
  if (own_work) {
    OwnProtobufWork own;
    GOOGLE_LOG(FATAL) << "fatal of the library";
  }
  GOOGLE_LOG(FATAL) << "fatal of the host";
}

// A FATAL message explains the abort that follows: it goes to the library's
// log and to the handler before (stderr), whoever raised it (the parameter:
// the library's own work or the host's).
class ProtobufFatalTest : public LoggerProcessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProtobufFatalTest, GoesToTheLogAndToStderr) {
  const bool own_work = GetParam();
  const std::string text = own_work ? "fatal of the library" : "fatal of the host";
  SharedTree tree(own_work ? "fatal_own" : "fatal_host");
  const std::string base = tree.path + "/log/pb.log";
  EXPECT_DEATH(
      {
        if (InitHtppLogger(base.c_str(), "info", nullptr) != 0) _exit(1);
        RaiseFatal(own_work);
      },
      "libprotobuf FATAL .*" + text);
  const std::string log = WaitFor(Today(base), text);
  size_t at = log.find(text);
  ASSERT_NE(at, std::string::npos);
  size_t bol = log.rfind('\n', at);
  EXPECT_NE(log.substr(bol == std::string::npos ? 0 : bol + 1, at - bol).find("] [critical] ["), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LibraryOrHost, ProtobufFatalTest, ::testing::Bool());

}  // namespace
}  // namespace ZOR
