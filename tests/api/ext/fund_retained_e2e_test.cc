// The fund, retained-account and total-asset operations as an application
// sees them: only the public header, linked against libzor_trader_api.so,
// against the stand-in gateway on 127.0.0.1. Every operation reaches the
// stand-in under its row's message type with data protoc reads as its row's
// class; four scripted answers come back to their callbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtTraderApi.h"
#include "support/protoc_decode.h"     // test tool: the protoc oracle
#include "support/standin_process.h"  // test tool: runs the stand-in

namespace {

using ZOR::ErrorInfo;
using ZOR::ExtTraderApi;

// Drives each of 27 fund, retained-account and total-asset operations once through a logged-in
// ExtTraderApi, against a Python gateway that Gateway starts and that records every envelope it
// receives into a file. Operations pairs each call with the message type and protobuf class its
// envelope must show. The test issues the calls with request ids from 701 upward and maps each id
// to its row, so that recorded envelopes can be looked up by seqno. Four answers scripted before
// login must reach their callbacks with the scripted values. After Release the record is read
// back: each matching envelope must carry its row's message type and decode under protoc as its
// row's class.
bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Protobuf wire bytes written by hand (the application has no schema classes).
std::string Varint(unsigned long long value) {
    std::string out;
    do {
        unsigned char b = value & 0x7F;
        value >>= 7;
        out += static_cast<char>(value ? (b | 0x80) : b);
    } while (value);
    return out;
}
std::string Field(int number, const std::string& bytes) {
    // Tag and length are both varints, so field numbers and payload lengths are not capped at one
    // byte; Field(2, "C1") gives 0x12 0x02 'C' '1'.
    return Varint(static_cast<unsigned>(number) << 3 | 2) + Varint(bytes.size()) + bytes;
}
std::string Number(int number, unsigned long long value) {
    // Wire type 0; Number(1, 77) gives 0x08 0x4d.
    return Varint(static_cast<unsigned>(number) << 3) + Varint(value);
}
std::string Hex(const std::string& bytes) {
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
    // Reads two hex digits at a time; a trailing odd digit is dropped, and a non-hex pair makes
    // std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// tools/standin/gateway.py with its control channel, recording every
// envelope it receives into a file.
class Gateway {
public:
    explicit Gateway(const std::string& record) {
        // If the script cannot be started, port_ stays 0, which the test's ASSERT_GT catches.
        if (!proc_.Spawn({ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/gateway.py",
                          "--py-dir", ZOR_PY_PROTO_DIR, "--control", "--record", record}))
            return;
        // The script's first output line is its listening port.
        port_ = atoi(proc_.ReadLine().c_str());
        // Every later line goes to the reader. Only acknowledgements are kept, but waiting Command
        // calls are woken on every line.
        proc_.StartReader([this](std::string line) {
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (line.find("\"ev\": \"ack\"") != std::string::npos) acks_.push_back(line);
            }
            cv_.notify_all();
        });
    }
    // Sends quit on the control channel when the gateway goes out of scope.
    ~Gateway() { proc_.Stop("{\"cmd\":\"quit\"}\n"); }
    int port() const { return port_; }

    bool Command(const std::string& json) {
        int id;
        {
            std::lock_guard<std::mutex> lock(mu_);
            id = next_id_++;
        }
        // The command must end in '}' with no newline. The brace is cut off and the id spliced in,
        // so {"cmd":"x"} with id 3 is sent as {"cmd":"x","id":3}.
        if (!proc_.Write(json.substr(0, json.size() - 1) + ",\"id\":" + std::to_string(id) + "}\n"))
            return false;
        // The trailing comma keeps id 3 from matching an acknowledgement for 30 or 31; the spacing
        // follows the gateway's JSON output.
        const std::string key = "\"id\": " + std::to_string(id) + ",";
        std::unique_lock<std::mutex> lock(mu_);
        bool ok = false;
        // Gives up after 20 seconds and returns false. acks_ is never cleared, but each id is used
        // only once, so an old line cannot match.
        cv_.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const std::string& a : acks_)
                if (a.find(key) != std::string::npos) return ok = a.find("\"ok\": true") != std::string::npos, true;
            return false;
        });
        return ok;
    }
    bool Answer(int msgtype, const std::string& data) {
        // The reply's message type is the request's plus one, so 920014 is answered with 920015.
        return Command("{\"cmd\":\"answer\",\"msgtype\":" + std::to_string(msgtype) +
                       ",\"reply\":{\"msgtype\":" + std::to_string(msgtype + 1) + ",\"data\":\"" +
                       Hex(data) + "\"}}");
    }

