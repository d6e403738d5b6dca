/*
 * Implements the shared test fixtures. FakeLink keeps each envelope a session sends in a
 * mutex-guarded list, and tests read it back as copies. RecordingSpi copies each login, error and
 * micro-service callback under its own lock. SessionUnderTest wires a session to both. The helpers
 * run shell tools such as protoc by feeding them a temporary stdin file and collecting their
 * stdout, so tests can compare what the session produced with what those tools make of it.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "3rd_tdapi/session/process_settings.h"
#include "session_fixture.h"

namespace ZOR {
namespace testing_support {

std::vector<zor::Htpp> FakeLink::Sent() {
    std::lock_guard<std::mutex> lock(mu_);
    return sent_;
}

// An empty record yields a default envelope instead of failing, so a test can read its msgtype
// without checking the count first.
zor::Htpp FakeLink::LastSent() {
    std::lock_guard<std::mutex> lock(mu_);
    return sent_.empty() ? zor::Htpp() : sent_.back();
}

size_t FakeLink::SentCount() {
    std::lock_guard<std::mutex> lock(mu_);
    return sent_.size();
}

void FakeLink::ClearSent() {
    std::lock_guard<std::mutex> lock(mu_);
    sent_.clear();
}

// The identity is copied before on_start runs, so the hook sees this call's info. A null info
// leaves the previous copy in place.
int FakeLink::Start(const char*, int, const GatewayLoginInfo* info, bool) {
    ++start_calls;
    if (info != nullptr) last_info = *info;
    if (on_start) on_start(last_info);
    return start_result;
}

// on_send runs outside the lock, so a hook may have another thread hand an answer to the session,
// and that answer's own SendMsg can record first. A non-zero send_result leaves the envelope
// unrecorded.
int FakeLink::SendMsg(zor::Htpp& envelope) {
    if (on_send) on_send(envelope);
    if (send_result != 0) return send_result;
    std::lock_guard<std::mutex> lock(mu_);
    sent_.push_back(envelope);
    return 0;
}

void RecordingSpi::OnDisconnect() {
    std::lock_guard<std::mutex> lock(mu);
    ++disconnects;
}

void RecordingSpi::OnError(ErrorInfo* e, int id) {
    std::lock_guard<std::mutex> lock(mu);
    errors.emplace_back(*e, id);
}

void RecordingSpi::OnLogin(LoginRsp* r, ErrorInfo* e) {
    std::lock_guard<std::mutex> lock(mu);
    logins.push_back({*r, *e});
}

void RecordingSpi::OnMicroServiceRsp(MicroServiceRsp* r, int) {
    std::lock_guard<std::mutex> lock(mu);
    // The text is copied by the given length rather than up to a NUL, and a null pointer becomes
    // an empty string.
    micro.emplace_back(*r, std::string(r->response_list_first ? r->response_list_first : "",
                                       static_cast<size_t>(r->response_list_first_len)));
}

size_t RecordingSpi::LoginCount() {
    std::lock_guard<std::mutex> lock(mu);
    return logins.size();
}

RecordingSpi::Login RecordingSpi::LastLogin() {
    std::lock_guard<std::mutex> lock(mu);
    return logins.empty() ? Login{} : logins.back();
}

// The session owns the fake from here on, and link stays a plain pointer into it.
SessionUnderTest::SessionUnderTest() {
    auto fake = std::make_unique<FakeLink>();
    link = fake.get();
    session = std::make_unique<TraderCommonImpl>(std::move(fake));
    session->SetCommonCallback(&spi);
    // Market names are known from the first login of the process on.
    std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
    // The shared market table is filled only while it is empty, under the process login mutex, so
    // the names are ready before a test's first login.
    if (SessionProcess().market_codes.empty()) MarketCodeTable();
}

AccountInfo TestAccount() {
    AccountInfo a{};
    // "%s" with the field size truncates to the field and always ends it with a NUL.
    snprintf(a.account_id, sizeof(a.account_id), "%s", "8001");
    a.account_type = 1;
    snprintf(a.account_pwd, sizeof(a.account_pwd), "%s", "pw123456");
    snprintf(a.cust_orgid, sizeof(a.cust_orgid), "%s", "12");
    snprintf(a.cust_branchid, sizeof(a.cust_branchid), "%s", "0101");
    snprintf(a.cl_system_id, sizeof(a.cl_system_id), "%s", "SYS1");
    return a;
}

std::string RunCommand(const std::string& cmd, const std::string& input, int* status) {
    // The input goes through a file rather than a pipe, so popen stays read-only and writing stdin
    // cannot block reading stdout.
    char in_path[] = "/tmp/zor_session_inXXXXXX";
    int fd = mkstemp(in_path);
    if (fd < 0) return "";
    if (!input.empty() &&
        write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        close(fd);
        unlink(in_path);
        return "";
    }
    close(fd);
    std::string full = cmd + " < " + in_path;
    FILE* p = popen(full.c_str(), "r");
    std::string out;
    if (p != nullptr) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        int st = pclose(p);
        // A command that did not exit normally gives -1. If popen fails, status is left untouched
        // and the result is empty.
        if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    unlink(in_path);
    return out;
}

std::string ProtocDecode(const std::string& type, const std::string& bytes) {
    // stderr is merged into the output, so decode errors show up in the text the test compares.
    std::string cmd = std::string("protoc --proto_path=") + ZOR_SOURCE_DIR +
                      "/proto --decode=" + type +
                      " htpp.proto biz_common.proto biz_adapter.proto 2>&1";
    return RunCommand(cmd, bytes);
}

std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        // Each byte becomes two lowercase digits, high nibble first: 0xA5 gives "a5".
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

zor::Htpp Envelope(int msgtype, const google::protobuf::Message& msg, int seqno) {
    zor::Htpp h;
    h.set_ver(100);
    h.set_fid(zor::Htpp::ret);
    h.set_msgtype(msgtype);
    h.set_seqno(seqno);
    h.set_cid("S1");
    // Every envelope carries this guid. Tests that need a guid to match an earlier query overwrite
    // it.
    h.set_msg_guid("g-answer");
    h.set_data(msg.SerializeAsString());
    return h;
}

}  // namespace testing_support
}  // namespace ZOR
