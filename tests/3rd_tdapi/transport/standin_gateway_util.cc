#include "standin_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_gw {

StandinGateway::StandinGateway(std::vector<std::string> extra_args) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
  std::vector<std::string> args = {ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/gateway.py",
                                   "--py-dir", ZOR_PY_PROTO_DIR, "--control"};
  for (auto& a : extra_args) args.push_back(a);
  std::vector<char*> argv;  // built before fork: the child must not allocate
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[1]);
    close(out_pipe[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = in_pipe[1];
  from_child_ = out_pipe[0];
  // First line: the port.
  std::string line;
  char c;
  while (read(from_child_, &c, 1) == 1 && c != '\n') line.push_back(c);
  port_ = atoi(line.c_str());
  reader_ = std::thread([this] { ReadLoop(); });
}

StandinGateway::~StandinGateway() {
  if (to_child_ >= 0) {
    std::string quit = "{\"cmd\":\"quit\"}\n";
    (void)!write(to_child_, quit.data(), quit.size());
    close(to_child_);
  }
  if (pid_ > 0) {
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(20000);
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  if (reader_.joinable()) reader_.join();
  if (from_child_ >= 0) close(from_child_);
}

void StandinGateway::ReadLoop() {
  std::string line;
  char buf[65536];
  for (;;) {
    ssize_t n = read(from_child_, buf, sizeof(buf));
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        line.push_back(buf[i]);
        continue;
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        events_.push_back(line);
      }
      cv_.notify_all();
      line.clear();
    }
  }
}

bool StandinGateway::Command(const std::string& json, int timeout_ms) {
  rapidjson::Document d;
  d.Parse(json.c_str());
  if (d.HasParseError() || !d.IsObject()) return false;
  int id = next_id_++;
  d.AddMember("id", id, d.GetAllocator());
  rapidjson::StringBuffer sb;
  rapidjson::Writer<rapidjson::StringBuffer> w(sb);
  d.Accept(w);
  std::string line = std::string(sb.GetString()) + "\n";
  if (write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  bool acked = false, ok = false;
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
  return acked && ok;
}

std::vector<std::string> StandinGateway::Events() {
  std::lock_guard<std::mutex> lock(mu_);
  return events_;
}

bool StandinGateway::WaitFor(const std::function<bool(const std::vector<std::string>&)>& pred,
                             int timeout_ms) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return pred(events_); });
}

std::vector<std::unique_ptr<rapidjson::Document>> StandinGateway::Envelopes(int msgtype) {
  std::vector<std::unique_ptr<rapidjson::Document>> out;
  for (const auto& e : Events()) {
    rapidjson::Document ev;
    ev.Parse(e.c_str());
    if (ev.HasParseError() || !ev.IsObject() || !ev.HasMember("ev")) continue;
    if (std::string(ev["ev"].GetString()) != "recv") continue;
    if (msgtype >= 0 && ev["env"]["msgtype"].GetInt() != msgtype) continue;
    auto d = std::make_unique<rapidjson::Document>();
    d->CopyFrom(ev["env"], d->GetAllocator());
    out.push_back(std::move(d));
  }
  return out;
}

size_t StandinGateway::CountEnvelopes(int msgtype) { return Envelopes(msgtype).size(); }

bool StandinGateway::WaitEnvelopes(int msgtype, size_t count, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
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
    s.push_back(kHex[c >> 4]);
    s.push_back(kHex[c & 15]);
  }
  return s;
}

std::string FromHex(const std::string& hex) {
  std::string out;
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
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace testing_gw