private:
    int port_ = 0;
    int next_id_ = 1;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> acks_;
    standin::Process proc_;  // last: its reader ends before the members above go
};

// A JSON value of `key` in a recorded envelope line: the number or the text.
std::string JsonValue(const std::string& line, const std::string& key) {
    size_t p = line.find("\"" + key + "\": ");
    // A missing key gives "", which ReadRecord turns into 0 through atoi or into empty data.
    if (p == std::string::npos) return "";
    // Skips the two quotes, the colon and the space that surround the key.
    p += key.size() + 4;
    // Quoted text runs to the next quote, and a bare number runs to the next comma or closing
    // brace; for "seqno": 704, the value is 704.
    if (line[p] == '"') return line.substr(p + 1, line.find('"', p + 1) - p - 1);
    return line.substr(p, line.find_first_of(",}", p) - p);
}

struct Recorded {
    int msgtype;
    int seqno;
    std::string data;
};

// One JSON envelope per line; its hex data is turned back into bytes.
std::vector<Recorded> ReadRecord(const std::string& path) {
    std::vector<Recorded> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        out.push_back({atoi(JsonValue(line, "msgtype").c_str()), atoi(JsonValue(line, "seqno").c_str()),
                       Unhex(JsonValue(line, "data"))});
    return out;
}

// Callbacks arrive on the library's thread, so every field is read and written under mu.
class AppSpi : public ZOR::ExtTraderSpi {
public:
    std::mutex mu;
    std::vector<int> logins;
    // Keyed by callback name, so the wait can tell which of the four answers have come back.
    std::map<std::string, std::vector<std::pair<int, int>>> calls;  // callback -> (request id, code)
    std::string purchase_cl_order_id;
    int64_t position_ta_code = 0;
    int64_t retained_fund_asset = 0;
    int64_t fund_asset_total = 0;

    void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
        std::lock_guard<std::mutex> l(mu);
        logins.push_back(e->errcode);
    }
    void OnFundPurchaseRsp(ZOR::FundPurchaseRsp* r, ErrorInfo* e, int id) override {
        std::lock_guard<std::mutex> l(mu);
        calls["OnFundPurchaseRsp"].emplace_back(id, e->errcode);
        purchase_cl_order_id = r->cl_order_id;
    }
    void OnQueryOfPositionRsp(ZOR::OfPositionDetail* r, ErrorInfo* e, int id, bool, const char*) override {
        std::lock_guard<std::mutex> l(mu);
        calls["OnQueryOfPositionRsp"].emplace_back(id, e->errcode);
        position_ta_code = r->ta_code;
    }
    void OnQueryRetainedTotalAssetsRsp(ZOR::RetainedFundDetail* r, ErrorInfo* e, int id) override {
        std::lock_guard<std::mutex> l(mu);
        calls["OnQueryRetainedTotalAssetsRsp"].emplace_back(id, e->errcode);
        retained_fund_asset = r->fund_asset;
    }
    void OnQueryTotalFundAssetDetailRsp(ZOR::TotalFundAssetDetailRecord* r, ErrorInfo* e, int id, bool) override {
        std::lock_guard<std::mutex> l(mu);
        calls["OnQueryTotalFundAssetDetailRsp"].emplace_back(id, e->errcode);
        fund_asset_total = r->fundassettotal;
    }
    size_t Count(const std::string& name) {
        std::lock_guard<std::mutex> l(mu);
        // operator[] inserts an empty list for a name not seen yet; this happens under mu like
        // every other access.
        return calls[name].size();
    }
};

