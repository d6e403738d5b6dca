/*
 * Test helpers for the trader tests. A single process-wide capture sink is attached to the library
 * logger and polled for text. ApiUnderTest builds a TraderApiImpl over an owned FakeLink and marks
 * it as logged in. AnswerEnvelope builds reply envelopes. ProtocDecode and PythonDecode run protoc
 * or the generated Python classes as separate processes, passing data through temporary files, so
 * that the encoding can be checked against independent decoders.
 */
#include <spdlog/sinks/base_sink.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "support/log_capture.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/answer_path.h"
#include "3rd_tdapi/transport/logger.h"
#include "biz_common.pb.h"
#include "trader_fixture.h"

namespace ZOR {
namespace trader_test {

// ---------------------------------------------------------------- log capture

namespace {

// Stores the payload text of each log record, without the formatter's prefix, so that Contains
// matches only the message itself.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Returns a copy taken under lines_mu_, so callers can scan it while logging threads keep
    // appending.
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

// Function-local static, so every LogCapture in the process shares one sink, and the sink is
// attached to the logger only once.
std::shared_ptr<CaptureSink>& Sink() {
    static std::shared_ptr<CaptureSink> sink;
    return sink;
}

}  // namespace

LogCapture::LogCapture() {
    if (HtppLog() == nullptr) {
        // The directory name carries the pid, so test programs running at the same time write
        // separate log files.
        std::string file = "/tmp/zor_trader_test_" + std::to_string(getpid()) + "/zor_trader.log";
        InitHtppLogger(file.c_str(), "debug", "test");
    }
    // Runs only on the first construction; later LogCaptures reuse the sink, and its lines persist
    // across tests in the same process.
    if (!Sink()) {
        Sink() = std::make_shared<CaptureSink>();
        test_support::AddSinkWhenIdle(HtppLog(), Sink());
    }
}

LogCapture::~LogCapture() = default;

bool LogCapture::Contains(const std::string& text) {
    for (const std::string& line : Sink()->Lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::WaitFor(const std::string& text) {
    // 300 polls spaced 10 ms apart give the roughly 3 s limit promised in the header.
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
        // Taken under the same mutex the login path uses, so filling the market table here cannot
        // race with a real login doing the same.
        std::lock_guard<std::mutex> lock(proc.login_mutex);
        if (proc.market_codes.empty()) MarketCodeTable();
    }
    auto owned = std::make_unique<FakeLink>();
    // The raw pointer is read before ownership moves into the api, and stays valid for as long as
    // api lives.
    link = owned.get();
    api = new TraderApiImpl(std::move(owned));
    // Fills the login answer fields the api reads, so requests can be built without any gateway
    // exchange.
    api->session().UpdateLoginState([](LoginState& s) {
        CopyText(s.login_rsp.account_id, "10001234");
        CopyText(s.login_rsp.cust_orgid, "0001");
        CopyText(s.login_rsp.cust_branchid, "0101");
        s.login_rsp.account_type = 1;
    });
}

// The api is released rather than deleted, and it owns the link.
ApiUnderTest::~ApiUnderTest() { api->Release(); }

zor::Htpp AnswerEnvelope(int msgtype, int seqno, int ret_code, const std::string& ret_msg,
                         const std::string& guid) {
    biz_common::FixParamHeader header;
    header.mutable_fix_param()->set_ret_code(ret_code);
    header.mutable_fix_param()->set_ret_msg(ret_msg);
    zor::Htpp htpp;
    htpp.set_msgtype(msgtype);
    htpp.set_seqno(seqno);
    htpp.set_cid("S1");
    // An empty guid is replaced by a fixed non-empty default, so every envelope carries a guid.
    htpp.set_msg_guid(guid.empty() ? "00000000000000000000000000000001" : guid);
    // The data field holds only a FixParamHeader with ret_code and ret_msg. This is the bare
    // fix_param reply the header describes.
    header.SerializeToString(htpp.mutable_data());
    return htpp;
}

std::string ProtocDecode(const std::string& type, const std::string& bytes) {
    // protoc reads the encoded message from stdin, so the bytes go through a temporary file that
    // is redirected into it.
    char in_path[] = "/tmp/zor_trader_decode_XXXXXX";
    int fd = mkstemp(in_path);
    // Returns an empty string on any temporary-file failure, and also when protoc prints nothing.
    if (fd < 0) return "";
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return "";
    }
    close(fd);
    std::string cmd = std::string("protoc --proto_path=") + ZOR_SOURCE_DIR +
                      "/proto --decode=" + type + " " + ZOR_SOURCE_DIR + "/proto/*.proto < " +
                      in_path + " 2>&1";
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

std::vector<std::string> PythonDecode(const std::vector<std::pair<std::string, std::string>>& items,
                                      const std::string& expr) {
    // One python process decodes every item with the generated classes.
    std::string script = "import sys, importlib\nsys.path.insert(0, '" +
                         std::string(ZOR_PY_PROTO_DIR) +
                         "')\n"
                         "for line in sys.stdin:\n"
                         "    name, data = line.split()\n"
                         "    pkg, cls = name.split('.')\n"
                         "    m = getattr(importlib.import_module(pkg + '_pb2'), cls)()\n"
                         "    m.ParseFromString(bytes.fromhex(data))\n"
                         "    print(" +
                         expr + ")\n";
    char script_path[] = "/tmp/zor_trader_py_XXXXXX";
    char in_path[] = "/tmp/zor_trader_in_XXXXXX";
    int sfd = mkstemp(script_path);
    int ifd = mkstemp(in_path);
    std::string input;
    static const char kHex[] = "0123456789abcdef";
    for (const auto& [name, bytes] : items) {
        input += name + " ";
        for (unsigned char c : bytes) {
            input += kHex[c >> 4];
            input += kHex[c & 15];
        }
        // An empty message still gets a hex field, so split() on that line yields both name and
        // data.
        input += bytes.empty() ? "00\n" : "\n";
    }
    bool ok = write(sfd, script.data(), script.size()) == static_cast<ssize_t>(script.size()) &&
              write(ifd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(sfd);
    close(ifd);
    std::vector<std::string> out;
    if (ok) {
        std::string cmd = std::string(ZOR_PYTHON) + " " + script_path + " < " + in_path + " 2>&1";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            while (fgets(buf, sizeof(buf), p) != nullptr) {
                std::string line(buf);
                if (!line.empty() && line.back() == '\n') line.pop_back();
                out.push_back(line);
            }
            pclose(p);
        }
    }
    unlink(script_path);
    unlink(in_path);
    return out;
}

}  // namespace trader_test
}  // namespace ZOR
