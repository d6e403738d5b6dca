// Shared pieces of the end-to-end tests of the gateway link: a client that
// records its callbacks, fast link timing, and the test process's log file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "3rd_tdapi/transport/htpp_client.h"
#include "3rd_tdapi/transport/link_timing.h"
#include "3rd_tdapi/transport/process_state.h"
#include "standin_gateway.h"

namespace testing_gw {

using Clock = std::chrono::steady_clock;

// A session stand-in: records every callback.
class RecordingClient : public ZOR::HtppClient {
 public:
  ~RecordingClient() override { Shutdown(); }

  void OnRecvMsg(const ZOR::HtppMsg& msg) override {
    if (auto hook = Hook(on_recv_hook)) hook(msg);
    std::lock_guard<std::mutex> lock(mu);
    received.push_back(msg.GetHtpp());
    cv.notify_all();
  }
  void OnDisconnect() override {
    if (auto hook = Hook(on_disconnect_hook)) hook();
    std::lock_guard<std::mutex> lock(mu);
    disconnects.push_back(Clock::now());
    cv.notify_all();
  }
  void OnReconnected() override {
    std::lock_guard<std::mutex> lock(mu);
    ++reconnects;
    reconnect_before_login.push_back(logins.size());
    cv.notify_all();
  }
  void OnLoginGW(int code, const char* text) override {
    if (auto hook = Hook(on_login_hook)) hook(code);
    std::lock_guard<std::mutex> lock(mu);
    logins.emplace_back(code, text);
    cv.notify_all();
  }
  void OnIdle() override { ++idles; }

  template <typename Pred>
  bool WaitUntil(Pred pred, int timeout_ms = 10000) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return pred(); });
  }

  std::mutex mu;
  std::condition_variable cv;
  std::vector<zor::Htpp> received;
  std::vector<Clock::time_point> disconnects;
  std::vector<std::pair<int, std::string>> logins;
  std::vector<size_t> reconnect_before_login;
  int reconnects = 0;
  std::atomic<int> idles{0};
  // Hooks are set under `mu` (SetHook) while the network thread may be
  // running, and read under it: the test's write and the callback's read are
  // ordered only through the stand-in process otherwise, which the race
  // detector cannot see.
  template <typename F, typename G>
  void SetHook(F& hook, G&& value) {
    std::lock_guard<std::mutex> lock(mu);
    hook = std::forward<G>(value);
  }
  template <typename F>
  F Hook(const F& hook) {
    std::lock_guard<std::mutex> lock(mu);
    return hook;
  }
  std::function<void(const ZOR::HtppMsg&)> on_recv_hook;
  std::function<void()> on_disconnect_hook;
  std::function<void(int)> on_login_hook;
};

// Fills a login identity.
ZOR::GatewayLoginInfo TestLoginInfo();

// Link timing of the tests: one "second" of back-off and resend is
// `second_ms` milliseconds; restored by the destructor.
class FastTiming {
 public:
  explicit FastTiming(int second_ms = 20);
  ~FastTiming();
};

// The log file of this test process (created on first use, level debug).
std::string TestLogFile();
// Waits until the log file holds `needle`; returns the file's text.
std::string WaitLogContains(const std::string& needle, int timeout_ms = 10000);

}  // namespace testing_gw