template <size_t N>
void Put(char (&dst)[N], const char* text) {
    // snprintf truncates to N-1 characters and always writes the terminator.
    snprintf(dst, N, "%s", text);
}

// call issues the operation under a given request id; msgtype and type are what its recorded
// envelope must show, and name labels failures.
struct OpRow {
    const char* name;
    std::function<int(ExtTraderApi*, int)> call;
    int msgtype;
    const char* type;
};

std::vector<OpRow> Operations() {
    using A = ExtTraderApi;
    std::vector<OpRow> rows;
// Each row builds a zero-initialised request, runs the trailing statements to set one or two of
// its fields, and calls the operation; the lambdas capture nothing.
#define ZOR_E2E_ROW(Op, Req, Type, Class, ...)                                   \
    rows.push_back({#Op,                                                          \
                    [](A* api, int id) {                                          \
                        ZOR::Req r{};                                             \
                        __VA_ARGS__;                                              \
                        return api->Op(&r, id);                                   \
                    },                                                            \
                    Type, Class});
    // Row order fixes the request ids: the fourth row, FundPurchase, is issued as 704.
    ZOR_E2E_ROW(FundReDeposit, FundReDepositReq, 920002, "biz_adapter_boost.FundReDepositRequest", r.ta_code = 1)
    ZOR_E2E_ROW(SZLOFDividendMethodSet, SZLOFDividendMethodSetReq, 920060, "biz_adapter_boost.SZLOFDividendMethodSetRequest", Put(r.symbol, "SZ.160105"))
    ZOR_E2E_ROW(PrivateOfferingPurchase, PrivateOfferingPurchaseReq, 920012, "biz_adapter_boost.PrivateOfferingPurchaseRequest", r.ta_code = 1)
    ZOR_E2E_ROW(FundPurchase, FundPurchaseReq, 920014, "biz_adapter_boost.FundPurchaseRequest", Put(r.cl_order_id, "C1"))
    ZOR_E2E_ROW(FundRedeem, FundRedeemReq, 920016, "biz_adapter_boost.FundRedeemRequest", r.ta_code = 1)
    ZOR_E2E_ROW(FundOrderCancel, FundOrderCancelReq, 920018, "biz_adapter_boost.FundOrderCancelRequest", r.ta_code = 1)
    ZOR_E2E_ROW(FundTransform, FundTransformReq, 920020, "biz_adapter_boost.FundTransformRequest", r.ta_code = 1)
    ZOR_E2E_ROW(FundSetBonusType, FundSetBonusTypeReq, 920022, "biz_adapter_boost.FundSetBonusTypeRequest", r.ta_code = 1)
    ZOR_E2E_ROW(QueryOfOrder, QueryOfOrderReq, 920046, "biz_adapter_boost.QueryOfOrderRequest", r.count = 1)
    ZOR_E2E_ROW(QueryOfPosition, QueryOfPositionReq, 920048, "biz_adapter_boost.QueryOfPositionRequest", r.count = 1)
    ZOR_E2E_ROW(QueryFundMarketData, QueryFundMarketDataReq, 920044, "biz_adapter_boost.QueryFundMarketDataRequest", r.query_num = 1)
    ZOR_E2E_ROW(CreatFundAccount, CreatFundAccountReq, 920032, "biz_adapter_boost.CreatFundAccountRequest", r.ta_code = 1)
    ZOR_E2E_ROW(QueryFundAccountInfo, QueryFundAccountInfoReq, 920036, "biz_adapter_boost.QueryFundAccountInfoRequest", r.query_num = 1)
    ZOR_E2E_ROW(QueryRetainedTotalAssets, QueryRetainedTotalAssetsReq, 920070, "biz_adapter_boost.QueryRetainedTotalAssetsRequest", r.currency_type = 1)
    ZOR_E2E_ROW(QueryRetainedTotalAssetsType, QueryRetainedTotalAssetsTypeReq, 920072, "biz_adapter_boost.QueryRetainedTotalAssetsTypeRequest", r.currency_type = 1)
    ZOR_E2E_ROW(QueryFundByRetained, QueryFundByRetainedReq, 920074, "biz_adapter_boost.QueryFundByRetainedRequest", r.currency_type = 1)
    ZOR_E2E_ROW(QueryPositionListByRetained, QueryPositionListByRetainedReq, 920076, "biz_adapter_boost.QueryPositionListByRetainedRequest", r.qry_num = 1)
    ZOR_E2E_ROW(QueryOrderListByRetained, QueryOrderListByRetainedReq, 920078, "biz_adapter_boost.QueryOrderListByRetainedRequest", r.qry_num = 1)
    ZOR_E2E_ROW(QueryRetainedCancelOrderList, QueryRetainedCancelOrderListReq, 920082, "biz_adapter_boost.QueryRetainedCancelOrderListRequest", r.qry_num = 1)
    ZOR_E2E_ROW(QueryRetainedTradeList, QueryRetainedTradeListReq, 920084, "biz_adapter_boost.QueryRetainedTradeListRequest", r.qry_num = 1)
    ZOR_E2E_ROW(QueryRetainedTradeListTotal, QueryRetainedTradeListTotalReq, 920086, "biz_adapter_boost.QueryRetainedTradeListTotalRequest", r.qry_num = 1)
    ZOR_E2E_ROW(QueryTotalFundAssetDetail, QueryTotalFundAssetDetailReq, 900292, "biz_adapter.QueryTotalFundAssetDetailRequest", r.currency_type = 1)
    ZOR_E2E_ROW(QueryFundConfirmInfoJZ, QueryFundConfirmInfoJZReq, 920088, "biz_adapter_boost.QueryFundConfirmInfoJZRequest", r.count = 1)
    ZOR_E2E_ROW(QueryFundSettleMent, QueryFundSettleMentReq, 920090, "biz_adapter_boost.QueryFundSettleMentRequest", r.count = 1)
    ZOR_E2E_ROW(QueryFundHisTransac, QueryFundHisTransacReq, 920092, "biz_adapter_boost.QueryFundHisTransacRequest", r.count = 1)
    ZOR_E2E_ROW(SignFundRiskGgreement, SignFundRiskGgreementReq, 920094, "biz_adapter_boost.SignFundRiskGgreementRequest", r.tacode = 1; Put(r.ofcode, "000001"))
#undef ZOR_E2E_ROW
    rows.push_back({"QueryFundBonusType", [](A* api, int id) { return api->QueryFundBonusType(id); }, 920038,
                    "biz_adapter_boost.QueryFundBonusTypeRequest"});
    // 26 macro rows plus QueryFundBonusType, which takes no request struct, make the 27 the test
    // expects.
    return rows;
}

