/*
 * Gives the option test fixtures their process-wide log capture, the object under test,
 * protoc-based decoding oracles and builders for malformed or locally failed answers. LogCapture
 * makes sure the library logger exists and attaches one shared CaptureSink, after which every
 * capture instance reads the same growing list of payloads. ApiUnderTest fills the market table
 * under the process login mutex before it builds the object, then writes the account head straight
 * into the login state. Each protoc helper writes the bytes to a temporary file, runs protoc
 * through a shell, deletes the file, and then returns or parses the output text.
 */
#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "support/log_capture.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/transport/local_answer.h"
#include "3rd_tdapi/transport/logger.h"
#include "biz_common.pb.h"
#include "option_fixture.h"

namespace ZOR {
namespace option_test {

// ---------------------------------------------------------------- log capture

namespace {

// Keeps only the bare payload of each log line, without the logger's pattern. Its own mutex lets
// Lines hand out a copy while the logging side appends.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(lines_mu_);
        return lines_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard<std::mutex> lock(lines_mu_);
        lines_.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

private:
    std::mutex lines_mu_;
    std::vector<std::string> lines_;
};

// There is one sink per process. The first LogCapture creates and attaches it and later ones reuse
// it, so lines from earlier tests stay in it.
std::shared_ptr<CaptureSink>& Sink() {
    static std::shared_ptr<CaptureSink> sink;
    return sink;
}

// Returns what the command wrote to its stdout, or "" when popen fails. The command's exit status
// is not looked at.
std::string RunCommand(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Writes bytes to a fresh temporary file; "" when that failed.
std::string TempFile(const std::string& bytes) {
    char path[] = "/tmp/zor_option_decode_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    // A short write counts as failure, so protoc is never handed a truncated message.
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!ok) {
        unlink(path);
        return "";
    }
    return path;
}

}  // namespace

LogCapture::LogCapture() {
    if (HtppLog() == nullptr) {
        std::string file = "/tmp/zor_option_test_" + std::to_string(getpid()) + "/zor_trader.log";
        InitHtppLogger(file.c_str(), "debug", "test");
    }
    if (!Sink()) {
        Sink() = std::make_shared<CaptureSink>();
        test_support::AddSinkWhenIdle(HtppLog(), Sink());
    }
}

bool LogCapture::Contains(const std::string& text) {
    for (const std::string& line : Sink()->Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// 300 polls of 10 ms each give the 3 s bound.
bool LogCapture::WaitFor(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
        if (Contains(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// ---------------------------------------------------------------- object under test

ApiUnderTest::ApiUnderTest() {
    {
        // The market table is filled by the first login of the process.
        SessionProcessState& proc = SessionProcess();
        // The emptiness check and the fill run under the login mutex, so they cannot interleave
        // with a login elsewhere in the process.
        std::lock_guard<std::mutex> lock(proc.login_mutex);
        if (proc.market_codes.empty()) MarketCodeTable();
    }
    // The raw pointer is taken before ownership moves into the object, so tests can still set the
    // fake link's fields afterwards.
    auto owned = std::make_unique<OptionFakeLink>();
    link = owned.get();
    api = new OptionTraderApiImpl(std::move(owned));
    api->session().UpdateLoginState([](LoginState& s) {
        CopyText(s.login_rsp.account_id, "10001234");
        CopyText(s.login_rsp.cust_orgid, "0001");
        CopyText(s.login_rsp.cust_branchid, "0101");
        s.login_rsp.account_type = 1;
    });
}

ApiUnderTest::~ApiUnderTest() { api->Release(); }

// ---------------------------------------------------------------- oracles and envelopes

std::string ProtocDecode(const std::string& type, const std::string& bytes) {
    std::string path = TempFile(bytes);
    if (path.empty()) return "";
    std::string out = RunCommand(std::string("protoc --proto_path=") + ZOR_SOURCE_DIR +
                                 "/proto --decode=" + type + " " + ZOR_SOURCE_DIR +
                                 "/proto/*.proto < " + path + " 2>&1");
    unlink(path.c_str());
    return out;
}

// protoc --decode_raw prints nested fields indented, so only a line that starts with a digit names
// a top-level field. A line "3: 7" adds 3, and "  1: 2" adds nothing.
std::set<int> RawTopFields(const std::string& bytes) {
    std::set<int> fields;
    std::string path = TempFile(bytes);
    if (path.empty()) return fields;
    std::string out = RunCommand("protoc --decode_raw < " + path + " 2>&1");
    unlink(path.c_str());
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        if (out[start] >= '0' && out[start] <= '9') fields.insert(std::atoi(out.c_str() + start));
        start = end + 1;
    }
    return fields;
}

zor::Htpp Garbage(int msgtype, int seqno) {
    zor::Htpp htpp = Envelope(msgtype, seqno, biz_common::FixParamHeader());
    htpp.set_data("\xff\xff\xff");
    return htpp;
}

// The request type is one below the given answer type. For example, LocalFailure(11, 4) starts
// from a type 10 request with seqno 4 and returns the answer FillLocalFailureAnswer builds for it.
zor::Htpp LocalFailure(int msgtype, int seqno) {
    Msg request;
    request.seqno = seqno;
    request.msgtype = msgtype - 1;
    request.cid = "S1";
    request.msg_guid = "0000000000000000000000000000abcd";
    zor::Htpp htpp;
    FillLocalFailureAnswer(request, &htpp);
    return htpp;
}

}  // namespace option_test
}  // namespace ZOR
