// Timing constants of the gateway link, read through one internal seam
// (not exported) so that tests can shrink them. The defaults are the
// documented values; production code never changes them.
#pragma once

#include <atomic>
#include <cstdint>

namespace ZOR {

struct LinkTiming {
  // Length of one "second" of the link's second-based waits (reconnect
  // back-off, gateway-login resend interval), in milliseconds.
  std::atomic<int> second_ms{1000};
  std::atomic<int> connect_limit_sec{8};     // TCP connect time limit
  std::atomic<int> connecting_poll_ms{2000};  // poll while connecting
  std::atomic<int> login_poll_ms{500};        // poll while not logged in
  std::atomic<int> login_resend_sec{5};       // gateway-login resend interval
  std::atomic<int> login_wait_ms{5000};       // HtppClient::Start with wait
  std::atomic<int> idle_wait_ms{100};         // nothing to do: wait for a task
  // Logged in with no timer of the idle callback due: longest sleep of a
  // pass that no data and no queued task ends sooner.
  std::atomic<int> ready_wait_ms{100};
  std::atomic<int> destroy_grace_ms{100};     // transport destructor's pause
};

LinkTiming& GetLinkTiming();

}  // namespace ZOR
