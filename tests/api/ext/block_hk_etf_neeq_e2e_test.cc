// The block-trade, Hong Kong, ETF and IPO, tender-offer and NEEQ operations
// as an application sees them: only the public header, linked against
// libzor_trader_api.so, against the stand-in gateway on 127.0.0.1. Every
// request is read back from the stand-in's record with protoc; one answer of
// each area is scripted back to its callback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtTraderApi.h"
#include "support/protoc_decode.h"   // test tool: the protoc oracle
#include "support/standin_process.h"  // test tool: runs the stand-in

namespace {

using ZOR::ErrorInfo;
using ZOR::ExtTraderApi;

// Polls pred every 5 ms until it returns true or timeout_ms passes (15 s by default), then asks
// once more, so a condition that became true during the last sleep still counts; false comes back
// only if that final check fails as well.
bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Protobuf wire bytes written by hand (the application has no schema classes).
std::string Field(int number, const std::string& bytes) {
    // Writes a length-delimited field whose tag byte is number << 3 | 2 and whose length is one
    // byte, so both are valid protobuf varints only for field numbers below 16 and payloads below
    // 128 bytes. Example: Field(3, "BO-1") is 0x1a 0x04 followed by the four characters, six bytes
    // in all, and Field(2, that) wraps it as 0x12 0x06 plus those six.
    return std::string(1, static_cast<char>(number << 3 | 2)) + static_cast<char>(bytes.size()) +
           bytes;
}
// Writes a varint field holding 1 (wire type 0) with a single tag byte, so again field numbers
// below 16: Flag(1) is 0x08 0x01 and Flag(8) is 0x40 0x01.
std::string Flag(int number) { return std::string(1, static_cast<char>(number << 3)) + '\x01'; }
std::string Hex(const std::string& bytes) {
    // Lower-case hex, two characters per byte, high nibble first: byte 0x1a becomes "1a". This is
    // how data travels in both directions through the gateway's JSON lines.
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}
std::string Unhex(const std::string& hex) {
    std::string out;
    // Takes two characters at a time; the i + 1 < size bound drops a trailing odd character, and
    // std::stoi throws on a pair that is not hex.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The value after `"key": ` in a JSON line (a number or a quoted string).
std::string JsonValue(const std::string& line, const std::string& key) {
    // Matches the exact text "key": with one space after the colon, so it depends on the gateway
    // writing its JSON in that layout; a missing key gives "", which atoi later turns into 0.
    size_t p = line.find("\"" + key + "\": ");
    if (p == std::string::npos) return "";
    // Skips the key, its two quotes, the colon and the space: for "seqno" p moves 9 characters
    // past the match, onto the first character of the value.
    p += key.size() + 4;
    // A quoted value is the text up to the next double quote, without the quotes: in {"ev":
    // "recv", ...} the key "ev" gives "recv".
    if (line[p] == '"') return line.substr(p + 1, line.find('"', p + 1) - p - 1);
    // An unquoted value ends at the next comma or closing brace, so "seqno": 5001, yields "5001".
    size_t e = line.find_first_of(",}", p);
    return line.substr(p, e - p);
}

// gateway.py with its control channel; every event line is kept.
class Gateway {
public:
    Gateway() {
        // Starts gateway.py in control mode; if spawning fails the constructor returns with port_
        // still 0, which the test's ASSERT_GT on port() catches before anything else runs.
        if (!proc_.Spawn({ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/gateway.py",
                          "--py-dir", ZOR_PY_PROTO_DIR, "--control"}))
            return;
        // The first line the process prints is read as its listening port; only the lines after it
        // go through lines_, which WaitLine and All then search.
        port_ = atoi(proc_.ReadLine().c_str());
        lines_.Follow(&proc_);
    }
    // The quit command is sent when the Gateway goes out of scope, which includes an ASSERT
    // leaving the test early.
    ~Gateway() { proc_.Stop("{\"cmd\":\"quit\"}\n"); }
    int port() const { return port_; }

    bool Command(const std::string& json) {
        // Ids are counted per Gateway from 1, so each command's acknowledgement can be told apart
        // from the others.
        const int id = ++next_id_;
        // Splices the id in by dropping the last character of json, so json must end with its
        // closing brace and carry no newline. With id 3, {"cmd":"answer",...} becomes
        // {"cmd":"answer",...,"id":3} plus a newline. A failed write returns false without
        // waiting.
        if (!proc_.Write(json.substr(0, json.size() - 1) + ",\"id\":" + std::to_string(id) + "}\n"))
            return false;
        // The prefix ends with a comma after the id, so waiting for id 3 cannot match the
        // acknowledgement of id 30; the wait is bounded at 15 s.
        std::string ack = lines_.WaitLine("{\"ev\": \"ack\", \"id\": " + std::to_string(id) + ",", 15000);
        // Success only when the acknowledgement line contains "ok": true, spaced as the gateway
        // writes it.
        return ack.find("\"ok\": true") != std::string::npos;
    }
    // Answers every request of `type` with `data` under type + 1.
    bool Answer(int type, const std::string& data) {
        // The reply is scripted under msgtype type + 1: Answer(942009, ...) makes the gateway
        // answer each 942009 request with a 942010 envelope whose data is these bytes, hex-encoded
        // inside the command.
        return Command("{\"cmd\":\"answer\",\"msgtype\":" + std::to_string(type) +
                       ",\"reply\":{\"msgtype\":" + std::to_string(type + 1) + ",\"data\":\"" +
                       Hex(data) + "\"}}");
    }
    // The received envelope of this sequence number: {msgtype, data}.
    std::map<int, std::pair<int, std::string>> Received() {
        // Rebuilt from every line kept so far on each call, so polling it inside WaitUntil sees
        // new arrivals. The key is the envelope's seqno, and a later recv line with the same seqno
        // replaces an earlier one.
        std::map<int, std::pair<int, std::string>> out;
        for (const std::string& l : lines_.All()) {
            if (l.find("\"ev\": \"recv\"") == std::string::npos) continue;
            // The test looks entries up by the request id it gave the API, so it expects the
            // library to send that id as the seqno.
            int seqno = atoi(JsonValue(l, "seqno").c_str());
            out[seqno] = {atoi(JsonValue(l, "msgtype").c_str()), Unhex(JsonValue(l, "data"))};
        }
        return out;
    }

private:
    standin::Process proc_;
    standin::LineQueue lines_;
    int port_ = 0;
    int next_id_ = 0;
};

template <size_t N>
void Set(char (&field)[N], const char* text) {
    // snprintf writes at most N - 1 characters and always terminates, so text longer than the
    // field is cut short instead of overrunning it.
    snprintf(field, N, "%s", text);
}

class AppSpi : public ZOR::ExtTraderSpi {
public:
    // Guards login_codes and answers, which are written from callbacks and read by the test
    // thread.
    std::mutex mu;
    std::vector<int> login_codes;
    // Keyed by callback name, so a second answer to the same callback replaces the first and the
    // map's size counts distinct callbacks, not answers.
    std::map<std::string, std::pair<int, std::string>> answers;  // callback -> (id, field)

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu);
        login_codes.push_back(e->errcode);
    }
    void Keep(const char* name, int id, ErrorInfo* e, const char* field) {
        std::lock_guard<std::mutex> l(mu);
        // Kept as "errcode:field": a BlockOrder answer with errcode 0 and counter_order_id "BO-1"
        // for request 5005 is stored as (5005, "0:BO-1").
        answers[name] = {id, std::to_string(e->errcode) + ":" + field};
    }
    void OnBlockOrderRsp(ZOR::BlockOrderRsp* r, ErrorInfo* e, int id) override {
        Keep("OnBlockOrderRsp", id, e, r->counter_order_id);
    }
    void OnHKStockVoteRsp(ZOR::HKStockVoteRsp* r, ErrorInfo* e, int id) override {
        Keep("OnHKStockVoteRsp", id, e, r->apply_sno);
    }
    void OnIPOLotteryAbandonRsp(ZOR::IPOLotteryAbandonRsp* r, ErrorInfo* e, int id) override {
        Keep("OnIPOLotteryAbandonRsp", id, e, r->sno);
    }
    void OnTenderOfferOrderRsp(ZOR::TenderOfferOrderRsp* r, ErrorInfo* e, int id) override {
        Keep("OnTenderOfferOrderRsp", id, e, r->counter_order_id);
    }
    void OnNEEQOrderRsp(ZOR::NEEQOrderRsp* r, ErrorInfo* e, int id) override {
        Keep("OnNEEQOrderRsp", id, e, r->cl_order_id);
    }
    size_t Answers() {
        std::lock_guard<std::mutex> l(mu);
        return answers.size();
    }
};

