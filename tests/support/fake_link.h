// A gateway link for tests of the interface objects: it keeps every envelope
// the session sends instead of sending it, and answers the session's
// questions about the link with fixed values the tests can change.
// Header-only: each test folder is its own program set.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/session_link.h"
#include "htpp.pb.h"

namespace ZOR {
namespace test_support {

class FakeLink : public SessionLink {
public:
    bool connected = true;
    bool login_gw = true;
    int login_gw_error = 0;
    int send_result = 0;  // non-zero: every send is refused with it
    bool keep_sent = true;  // false: sends succeed and are not kept (fuzzing)
    std::string local_ip = "127.0.0.1";
    std::string local_mac = "00:00:00:00:00:01";

    std::vector<zor::Htpp> Sent() {
        std::lock_guard<std::mutex> lock(mu_);
        return sent_;
    }
    zor::Htpp LastSent() {
        std::lock_guard<std::mutex> lock(mu_);
        return sent_.empty() ? zor::Htpp() : sent_.back();
    }
    void ClearSent() {
        std::lock_guard<std::mutex> lock(mu_);
        sent_.clear();
    }

    // The identity of the last Start, as the link would send it in its
    // gateway login; its system id is what GetClSystemId answers from then
    // on ("SYS" before any Start with one).
    GatewayLoginInfo Started() {
        std::lock_guard<std::mutex> lock(mu_);
        return started_;
    }

    int Start(const char*, int, const GatewayLoginInfo* info, bool) override {
        if (info != nullptr) {
            std::lock_guard<std::mutex> lock(mu_);
            started_ = *info;
        }
        return 0;
    }
    int SendMsg(zor::Htpp& envelope) override {
        if (send_result != 0) return send_result;
        if (!keep_sent) return 0;
        std::lock_guard<std::mutex> lock(mu_);
        sent_.push_back(envelope);
        return 0;
    }
    const char* LastErrorMsg() override { return "fake link refused"; }
    int InitLogger(const char*, const char*, const char*) override { return 0; }
    bool IsConnected() override { return connected; }
    bool IsLoginGW() override { return login_gw; }
    int GetLoginGWError() override { return login_gw_error; }
    std::string GetServerAddr() override { return "127.0.0.1:9"; }
    std::string GetCounterId() override { return ""; }
    std::string GetOperway() override { return "e"; }
    std::string GetTerminalSource() override { return "TS"; }
    std::string GetPeerIp() override { return "10.0.0.1"; }
    int GetPeerPort() override { return 4000; }
    std::string GetRole() override { return "0"; }
    int GetSysShbondType() override { return 0; }
    std::string GetClSystemId() override {
        std::lock_guard<std::mutex> lock(mu_);
        const size_t n = strnlen(started_.client_system_id, sizeof(started_.client_system_id));
        return n == 0 ? std::string("SYS") : std::string(started_.client_system_id, n);
    }
    std::string GetLocalIp() override { return local_ip; }
    std::string GetLocalMac() override { return local_mac; }

private:
    std::mutex mu_;
    std::vector<zor::Htpp> sent_;
    GatewayLoginInfo started_{};
};

}  // namespace test_support
}  // namespace ZOR
