// Shared fixtures of the session tests: an in-process fake gateway link
// that records the envelopes the session sends, a recording callback object,
// and helpers to run the oracles (protoc, iconv, openssl, python3).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/session_link.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "ZorTraderCommon.h"
#include "htpp.pb.h"

namespace ZOR {
namespace testing_support {

class FakeLink : public SessionLink {
public:
    // Link state the accessors report.
    bool connected = true;
    bool login_gw = true;
    int login_gw_error = 0;
    std::string server_addr = "127.0.0.1:9000";
    std::string counter_id;
    std::string operway = "e";
    std::string terminal_source = "TS1";
    std::string peer_ip = "10.1.2.3";
    int peer_port = 40001;
    std::string role = "0";
    int sys_shbond_type = 3;
    std::string cl_system_id = "SYS1";
    std::string local_ip = "192.168.1.10";
    std::string local_mac = "00:11:22:33:44:55";
    // ValuesVersion: 0 lets nothing be cached; a real link moves it (to a
    // fresh NextValuesVersion) whenever the values above change.
    uint64_t values_version = 0;

    // Results of Start and SendMsg, with the text LastErrorMsg gives then.
    int start_result = 0;
    int send_result = 0;
    std::string error_text;
    // Called inside Start (after the identity was handed over).
    std::function<void(const GatewayLoginInfo&)> on_start;
    // Called inside SendMsg before the envelope is recorded.
    std::function<void(zor::Htpp&)> on_send;

    std::vector<zor::Htpp> Sent();
    zor::Htpp LastSent();
    size_t SentCount();
    void ClearSent();
    int start_calls = 0;
    GatewayLoginInfo last_info{};

    int Start(const char* ip, int port, const GatewayLoginInfo* info, bool wait) override;
    int SendMsg(zor::Htpp& envelope) override;
    const char* LastErrorMsg() override { return error_text.c_str(); }
    int InitLogger(const char*, const char*, const char*) override { return 0; }
    bool IsConnected() override { return connected; }
    bool IsLoginGW() override { return login_gw; }
    int GetLoginGWError() override { return login_gw_error; }
    std::string GetServerAddr() override { return server_addr; }
    std::string GetCounterId() override { return counter_id; }
    std::string GetOperway() override { return operway; }
    std::string GetTerminalSource() override { return terminal_source; }
    std::string GetPeerIp() override { return peer_ip; }
    int GetPeerPort() override { return peer_port; }
    std::string GetRole() override { return role; }
    int GetSysShbondType() override { return sys_shbond_type; }
    std::string GetClSystemId() override { return cl_system_id; }
    std::string GetLocalIp() override { return local_ip; }
    std::string GetLocalMac() override { return local_mac; }
    uint64_t ValuesVersion() override { return values_version; }

private:
    std::mutex mu_;
    std::vector<zor::Htpp> sent_;
};

// Records every common callback it receives.
struct RecordingSpi {
    struct Login {
        LoginRsp rsp;
        ErrorInfo err;
    };
    std::mutex mu;
    std::vector<Login> logins;
    int disconnects = 0;
    std::vector<std::pair<ErrorInfo, int>> errors;
    std::vector<std::pair<MicroServiceRsp, std::string>> micro;  // with the first list's text

    void OnDisconnect();
    void OnError(ErrorInfo* e, int id);
    void OnLogin(LoginRsp* r, ErrorInfo* e);
    void OnRiskNotify(RiskNotify*) {}
    void OnFailBackNotify(FailBackNotify*) {}
    void OnTradeReport(TradeDetail*) {}
    void OnOrderStatus(OrderDetail*) {}
    void OnOrderRsp(OrderRsp*, ErrorInfo*, int, bool) {}
    void OnCancelRsp(CancelRsp*, ErrorInfo*, int, bool) {}
    void OnQueryOrderRsp(OrderDetail*, ErrorInfo*, int, bool, const char*) {}
    void OnQueryTradeRsp(TradeDetail*, ErrorInfo*, int, bool, const char*) {}
    void OnQueryJZJYFundRsp(int64_t, ErrorInfo*, int) {}
    void OnTransferFundRsp(int64_t, ErrorInfo*, int) {}
    void OnQueryTransferFundHistoryRsp(TransferFundDetail*, ErrorInfo*, int, bool) {}
    void OnMicroServiceRsp(MicroServiceRsp* r, int id);

    size_t LoginCount();
    Login LastLogin();
};

// A session over a fake link, with a recording callback object bound.
struct SessionUnderTest {
    FakeLink* link;  // owned by the session
    RecordingSpi spi;
    std::unique_ptr<TraderCommonImpl> session;
    SessionUnderTest();
};

AccountInfo TestAccount();

// Runs a shell command, feeding `input` on stdin; returns its stdout.
std::string RunCommand(const std::string& cmd, const std::string& input = "",
                       int* status = nullptr);
// `protoc --decode=<type>` of bytes, against the project's schemas.
std::string ProtocDecode(const std::string& type, const std::string& bytes);
std::string Hex(const std::string& bytes);

// An envelope carrying `msg` as data.
zor::Htpp Envelope(int msgtype, const google::protobuf::Message& msg, int seqno = 0);

}  // namespace testing_support
}  // namespace ZOR