TEST(FundRetainedThroughTheLibrary, EveryOperationReachesTheGatewayAndFourAnswersComeBack) {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char dir[] = "/tmp/zor_fund_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string record = std::string(dir) + "/envelopes.jsonl";
    Gateway gw(record);
    ASSERT_GT(gw.port(), 0);
    // The login flow: the account-server query and the business login.
    const std::string located =
        Number(1, 1) + Field(5, "[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]") +
        Number(8, 1);
    // Both answers are in place before Login so that its requests find them.
    ASSERT_TRUE(gw.Answer(900182, located));
    ASSERT_TRUE(gw.Answer(900002, ""));
    // Scripted answers: a fund order, a fund query, a retained query and the
    // total-asset breakdown.
    ASSERT_TRUE(gw.Answer(920014, Field(2, Field(2, "C1") + Field(4, "K1"))));
    ASSERT_TRUE(gw.Answer(920048, Field(2, "p") + Field(3, Number(1, 77))));
    ASSERT_TRUE(gw.Answer(920070, Field(4, Number(3, 5))));
    // The value is above 2^32, so fundassettotal has to keep all 64 bits.
    ASSERT_TRUE(gw.Answer(900292, Field(4, Number(7, 123456789012ULL))));

    ExtTraderApi::SetLoginRetryCount(1);
    ExtTraderApi* api = ExtTraderApi::CreateExtTraderApi();
    AppSpi spi;
    api->RegisterSpi(&spi);
    ZOR::AccountInfo account{};
    Put(account.account_id, "8001");
    account.account_type = 1;
    Put(account.account_pwd, "pw123456");
    Put(account.cust_orgid, "12");
    Put(account.cust_branchid, "0101");
    Put(account.cl_system_id, "SYS1");
    ASSERT_EQ(api->Login("127.0.0.1", gw.port(), &account, "terminal"), 0) << api->GetLastErrorInfo()->errmsg;
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> l(spi.mu);
        return !spi.logins.empty();
    }));

    const std::vector<OpRow> ops = Operations();
    ASSERT_EQ(ops.size(), 27u);
    std::map<int, const OpRow*> by_seqno;
    // ++id makes the first operation 701, so FundPurchase gets 704, QueryOfPosition 710,
    // QueryRetainedTotalAssets 714 and QueryTotalFundAssetDetail 722, as the checks below expect.
    int id = 700;
    for (const OpRow& op : ops) {
        ASSERT_EQ(op.call(api, ++id), 0) << op.name << ": " << api->GetLastErrorInfo()->errmsg;
        // The record check looks rows up by envelope seqno, which must equal the request id given
        // here.
        by_seqno[id] = &op;
    }
    // Waits until 30 envelopes are recorded, the 27 operations and three others, before checking
    // callbacks.
    ASSERT_TRUE(gw.Command("{\"cmd\":\"wait_envelopes\",\"count\":" + std::to_string(ops.size() + 3) +
                           ",\"timeout\":20}"));
    ASSERT_TRUE(WaitUntil([&] {
        return spi.Count("OnFundPurchaseRsp") == 1 && spi.Count("OnQueryOfPositionRsp") == 1 &&
               spi.Count("OnQueryRetainedTotalAssetsRsp") == 1 && spi.Count("OnQueryTotalFundAssetDetailRsp") == 1;
    }));
    {
        std::lock_guard<std::mutex> l(spi.mu);
        EXPECT_EQ(spi.calls["OnFundPurchaseRsp"][0], std::make_pair(704, 0));
        EXPECT_EQ(spi.purchase_cl_order_id, "C1");
        EXPECT_EQ(spi.calls["OnQueryOfPositionRsp"][0], std::make_pair(710, 0));
        EXPECT_EQ(spi.position_ta_code, 77);
        EXPECT_EQ(spi.calls["OnQueryRetainedTotalAssetsRsp"][0], std::make_pair(714, 0));
        EXPECT_EQ(spi.retained_fund_asset, 5);
        EXPECT_EQ(spi.calls["OnQueryTotalFundAssetDetailRsp"][0], std::make_pair(722, 0));
        EXPECT_EQ(spi.fund_asset_total, 123456789012LL);
    }
    api->Release();
    // Restored because the retry count is shared by the whole process.
    ExtTraderApi::SetLoginRetryCount(5);

    size_t seen = 0;
    for (const Recorded& r : ReadRecord(record)) {
        auto it = by_seqno.find(r.seqno);
        // Envelopes whose seqno is not a request id, or whose message type is below 900200, are
        // skipped, so the 900182 and 900002 login envelopes never count even if their seqno
        // collides with a request id.
        if (it == by_seqno.end() || r.msgtype < 900200) continue;
        ++seen;
        SCOPED_TRACE(it->second->name);
        EXPECT_EQ(r.msgtype, it->second->msgtype);
        // Decoding under the row's class checks the bytes against that schema, not only the
        // message type.
        std::string text = ZOR::test_support::ProtocDecode(it->second->type, r.data);
        EXPECT_NE(text.find("fix_param {"), std::string::npos) << text;
        EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
    }
    // Counts matched envelopes, so each operation must have left at least one record.
    EXPECT_EQ(seen, ops.size());
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(record.c_str());
    rmdir(dir);
}

}  // namespace
