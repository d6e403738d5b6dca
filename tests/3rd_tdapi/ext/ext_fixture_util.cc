/*
 * Builds the shared fixture the extended tests run on. The constructor fills the process's
 * market-code table if it is still empty, hands a FakeLink to a new ExtTraderApiImpl while keeping
 * a raw pointer for inspection, writes the fixture's account head into the session's login state
 * and registers the recording callback object. Deliver feeds an envelope straight to the session's
 * HandleEnvelope. AnswerEnvelope wraps a bare FixParamHeader through MessageEnvelope, and ToGbk
 * converts text by running iconv over a temporary file.
 */
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "biz_common.pb.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {

ExtApiUnderTest::ExtApiUnderTest() {
    {
        // The market table is filled by the first login of the process.
        SessionProcessState& proc = SessionProcess();
        // Holding login_mutex makes the emptiness check and the fill one step for every thread
        // that takes the same mutex.
        std::lock_guard<std::mutex> lock(proc.login_mutex);
        if (proc.market_codes.empty()) MarketCodeTable();
    }
    // The raw pointer is taken before the unique_ptr is moved into the api, so the test keeps a
    // non-owning view of the link it no longer owns.
    auto owned = std::make_unique<FakeLink>();
    link = owned.get();
    api = new ExtTraderApiImpl(std::move(owned));
    // The login state is written directly instead of running a gateway login; these are the values
    // ExtCall's head fields and the send tests' decoded headers are compared against.
    api->session().UpdateLoginState([](LoginState& s) {
        CopyText(s.login_rsp.account_id, kAccountId);
        CopyText(s.login_rsp.cust_orgid, kCustOrgid);
        CopyText(s.login_rsp.cust_branchid, kCustBranchid);
        s.login_rsp.account_type = kAccountType;
        s.terminal_info = "login terminal";
    });
    api->RegisterSpi(&spi);
}

// The api was created with new and is ended through Release, not delete.
ExtApiUnderTest::~ExtApiUnderTest() { api->Release(); }

void ExtApiUnderTest::Deliver(const zor::Htpp& htpp) { api->session().HandleEnvelope(htpp); }

zor::Htpp MessageEnvelope(int msgtype, int seqno, const google::protobuf::MessageLite& answer) {
    zor::Htpp htpp;
    htpp.set_msgtype(msgtype);
    htpp.set_seqno(seqno);
    htpp.set_cid("S1");
    // Every envelope built here carries the same cid and GUID, so only msgtype, seqno and data
    // tell them apart.
    htpp.set_msg_guid("00000000000000000000000000000001");
    answer.SerializeToString(htpp.mutable_data());
    return htpp;
}

// For example, AnswerEnvelope(942010, 7, -1, "x") yields an envelope whose data is only a
// fix_param with ret_code -1 and ret_msg "x".
zor::Htpp AnswerEnvelope(int msgtype, int seqno, int ret_code, const std::string& ret_msg) {
    biz_common::FixParamHeader header;
    header.mutable_fix_param()->set_ret_code(ret_code);
    header.mutable_fix_param()->set_ret_msg(ret_msg);
    return MessageEnvelope(msgtype, seqno, header);
}

std::string ToGbk(const std::string& utf8) {
    // mkstemp rewrites the six X's in place, so in_path becomes the name that iconv reads and
    // unlink removes.
    char in_path[] = "/tmp/zor_ext_iconv_XXXXXX";
    int fd = mkstemp(in_path);
    // On failure the result is an empty string, which callers see as a text of size 0.
    if (fd < 0) return "";
    // A short write counts as failure; the file is still removed below.
    bool ok = write(fd, utf8.data(), utf8.size()) == static_cast<ssize_t>(utf8.size());
    close(fd);
    std::string out;
    if (ok) {
        std::string cmd = std::string("iconv -f UTF-8 -t CP936 ") + in_path;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            pclose(p);
        }
    }
    unlink(in_path);
    return out;
}

}  // namespace ext_test
}  // namespace ZOR
