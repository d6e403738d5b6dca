#include "standin_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_gw {

StandinGateway::StandinGateway(std::vector<std::string> extra_args) {
  std::vector<std::string> args = {ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/gateway.py",
                                   "--py-dir", ZOR_PY_PROTO_DIR, "--control"};
  for (auto& a : extra_args) args.push_back(a);
  if (!proc_.Spawn(args)) return;
  // atoi gives 0 for a missing or non-numeric line, so port_ stays 0 and ok() reports false.
  port_ = atoi(proc_.ReadLine().c_str());  // first line: the port
  // The reader starts only after the port line has been consumed, so that line never lands in
  // events_.
  proc_.StartReader([this](std::string line) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      events_.push_back(std::move(line));
    }
    cv_.notify_all();
  });
}

StandinGateway::~StandinGateway() { proc_.Stop("{\"cmd\":\"quit\"}\n"); }

bool StandinGateway::Command(const std::string& json, int timeout_ms) {
  rapidjson::Document d;
  d.Parse(json.c_str());
  if (d.HasParseError() || !d.IsObject()) return false;
  // The id lets an ack be matched to its own command among unrelated events; the first command
  // gets id 1.
  int id = next_id_++;
  d.AddMember("id", id, d.GetAllocator());
  rapidjson::StringBuffer sb;
  rapidjson::Writer<rapidjson::StringBuffer> w(sb);
  d.Accept(w);
  std::string line = std::string(sb.GetString()) + "\n";
  if (!proc_.Write(line)) return false;
  bool acked = false, ok = false;
  // The predicate runs with mu_ held and rescans every event on each wake-up, writing the result
  // through acked and ok.
  WaitFor(
      [&](const std::vector<std::string>& evs) {
        for (const auto& e : evs) {
          rapidjson::Document ev;
          ev.Parse(e.c_str());
          if (ev.HasParseError() || !ev.IsObject() || !ev.HasMember("ev")) continue;
          if (std::string(ev["ev"].GetString()) == "ack" && ev.HasMember("id") && ev["id"].IsInt() &&
              ev["id"].GetInt() == id) {
            acked = true;
            ok = ev["ok"].GetBool();
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  // On timeout acked stays false, so a command that was never acknowledged counts as failed.
  return acked && ok;
}

std::vector<std::string> StandinGateway::Events() {
  std::lock_guard<std::mutex> lock(mu_);
  return events_;
}

bool StandinGateway::WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred,
                             int timeout_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  // The predicate is checked before any waiting, so events that are already present return true at
  // once.
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return pred(events_); });
}

std::vector<std::unique_ptr<rapidjson::Document>> StandinGateway::Envelopes(int msgtype) {
  std::vector<std::unique_ptr<rapidjson::Document>> out;
  for (const auto& e : Events()) {
    rapidjson::Document ev;
    ev.Parse(e.c_str());
    if (ev.HasParseError() || !ev.IsObject() || !ev.HasMember("ev")) continue;
    if (std::string(ev["ev"].GetString()) != "recv") continue;
    // The default msgtype of -1 keeps every received envelope.
    if (msgtype >= 0 && ev["env"]["msgtype"].GetInt() != msgtype) continue;
    auto d = std::make_unique<rapidjson::Document>();
    // The envelope is copied into its own document's allocator so it outlives the parsed event.
    d->CopyFrom(ev["env"], d->GetAllocator());
    out.push_back(std::move(d));
  }
  return out;
}

size_t StandinGateway::CountEnvelopes(int msgtype) { return Envelopes(msgtype).size(); }

bool StandinGateway::WaitEnvelopes(int msgtype, size_t count, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // This polls every 10 ms instead of waiting on cv_, because each count parses the log again. The
  // check after the loop catches envelopes that arrived during the last sleep.
  while (std::chrono::steady_clock::now() < deadline) {
    if (CountEnvelopes(msgtype) >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return CountEnvelopes(msgtype) >= count;
}

std::string ToHex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : bytes) {
    // For example, byte 0xA7 becomes 'a' then '7'.
    s.push_back(kHex[c >> 4]);
    s.push_back(kHex[c & 15]);
  }
  return s;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  // A trailing odd digit is dropped, so "abc" gives the single byte 0xab.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ProtocDecode(const std::string& type, const std::string& bytes) {
  char in_path[] = "/tmp/zor_protoc_in_XXXXXX";
  int fd = mkstemp(in_path);
  if (fd < 0) return "";
  (void)!write(fd, bytes.data(), bytes.size());
  close(fd);
  std::string cmd = "protoc --proto_path=" + std::string(ZOR_SOURCE_DIR) + "/proto --decode=" + type + " " +
                    std::string(ZOR_SOURCE_DIR) + "/proto/htpp.proto " + std::string(ZOR_SOURCE_DIR) +
                    "/proto/biz_common.proto " + std::string(ZOR_SOURCE_DIR) + "/proto/biz_adapter.proto < " +
                    in_path + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    pclose(p);
  }
  unlink(in_path);
  return out;
}

int ClosedPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port stays 0, so the kernel picks a free one. getsockname reads it back, and closing the
  // socket leaves nothing listening on it.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace testing_gw
