// Test helper: runs tools/standin/gateway.py on 127.0.0.1 (ephemeral port)
// and talks to it over its stdin/stdout control channel.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/standin_process.h"

namespace testing_gw {

class StandinGateway {
 public:
  // Starts the stand-in; extra arguments are appended to its command line.
  explicit StandinGateway(std::vector<std::string> extra_args = {});
  ~StandinGateway();

  int port() const { return port_; }
  bool ok() const { return port_ > 0; }

  // Sends one JSON command and waits for its ack; true when it succeeded.
  bool Command(const std::string& json, int timeout_ms = 10000);

  // Events received so far (one JSON object each, as text).
  std::vector<std::string> Events();
  // Waits until `pred` holds for the events; true when it did in time.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred,
               int timeout_ms = 10000);
  // Envelopes the stand-in received, as parsed "env" objects of recv events.
  std::vector<std::unique_ptr<rapidjson::Document>> Envelopes(int msgtype = -1);
  size_t CountEnvelopes(int msgtype);
  bool WaitEnvelopes(int msgtype, size_t count, int timeout_ms = 10000);

 private:
  int port_ = 0;
  int next_id_ = 1;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
  standin::Process proc_;  // last: its reader thread ends before the members above go
};

// Hex text of bytes and back.
std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

// Runs `protoc --decode=<type>` over `bytes` with the project's schemas and
// returns its text output ("" on failure).
std::string ProtocDecode(const std::string& type, const std::string& bytes);

// A free TCP port on 127.0.0.1 with nothing listening on it.
int ClosedPort();

}  // namespace testing_gw