struct Op {
    // Handed to ProtocDecode to parse the recorded data, so it must be the full protobuf message
    // name including its package.
    const char* type;  // the request class, as protoc names it
    int msgtype;
    // Sends the request under the given id and returns the API's status; the test requires 0.
    std::function<int(ExtTraderApi*, int)> call;
};

// One filler for the six NEEQ order request types, which share these field names; the answer
// scripted for NEEQOrder carries the same text "N1".
template <typename R>
R Neeq() {
    R r{};
    Set(r.cl_order_id, "N1");
    Set(r.symbol, "NEEQ.430047");
    r.order_type = 1;
    r.side = 1;
    r.volume = 100;
    r.price = 100;
    return r;
}

std::vector<Op> Operations() {
    using namespace ZOR;
    // Twenty-seven operations whose order fixes their ids: entry i is sent as 5001 + i, so
    // BlockOrder (index 4), HKStockVote (8), IPOLotteryAbandon (13), TenderOfferOrder (14) and
    // NEEQOrder (18) give the ids checked at the end.
    return {
        {"biz_adapter_block.BlockPreOrderRequest", 942001,
         [](ExtTraderApi* a, int id) {
             BlockPreOrderReq r{};
             Set(r.symbol, "SH.600000");
             r.side = 28;
             r.volume = 1;
             r.price = 1;
             r.restrict_flag = '0';
             return a->BlockPreOrder(&r, id);
         }},
        {"biz_adapter_block.QueryBlockPreOrderRequest", 942003,
         [](ExtTraderApi* a, int id) {
             QueryBlockPreOrderReq r{};
             r.query_num = 10;
             return a->QueryBlockPreOrder(&r, id);
         }},
        {"biz_adapter_block.CancelBlockPreOrderRequest", 942005,
         [](ExtTraderApi* a, int id) {
             CancelBlockPreOrderReq r{};
             r.apply_date = 20240101;
             return a->CancelBlockPreOrder(&r, id);
         }},
        {"biz_adapter_block.QueryBlockPreOrderDeptRightsRequest", 942007,
         [](ExtTraderApi* a, int id) {
             QueryBlockPreOrderDeptRightsReq r{};
             return a->QueryBlockPreOrderDeptRights(&r, id);
         }},
        {"biz_adapter_block.BlockOrderRequest", 942009,
         [](ExtTraderApi* a, int id) {
             BlockOrderReq r{};
             Set(r.symbol, "SZ.000001");
             r.side = 29;
             r.volume = 1;
             r.price = 1;
             r.restrict_flag = '1';
             return a->BlockOrder(&r, id);
         }},
        {"biz_adapter_block.CancelBlockOrderRequest", 942011,
         [](ExtTraderApi* a, int id) {
             CancelBlockOrderReq r{};
             Set(r.order_id, "O1");
             return a->CancelBlockOrder(&r, id);
         }},
        {"biz_adapter_block.QueryBlockMarketDataRequest", 942013,
         [](ExtTraderApi* a, int id) {
             QueryBlockMarketDataReq r{};
             r.return_num = 10;
             return a->QueryBlockMarketData(&r, id);
         }},
        {"biz_adapter_hkex.HKCompanyBusinessApplyRequest", 940002,
         [](ExtTraderApi* a, int id) {
             HKCompanyBusinessApplyReq r{};
             Set(r.symbol, "SHHK.00700");
             r.business_type = '?';
             return a->HKCompanyBusinessApply(&r, id);
         }},
        {"biz_adapter_hkex.HKStockVoteRequest", 940006,
         [](ExtTraderApi* a, int id) {
             HKStockVoteReq r{};
             Set(r.symbol, "SZHK.00700");
             r.affirmative_votes = 100;
             return a->HKStockVote(&r, id);
         }},
        {"biz_adapter_hkex.QueryHKCorporateActionAndVoteRequest", 940008,
         [](ExtTraderApi* a, int id) {
             QueryHKCorporateActionAndVoteReq r{};
             Set(r.market, "SZHK");
             r.return_num = 10;
             return a->QueryHKCorporateActionAndVote(&r, id);
         }},
        {"biz_adapter_boost.ETFOfflineSubscribeRequest", 920058,
         [](ExtTraderApi* a, int id) {
             ETFOfflineSubscribeReq r{};
             Set(r.symbol, "SH.510050");
             r.side = 96;
             r.qty = 1;
             return a->ETFOfflineSubscribe(&r, id);
         }},
        {"biz_adapter.QueryETFStkSubscribeAbleQtyRequest", 900275,
         [](ExtTraderApi* a, int id) {
             QueryETFStkSubscribeAbleQtyReq r{};
             Set(r.symbol, "SH.510050");
             return a->QueryETFStkSubscribeAbleQty(&r, id);
         }},
        {"biz_adapter.QueryETFSubscribeInfoRequest", 900277,
         [](ExtTraderApi* a, int id) {
             QueryETFSubscribeInfoReq r{};
             return a->QueryETFSubscribeInfo(&r, id);
         }},
        {"biz_adapter.IPOLotteryAbandonRequest", 900271,
         [](ExtTraderApi* a, int id) {
             IPOLotteryAbandonReq r{};
             Set(r.market, "SZ");
             Set(r.symbol, "SZ.000001");
             return a->IPOLotteryAbandon(&r, id);
         }},
        {"biz_adapter_boost.TenderOfferOrderRequest", 920008,
         [](ExtTraderApi* a, int id) {
             TenderOfferOrderReq r{};
             r.side = 41;
             r.volume = 1;
             return a->TenderOfferOrder(&r, id);
         }},
        {"biz_adapter_boost.QueryTenderOfferInfoRequest", 920010,
         [](ExtTraderApi* a, int id) {
             QueryTenderOfferInfoReq r{};
             Set(r.symbol, "SH.600000");
             r.return_num = 1;
             return a->QueryTenderOfferInfo(&r, id);
         }},
        {"biz_adapter_boost.QueryTransferSharesInvestorLimitedStockRequest", 920026,
         [](ExtTraderApi* a, int id) {
             QueryTransferSharesInvestorLimitedStockReq r{};
             Set(r.market, "NEEQ");
             return a->QueryTransferSharesInvestorLimitedStock(&r, id);
         }},
        {"biz_adapter_boost.QueryPreOffereeUsableOrderQtyRequest", 920028,
         [](ExtTraderApi* a, int id) {
             QueryPreOffereeUsableOrderQtyReq r{};
             Set(r.symbol, "SH.600000");
             return a->QueryPreOffereeUsableOrderQty(&r, id);
         }},
        {"biz_adapter_boost.NEEQOrderRequest", 920030,
         [](ExtTraderApi* a, int id) {
             auto r = Neeq<NEEQOrderReq>();
             return a->NEEQOrder(&r, id);
         }},
        {"biz_adapter_boost.NEEQDelistOrderRequest", 920068,
         [](ExtTraderApi* a, int id) {
             auto r = Neeq<NEEQDelistOrderReq>();
             return a->NEEQDelistOrder(&r, id);
         }},
        {"biz_adapter_boost.NEEQTransactionOrderRequest", 920052,
         [](ExtTraderApi* a, int id) {
             auto r = Neeq<NEEQTransactionOrderReq>();
             return a->NEEQTransactionOrder(&r, id);
         }},
        {"biz_adapter_boost.NEEQDelistTransactionOrderRequest", 920066,
         [](ExtTraderApi* a, int id) {
             auto r = Neeq<NEEQDelistTransactionOrderReq>();
             return a->NEEQDelistTransactionOrder(&r, id);
         }},
        {"biz_adapter_boost.NEEQBlockTradeOrderRequest", 920054,
         [](ExtTraderApi* a, int id) {
             auto r = Neeq<NEEQBlockTradeOrderReq>();
             return a->NEEQBlockTradeOrder(&r, id);
         }},
        {"biz_adapter_boost.NEEQTenderOfferOrderRequest", 920056,
         [](ExtTraderApi* a, int id) {
             auto r = Neeq<NEEQTenderOfferOrderReq>();
             return a->NEEQTenderOfferOrder(&r, id);
         }},
        {"biz_adapter_boost.QueryNEEQSharesDetailRequest", 920034,
         [](ExtTraderApi* a, int id) {
             QueryNEEQSharesDetailReq r{};
             r.qry_flag = '0';
             return a->QueryNEEQSharesDetail(&r, id);
         }},
        {"biz_adapter_boost.QueryNEEQSubscriptionResultsOfIPORequest", 920040,
         [](ExtTraderApi* a, int id) {
             QueryNEEQSubscriptionResultsOfIPOReq r{};
             Set(r.market, "NEEQ");
             r.return_num = 1;
             r.qry_flag = '1';
             return a->QueryNEEQSubscriptionResultsOfIPO(&r, id);
         }},
        {"biz_adapter_boost.QueryTenderOfferUserRequest", 920064,
         [](ExtTraderApi* a, int id) {
             QueryTenderOfferUserReq r{};
             r.qry_num = 1;
             return a->QueryTenderOfferUser(&r, id);
         }},
    };
}

