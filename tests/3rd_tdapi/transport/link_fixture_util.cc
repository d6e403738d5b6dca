/*
 * Builds a login identity, shortens the process-wide link timing for the life of a FastTiming, and
 * gives the test process one log file. TestLogFile makes a temporary folder, starts the logger
 * there at debug level and removes the folder at exit. WaitLogContains polls that file and flushes
 * the logger before each read, since the logger writes in batches.
 */
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "3rd_tdapi/transport/logger.h"
#include "ec/socket.h"
#include "link_fixture.h"

namespace testing_gw {

ZOR::GatewayLoginInfo TestLoginInfo() {
  ZOR::GatewayLoginInfo info;
  // Zeroing first leaves every unset field zero and keeps each copied text terminated; each strcpy
  // relies on the field being long enough.
  memset(&info, 0, sizeof(info));
  strcpy(info.trade_account_id, "0101_880001234");
  strcpy(info.client_system_id, "SYS-SECRET-42");
  strcpy(info.client_version, "2.3.6");
  info.input_system_type = 22;
  info.trade_system_type = 7;
  return info;
}

FastTiming::FastTiming(int second_ms) {
  ZOR::LinkTiming& t = ZOR::GetLinkTiming();
  t.second_ms = second_ms;
  t.login_wait_ms = 10000;  // only a refused or silent login waits it out
  t.destroy_grace_ms = 5;
  t.idle_wait_ms = 20;
}

FastTiming::~FastTiming() {
  ZOR::LinkTiming& t = ZOR::GetLinkTiming();
  ZOR::LinkTiming defaults;
  t.second_ms = defaults.second_ms.load();
  t.login_wait_ms = defaults.login_wait_ms.load();
  t.destroy_grace_ms = defaults.destroy_grace_ms.load();
  t.idle_wait_ms = defaults.idle_wait_ms.load();
  // The destructor also resets ready_wait_ms and the TCP timing, which the constructor leaves
  // alone, so a test that changed them itself gets the defaults back.
  t.ready_wait_ms = defaults.ready_wait_ms.load();
  ec::TcpTiming() = ec::tcp_timing{};
}

namespace {
// mkdtemp rewrites the XXXXXX in this array in place, so RemoveLogRoot later walks the folder that
// was actually made.
char g_log_root[] = "/tmp/zor_link_test_XXXXXX";

void RemoveLogRoot() {
  nftw(g_log_root, [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
       FTW_DEPTH | FTW_PHYS);
}
}  // namespace

std::string TestLogFile() {
  static std::string file = [] {
    std::string base = std::string(mkdtemp(g_log_root)) + "/log/link.log";
    std::atexit(RemoveLogRoot);  // the test process leaves no log behind
    ZOR::InitHtppLogger(base.c_str(), "debug", "link-test");
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return ZOR::DailyLogFileName(base, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  }();
  return file;
}

std::string WaitLogContains(const std::string& needle, int timeout_ms) {
  const std::string path = TestLogFile();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string text;
  // The do-while reads at least once even with a zero timeout; on timeout the last text is
  // returned, so callers must check for the needle themselves.
  do {
    if (auto* log = ZOR::HtppLog()) log->flush();
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    text = ss.str();
    if (text.find(needle) != std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < deadline);
  return text;
}

}  // namespace testing_gw