TEST(ExtBlockHkEtfNeeqE2e, EveryOperationReachesTheGatewayAndScriptedAnswersComeBack) {
    Gateway gw;
    ASSERT_GT(gw.port(), 0);
    // Fields 1 and 8 set to 1 and field 5 a 58-byte JSON text, short enough for Field's one-byte
    // length.
    std::string located =
        Flag(1) +
        Field(5, "[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]") +
        Flag(8);
    // Both types are scripted before Login, so their answers are in place whenever the library
    // sends them; 900002 is answered with an empty body.
    ASSERT_TRUE(gw.Answer(900182, located));
    ASSERT_TRUE(gw.Answer(900002, ""));
    // One answer of each area.
    ASSERT_TRUE(gw.Answer(942009, Field(2, Field(3, "BO-1"))));   // BlockOrderResponse
    ASSERT_TRUE(gw.Answer(940006, Field(4, "HK-1")));             // HKStockVoteResponse
    ASSERT_TRUE(gw.Answer(900271, Field(2, "IPO-1")));            // IPOLotteryAbandonResponse
    ASSERT_TRUE(gw.Answer(920008, Field(2, Field(3, "TO-1"))));   // TenderOfferOrderResponse
    ASSERT_TRUE(gw.Answer(920030, Field(2, Field(1, "N1"))));     // NEEQOrderResponse

    // The retry count is global to the library: it is lowered to 1 here and set back to 5 after
    // Release.
    ExtTraderApi::SetLoginRetryCount(1);
    ExtTraderApi* api = ExtTraderApi::CreateExtTraderApi();
    AppSpi spi;
    api->RegisterSpi(&spi);
    ZOR::AccountInfo account{};
    strcpy(account.account_id, "8001");
    account.account_type = 1;
    strcpy(account.account_pwd, "pw123456");
    strcpy(account.cust_orgid, "12");
    strcpy(account.cust_branchid, "0101");
    strcpy(account.cl_system_id, "SYS1");
    // A nonzero return fails at once with the library's last error message; the outcome of the
    // login is awaited separately through OnLogin.
    ASSERT_EQ(api->Login("127.0.0.1", gw.port(), &account, "terminal"), 0)
        << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(spi.mu);
        return !spi.login_codes.empty();
    }));

    const std::vector<Op> ops = Operations();
    const int first_id = 5001;
    // Ids 5001 to 5027, sent back to back without waiting for any answer.
    for (size_t i = 0; i < ops.size(); ++i)
        ASSERT_EQ(ops[i].call(api, first_id + static_cast<int>(i)), 0)
            << ops[i].type << ": " << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] {
        auto got = gw.Received();
        // Done once the last id, 5027, has been recorded and all five scripted callbacks have
        // arrived; earlier ids are not awaited one by one, the loop below asserts each is present.
        return got.count(first_id + static_cast<int>(ops.size()) - 1) == 1 && spi.Answers() == 5;
    })) << spi.Answers();

    auto got = gw.Received();
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(ops[i].type);
        auto it = got.find(first_id + static_cast<int>(i));
        ASSERT_NE(it, got.end());
        EXPECT_EQ(it->second.first, ops[i].msgtype);
        // protoc decodes the recorded bytes as the named class; output containing "Failed" fails
        // the check, and every request must contain a fix_param submessage.
        std::string text = ZOR::test_support::ProtocDecode(ops[i].type, it->second.second);
        EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
        EXPECT_NE(text.find("fix_param {"), std::string::npos) << text;
    }

    std::map<std::string, std::pair<int, std::string>> answers;
    {
        std::lock_guard<std::mutex> l(spi.mu);
        // Copied under the lock so the comparisons below do not hold mu; operator[] on a missing
        // name inserts an empty pair, which then fails its comparison.
        answers = spi.answers;
    }
    EXPECT_EQ(answers["OnBlockOrderRsp"], std::make_pair(first_id + 4, std::string("0:BO-1")));
    EXPECT_EQ(answers["OnHKStockVoteRsp"], std::make_pair(first_id + 8, std::string("0:HK-1")));
    EXPECT_EQ(answers["OnIPOLotteryAbandonRsp"],
              std::make_pair(first_id + 13, std::string("0:IPO-1")));
    EXPECT_EQ(answers["OnTenderOfferOrderRsp"],
              std::make_pair(first_id + 14, std::string("0:TO-1")));
    EXPECT_EQ(answers["OnNEEQOrderRsp"], std::make_pair(first_id + 18, std::string("0:N1")));
    // Reached only when every ASSERT above passed, so only then is the global retry count put
    // back.
    api->Release();
    ExtTraderApi::SetLoginRetryCount(5);
}

}  // namespace
