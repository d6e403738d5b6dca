// The extended interface's micro-service operations end to end: only the
// public header and libzor_trader_api.so, over the library's own TLS link to
// the stand-in gateway on 127.0.0.1 (tools/standin/trading_backend.py with
// its micro-service responder), which decodes every call it receives and
// answers the scripted ones.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ExtTraderApi.h"
#include "rapidjson/document.h"
#include "support/standin_process.h"

namespace {

using ZOR::ErrorInfo;
using ZOR::ExtTraderApi;

bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last check after the deadline, so a condition that turns true during the final sleep still
  // counts as met.
  return pred();
}

// The stand-in gateway with the back end's login and the micro-service responder.
class Gateway {
 public:
  Gateway() {
    if (!proc_.Spawn({ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/trading_backend.py", "--py-dir",
                      ZOR_PY_PROTO_DIR, "--control"}))
      return;
    port_ = atoi(proc_.ReadLine().c_str());
    // From here on every stdout line is appended to lines_ on the reader thread, under mu_.
    // Command, Has and Request only scan this log and never remove lines, so an event stays
    // visible however early it came.
    proc_.StartReader([this](std::string line) {
      std::lock_guard<std::mutex> lock(mu_);
      lines_.push_back(std::move(line));
    });
  }
  ~Gateway() { proc_.Stop("{\"cmd\":\"quit\"}\n"); }
  int port() const { return port_; }

  // Sends one control command and waits for its ack. json must be a single JSON object ending in
  // "}", because the closing brace is cut off to splice in the id. For example, {"cmd":"quit"}
  // with id 3 goes out as {"cmd":"quit","id":3}. Returns false if the write fails, no ack arrives
  // within 10 s, or the ack carries no true "ok".
  bool Command(std::string json) {
    for (char& c : json)
      if (c == '\n') c = ' ';  // the control channel takes one object per line
    // Each command gets its own id, so an ack can only be matched to the command that asked for
    // it, never to an earlier one.
    const int id = next_id_++;
    // The newline replacement above is needed because the test's raw-string scripts span several
    // source lines, and a line break inside them would split the object on the control channel.
    if (!proc_.Write(json.substr(0, json.size() - 1) + ",\"id\":" + std::to_string(id) + "}\n")) return false;
    bool ok = false;
    // Reparses the whole log on every poll. Lines that are not JSON objects, or that lack "ev" or
    // "id", are skipped, so unrelated output cannot end the wait.
    bool acked = WaitUntil([&] {
      std::lock_guard<std::mutex> lock(mu_);
      for (const std::string& l : lines_) {
        rapidjson::Document d;
        d.Parse(l.c_str());
        if (!d.HasParseError() && d.IsObject() && d.HasMember("ev") && std::string(d["ev"].GetString()) == "ack" &&
            d.HasMember("id") && d["id"].GetInt() == id) {
          ok = d.HasMember("ok") && d["ok"].GetBool();
          return true;
        }
      }
      return false;
    });
    // A command that was acked with ok false still returns false, so a rejected script fails the
    // caller's ASSERT_TRUE.
    return acked && ok;
  }

  // Whether an event line "ev" of this kind and message type arrived.
  bool Has(const std::string& ev, int msgtype) {
    // Matches on any line in the log, however old. A test should use a message type that no
    // earlier step could have produced for the same event kind.
    std::lock_guard<std::mutex> lock(mu_);
    for (const std::string& l : lines_) {
      rapidjson::Document d;
      d.Parse(l.c_str());
      if (!d.HasParseError() && d.IsObject() && d.HasMember("ev") && ev == d["ev"].GetString() &&
          d.HasMember("msgtype") && d["msgtype"].GetInt() == msgtype)
        return true;
    }
    return false;
  }

  // The last "ms_request" event of message type msgtype.
  bool Request(int msgtype, rapidjson::Document* doc) {
    std::lock_guard<std::mutex> lock(mu_);
    // Walks the log from newest to oldest, so the most recent request of that type wins when
    // several were sent. On false, doc holds whatever line was parsed last.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
      // Parses into the caller's document, so on true the caller reads the matching event directly
      // from doc.
      doc->Parse(it->c_str());
      if (!doc->HasParseError() && doc->IsObject() && doc->HasMember("ev") &&
          std::string((*doc)["ev"].GetString()) == "ms_request" && (*doc)["msgtype"].GetInt() == msgtype)
        return true;
    }
    return false;
  }

 private:
  int port_ = 0;
  int next_id_ = 1;
  std::mutex mu_;
  std::vector<std::string> lines_;
  standin::Process proc_;  // last: its reader ends before the members above go
};

// One recorded callback: its name, error code and message, request id, last flag, position text,
// and a text rendering of the chosen record fields.
struct Call {
  std::string name;
  int code;
  std::string msg;
  int id;
  bool last;
  // Holds "(null)" when the library passed a null position, so a null can be told apart from an
  // empty string.
  std::string pos;
  std::string text;  // the converted values the test looks at
};

// Records the extended interface's callbacks. They arrive on the library's threads, so every
// access to calls_ and login_code_ goes through mu_.
class Spi : public ZOR::ExtTraderSpi {
 public:
  // Returns copies of the calls with this callback name, in arrival order, so the test can index
  // them without holding the lock.
  std::vector<Call> Named(const std::string& name) {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<Call> out;
    for (const Call& c : calls_)
      if (c.name == name) out.push_back(c);
    return out;
  }
  // login_code_ starts at -1, so this stays false until OnLogin stores an error code of 0 or more.
  bool logged_in() {
    std::lock_guard<std::mutex> lock(mu_);
    return login_code_ >= 0;
  }
  int login_code() {
    std::lock_guard<std::mutex> lock(mu_);
    return login_code_;
  }

  // Only the error code is kept; SetUp later asserts that it is 0.
  void OnLogin(ZOR::LoginRsp*, ErrorInfo* e) override {
    std::lock_guard<std::mutex> lock(mu_);
    login_code_ = e->errcode;
  }
  // Renders rate, otherStatus, entrustDate and entrustTime as one line. In the scripted test this
  // text is compared with "35556 1 20220916 93005".
  void OnQueryQytSubscribeOrderListRsp(ZOR::QytSubscribeOrderRecord* r, ErrorInfo* e, int id, bool last,
                                       const char* pos) override {
    Add(__func__, e, id, last, pos,
        Text("%lld %d %d %d", static_cast<long long>(r->rate), r->otherStatus, r->entrustDate, r->entrustTime));
  }
  void OnQytExtensionOrderRsp(ZOR::QytExtensionOrderRsp* r, ErrorInfo* e, int id) override {
    Add(__func__, e, id, true, "", r->entrustNo);
  }
  void OnQCQueryVoucherRsp(ZOR::QueryVoucherRspDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override {
    Add(__func__, e, id, last, pos, Text("%s %lld", r->symbol, static_cast<long long>(r->floorrate)));
  }
  void OnQueryHKYesterdaySettleSpotRateRsp(ZOR::HKYesterdaySettleSpotRateRecord* r, ErrorInfo* e, int id, bool last,
                                           const char* pos) override {
    Add(__func__, e, id, last, pos, Text("%s %lld", r->market, static_cast<long long>(r->lastbuyrate)));
  }
  void OnSetIPOLotteryDeductSeqRsp(ZOR::SetIPOLotteryDeductSeqRsp* r, ErrorInfo* e, int id) override {
    Add(__func__, e, id, true, "", Text("%s %lld", r->msg, static_cast<long long>(r->msgcode)));
  }
  void OnQueryCustRiskAssessmentInfoRsp(ZOR::CustRiskAssessmentInfoRecord* r, ErrorInfo* e, int id,
                                        bool last) override {
    Add(__func__, e, id, last, "",
        Text("%d %lld %s", r->gt_first_flag ? 1 : 0, static_cast<long long>(r->curr_time), r->account_id));
  }

 private:
  // printf-style formatting into a 1024-byte buffer. snprintf truncates longer output and always
  // terminates it, so the returned string is at most 1023 characters.
  template <typename... A>
  static std::string Text(const char* fmt, A... a) {
    char buf[1024];
    snprintf(buf, sizeof(buf), fmt, a...);
    return buf;
  }
  void Add(const char* name, ErrorInfo* e, int id, bool last, const char* pos, const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    // Stores __func__ as the name, so Named is called with the exact callback method name.
    calls_.push_back({name, e->errcode, e->errmsg, id, last, pos == nullptr ? "(null)" : pos, text});
  }
  std::mutex mu_;
  std::vector<Call> calls_;
  int login_code_ = -1;
};

std::string Hex(const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    // The cast to unsigned char in the loop keeps c >> 4 within 0..15 for bytes of 0x80 and up.
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// A field of the decoded request, by dotted path, as text: strings as they
// are, numbers in decimal, lists joined by ",", absent as "".
std::string Field(const rapidjson::Value& obj, const std::string& path) {
  // Walks the dotted path one key at a time. "businessInfo.pag" looks up "businessInfo", then
  // "pag" inside it.
  const rapidjson::Value* v = &obj;
  size_t start = 0;
  for (;;) {
    size_t dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // A missing key, or a step into something that is not an object, yields "". So an absent field
    // and an empty string look the same to the test.
    if (!v->IsObject() || !v->HasMember(key.c_str())) return "";
    v = &(*v)[key.c_str()];
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Renders strings as they are, integers that fit in int64 in decimal, and booleans as true or
  // false.
  auto scalar = [](const rapidjson::Value& x) -> std::string {
    if (x.IsString()) return x.GetString();
    if (x.IsInt64()) return std::to_string(x.GetInt64());
    if (x.IsBool()) return x.GetBool() ? "true" : "false";
    // Any other value, such as a double or a null, becomes "?", which no expected value in Rows
    // uses.
    return "?";
  };
  // A scalar at the end of the path is returned directly; an array is joined below.
  if (!v->IsArray()) return scalar(*v);
  std::string out;
  // Joins array elements with commas and no spaces. A list of "600000" and "000001" gives
  // "600000,000001", and an empty array gives "".
  for (const auto& x : v->GetArray()) out += (out.empty() ? "" : ",") + scalar(x);
  return out;
}

// Copies text into a fixed char array, truncating to N-1 characters and always terminating.
template <size_t N>
void Put(char (&dst)[N], const char* text) {
  snprintf(dst, N, "%s", text);
}

struct Row {
  const char* op;
  std::function<int(ExtTraderApi*, int)> call;
  int msgtype;
  const char* function_id;
  const char* tar_sys;
  const char* inner;
  std::vector<std::pair<const char*, const char*>> content;
};

// Builds the table fresh on each call. Both tests walk it in this order, and the second test picks
// rows out by op.
std::vector<Row> Rows() {
  return {
      {"QytSubscribeOrder",
       [](ExtTraderApi* api, int id) {
         ZOR::QytSubscribeOrderReq r{};
         Put(r.symbol, "SH.600000");
         r.clientType = '1';
         r.limitType = '2';
         r.enType = '4';
         r.amount = 1000;
         r.minAmount = 100;
         r.timeLimit = 14;
         r.minTimeLimit = 7;
         r.adminRate = 12345;
         r.rate = 500;
         r.validEndTimeStr = 20221231;
         // The test expects the library to turn these fields into the content shown below.
         // "SH.600000" goes out as stockCode "600000", enType '4' as "db", adminRate 12345 as
         // "1.23", rate 500 as "0.05", and 20221231 as "2022-12-31".
         return api->QytSubscribeOrder(&r, id);
       },
       911002, "QYT1001", "104", "",
       {{"stockCode", "600000"}, {"clientType", "1"}, {"limitType", "2"}, {"enType", "db"}, {"amount", "1000"},
        {"minAmount", "100"}, {"timeLimit", "14"}, {"minTimeLimit", "7"}, {"adminRate", "1.23"}, {"rate", "0.05"},
        {"validEndTimeStr", "2022-12-31"}}},
      {"QueryQytSubscribeOrderList",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryQytSubscribeOrderListReq r{};
         Put(r.pos_str, "1");
         r.begin_date = 20220901;
         r.end_date = 20220916;
         Put(r.keyWords, "kw");
         Put(r.entrustStatusList, "1,2");
         Put(r.entrustNo, "E1");
         // pos_str "1" is expected both as pageNo "1" with pageSize "100" in the content and as
         // inner text "1|100".
         return api->QueryQytSubscribeOrderList(&r, id);
       },
       911004, "QYT1002", "104", "1|100",
       {{"pageNo", "1"}, {"pageSize", "100"}, {"satrtEntrustTime", "2022-09-01"}, {"endEntrustTime", "2022-09-16"},
        {"keyWords", "kw"}, {"entrustStatusList", "1,2"}, {"entrustNo", "E1"}}},
      {"CancelQytSubscribeOrder",
       [](ExtTraderApi* api, int id) {
         ZOR::CancelQytSubscribeOrderReq r{};
         Put(r.entrustNos, "E1,E2");
         return api->CancelQytSubscribeOrder(&r, id);
       },
       911006, "QYT1003", "104", "", {{"entrustNos", "E1,E2"}}},
      {"QueryQytSubscribeTradeList",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryQytSubscribeTradeListReq r{};
         Put(r.pos_str, "4");
         r.begin_date = 20220901;
         r.end_date = 20220916;
         return api->QueryQytSubscribeTradeList(&r, id);
       },
       911010, "QYT2001", "104", "4|100",
       {{"pageNo", "4"}, {"satrtDealTime", "2022-09-01"}, {"endDealTime", "2022-09-16"}}},
      {"QytExtensionPreJudge",
       [](ExtTraderApi* api, int id) {
         ZOR::QytExtensionPreJudgeReq r{};
         Put(r.symbol, "SZ.000001");
         r.sys_date = 20220916;
         Put(r.sno, "S1");
         r.old_end_date = 20221016;
         return api->QytExtensionPreJudge(&r, id);
       },
       911012, "QYT3001", "104", "",
       {{"stockCode", "000001"}, {"sysdate", "20220916"}, {"sno", "S1"}, {"oldEnddate", "20221016"}}},
      {"QytExtensionOrder",
       [](ExtTraderApi* api, int id) {
         ZOR::QytExtensionOrderReq r{};
         r.cust_type = '0';
         Put(r.symbol, "SZ.000001");
         r.sys_date = 20220916;
         Put(r.sno, "S1");
         r.old_end_date = 20221016;
         r.admin_rate = 100;
         r.fee_rate = 200;
         r.directed_type = 2;
         r.wy_status = 1;
         r.qty = 500;
         r.new_end_date = 20230105;
         return api->QytExtensionOrder(&r, id);
       },
       911014, "QYT3002", "104", "",
       {{"clientType", "0"}, {"stockCode", "000001"}, {"sysdate", "20220916"}, {"oldEnddate", "20221016"},
        {"sno", "S1"}, {"adminRate", "0.01"}, {"rate", "0.02"}, {"isdx", "2"}, {"wystatus", "1"}, {"amount", "500"},
        {"newEnddateStr", "2023-01-05"}}},
      {"QueryQytExtensionOrderList",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryQytExtensionOrderListReq r{};
         Put(r.pos_str, "3");
         r.begin_date = 20220901;
         r.end_date = 20220916;
         Put(r.entrustStatusList, "1,2");
         return api->QueryQytExtensionOrderList(&r, id);
       },
       911016, "QYT3003", "104", "3",
       {{"pageNo", "3"}, {"pageSize", "100"}, {"satrtEntrustTime", "2022-09-01"}, {"endEntrustTime", "2022-09-16"},
        {"entrustStatusList", "1,2"}}},
      {"CancelQytExtensionOrder",
       [](ExtTraderApi* api, int id) {
         ZOR::CancelQytExtensionOrderReq r{};
         Put(r.order_id, "X1");
         return api->CancelQytExtensionOrder(&r, id);
       },
       911018, "QYT3004", "104", "", {{"entrustNos", "X1"}}},
      {"QytForecastOrder",
       [](ExtTraderApi* api, int id) {
         ZOR::QytForecastOrderReq r{};
         Put(r.symbol, "SH.600000");
         r.clientType = '1';
         r.limitType = '1';
         r.amount = 10;
         r.minAmount = 5;
         r.timeLimit = 3;
         r.minTimeLimit = 1;
         r.adminRate = 10000;
         r.rate = 20000;
         r.validEndTimeStr = 20221130;
         return api->QytForecastOrder(&r, id);
       },
       911020, "QYT1006", "104", "",
       {{"stockCode", "600000"}, {"clientType", "1"}, {"limitType", "1"}, {"amount", "10"}, {"minAmount", "5"},
        {"timeLimit", "3"}, {"minTimeLimit", "1"}, {"adminRate", "1.00"}, {"rate", "2.00"},
        {"validEndTimeStr", "2022-11-30"}}},
      {"QytDirectOrder",
       [](ExtTraderApi* api, int id) {
         ZOR::QytDirectOrderReq r{};
         Put(r.symbol, "SH.600000");
         r.clientType = '1';
         r.limitType = '1';
         r.amount = 10;
         r.timeLimit = 3;
         r.rate = 30000;
         r.validEndTimeStr = 20221130;
         Put(r.qdId, "Q1");
         Put(r.dxzrtid, "D1");
         return api->QytDirectOrder(&r, id);
       },
       911022, "QYT1007", "104", "",
       {{"stockCode", "600000"}, {"amount", "10"}, {"timeLimit", "3"}, {"rate", "3.00"},
        {"validEndTimeStr", "2022-11-30"}, {"qdId", "Q1"}, {"dxzrtid", "D1"}}},
      {"QCQueryVoucher",
       [](ExtTraderApi* api, int id) {
         ZOR::QCQueryVoucherReq r{};
         r.qc_type = 2;
         // The '|'-separated codes are expected to arrive as a JSON list, which Field joins into
         // "600000,000001".
         Put(r.stkcodes, "600000|000001");
         return api->QCQueryVoucher(&r, id);
       },
       912002, "QC0020", "104", "1|100",
       {{"functionid", "650020"}, {"businessInfo.pag", "1"}, {"businessInfo.rownum", "100"},
        {"businessInfo.qc_id", "-1"}, {"businessInfo.vc_type", "-1"}, {"businessInfo.locktype", "0"},
        {"businessInfo.stkcodes", "600000,000001"}}},
      {"QCQueryVoucherSummary",
       [](ExtTraderApi* api, int id) {
         ZOR::QCQueryVoucherSummaryReq r{};
         r.qc_type = 3;
         Put(r.pos_str, "2");
         // The market "SH" is expected to arrive as businessInfo.market "1", and qc_type 3 as
         // vctype "3".
         Put(r.market, "SH");
         Put(r.stkcode, "600000");
         return api->QCQueryVoucherSummary(&r, id);
       },
       912004, "QC0021", "104", "2|100",
       {{"functionid", "650021"}, {"businessInfo.pag", "2"}, {"businessInfo.vctype", "3"},
        {"businessInfo.locktype", "-1"}, {"businessInfo.market", "1"}, {"businessInfo.stkcode", "600000"}}},
      {"QCQueryAppointmentContract",
       [](ExtTraderApi* api, int id) {
         ZOR::QCQueryAppointmentContractReq r{};
         r.query_num = 20;
         r.hy_status = '1';
         Put(r.stkcode, "600000");
         Put(r.lastindex, "L9");
         return api->QCQueryAppointmentContract(&r, id);
       },
       912006, "KHD0001", "104", "20",
       {{"functionid", ""}, {"businessInfo.rownum", "20"}, {"businessInfo.lastindex", "L9"},
        {"businessInfo.stkcode", "600000"}, {"businessInfo.hystatus", "1"}}},
      {"QueryHKYesterdaySettleSpotRate",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryHKYesterdaySettleSpotRateReq r{};
         Put(r.pos_str, "5");
         r.query_num = 50;
         // The two market names are expected as market "5,6", and bcurcode 2 as "HKD".
         Put(r.jzqsMultiMarketList, "SHHK,SZHK");
         r.bcurcode = 2;
         return api->QueryHKYesterdaySettleSpotRate(&r, id);
       },
       910056, "400000201201", "129", "",
       {{"queryindex", "5"}, {"querynum", "50"}, {"market", "5,6"}, {"bcurcode", "HKD"}}},
      {"QueryHGTNoticeInforn",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryHGTNoticeInfornReq r{};
         Put(r.market, "SHHK");
         Put(r.zqdm, "00700");
         Put(r.gxdm, "G1");
         // The numeric ywlx 62 and tzlb 1 are expected as "H62" and "H01" in the content.
         r.ywlx = 62;
         r.tzlb = 1;
         r.append_date = 20220916;
         r.query_num = 10;
         Put(r.ciftype, "0");
         return api->QueryHGTNoticeInforn(&r, id);
       },
       910070, "400000201431", "129", "",
       {{"market", "5"}, {"zqdm", "00700"}, {"gxdm", "G1"}, {"ywlx", "H62"}, {"tzlb", "H01"}, {"sbdate", "20220916"},
        {"querynum", "10"}, {"ciftype", "0"}, {"qrydirect", "0"}}},
      {"QueryHKCompanyHisBehavior",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryHKCompanyHisBehaviorReq r{};
         r.query_num = 10;
         Put(r.jzqsMultiMarketList, "SZHK");
         Put(r.stkcode, "00700");
         r.ywdate = 20220916;
         r.sbbh = 77;
         r.ywlx = 80;
         r.sblx = 1;
         return api->QueryHKCompanyHisBehavior(&r, id);
       },
       910058, "400000201415", "129", "",
       {{"querynum", "10"}, {"market", "6"}, {"stkcode", "00700"}, {"ywdate", "20220916"}, {"sbbh", "77"},
        {"ywlx", "SGBG"}, {"sblx", "HCX"}, {"brhid", "0101"}}},
      {"QueryHKRegisDateRightsQty",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryHKRegisDateRightsQtyReq r{};
         r.query_num = 10;
         Put(r.jzqsMultiMarketList, "SHHK");
         Put(r.stkcode, "00005");
         r.ywlx = 65;
         return api->QueryHKRegisDateRightsQty(&r, id);
       },
       910060, "400000201416", "129", "", {{"market", "5"}, {"stkcode", "00005"}, {"ywlx", "H65"}}},
      {"QueryFundConfirmInfo",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryFundConfirmInfoReq r{};
         r.query_num = 10;
         r.begin_date = 20220901;
         r.end_date = 20220916;
         r.tacode = 98;
         Put(r.taacct, "T1");
         Put(r.ofcode, "000001");
         r.shareclass = 3;
         r.qry_direct = '1';
         r.tsbztype = '0';
         return api->QueryFundConfirmInfo(&r, id);
       },
       910054, "400000201720", "129", "",
       {{"cifatype", "00"}, {"querynum", "10"}, {"begindate", "20220901"}, {"enddate", "20220916"}, {"tacode", "98"},
        {"taacct", "T1"}, {"ofcode", "000001"}, {"shareclass", "1"}, {"qrydirect", "1"}, {"tsbztype", "0"}}},
      {"QueryIPOLotteryDeductSeq",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryIPOLotteryDeductSeqReq r{};
         Put(r.pos_str, "7");
         r.query_num = 20;
         return api->QueryIPOLotteryDeductSeq(&r, id);
       },
       910066, "400000201407", "129", "", {{"queryindex", "7"}, {"querynum", "20"}}},
      {"SetIPOLotteryDeductSeq",
       [](ExtTraderApi* api, int id) {
         ZOR::SetIPOLotteryDeductSeqReq r{};
         r.busi_date = 20220916;
         Put(r.sno, "77");
         r.serial_no = 2;
         return api->SetIPOLotteryDeductSeq(&r, id);
       },
       910068, "400000201408", "129", "", {{"sysdate", "20220916"}, {"sno", "77"}, {"serialno", "2"}}},
      {"QueryTotalAssetDetail",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryTotalAssetDetailReq r{};
         // The expected CUACCT_CODE is the same text that the 911 rows expect in
         // qyt.busin_account.
         Put(r.account_id, "8001");
         r.account_type = 3;
         return api->QueryTotalAssetDetail(&r, id);
       },
       910078, "W12006004", "10", "",
       {{"FUNC_ID", "W12006004"}, {"ASSET_PROP", "B"}, {"CUACCT_CODE", "0300120000008001"}}},
      {"QueryCustRiskAssessmentInfo",
       [](ExtTraderApi* api, int id) {
         ZOR::QueryCustRiskAssessmentInfoReq r{};
         r.paper_type = '1';
         return api->QueryCustRiskAssessmentInfo(&r, id);
       },
       910086, "300060115034", "27", "", {{"paper_type", "1"}}},
  };
}

class MsExtEndToEnd : public ::testing::Test {
 protected:
  // Creates the API, registers spi_ and logs in with a fixed account. The later checks on account
  // 8001 rely on account_id set here.
  void SetUp() override {
    ASSERT_GT(gw_.port(), 0);
    api_ = ExtTraderApi::CreateExtTraderApi();
    ASSERT_NE(api_, nullptr);
    api_->RegisterSpi(&spi_);
    ZOR::AccountInfo a{};
    Put(a.account_id, "8001");
    a.account_type = 1;
    Put(a.account_pwd, "pw123456");
    Put(a.cust_orgid, "12");
    Put(a.cust_branchid, "0101");
    Put(a.cl_system_id, "SYS1");
    // Login returning 0 only means the request was accepted. The login result arrives later
    // through OnLogin.
    ASSERT_EQ(api_->Login("127.0.0.1", gw_.port(), &a, "MAC:00E04C680001^PC1"), 0)
        << api_->GetLastErrorInfo()->errmsg;
    // Allows up to 20 s, twice the default wait, for OnLogin to arrive over the TLS link.
    ASSERT_TRUE(WaitUntil([&] { return spi_.logged_in(); }, 20000));
    ASSERT_EQ(spi_.login_code(), 0);
  }
  // Runs before the members are destroyed, so the API is released while spi_, which it still
  // points to, is alive.
  void TearDown() override {
    if (api_ != nullptr) api_->Release();
  }

  Gateway gw_;
  Spi spi_;
  ExtTraderApi* api_ = nullptr;
};

TEST_F(MsExtEndToEnd, EveryOperationReachesItsServiceAsTheStandInDecodesIt) {
  // Ids start at 101 and rise by one per row, so each request can be told apart by seqno.
  int id = 100;
  for (const Row& row : Rows()) {
    ++id;
    // The error message comes from GetLastErrorInfo and is printed only when the call fails.
    ASSERT_EQ(row.call(api_, id), 0) << row.op << ": " << api_->GetLastErrorInfo()->errmsg;
    rapidjson::Document d;
    // Waits for the newest request of this message type whose seqno equals this call's id, so a
    // stale event cannot satisfy the checks.
    ASSERT_TRUE(WaitUntil([&] { return gw_.Request(row.msgtype, &d) && d["seqno"].GetInt() == id; })) << row.op;
    EXPECT_EQ(Field(d, "function_id"), row.function_id) << row.op;
    EXPECT_EQ(Field(d, "tar_sys"), row.tar_sys) << row.op;
    // msg_id must equal msg_guid, and the guid must be exactly 32 characters long.
    EXPECT_EQ(Field(d, "msg_id"), Field(d, "msg_guid")) << row.op;
    EXPECT_EQ(Field(d, "msg_guid").size(), 32u) << row.op;
    EXPECT_EQ(Field(d, "inner_param"), Hex(row.inner)) << row.op;
    // Rows with msgtype from 910054 to 910086 must carry a non-empty "fix" object holding the
    // login account; every other row must carry an empty one.
    const bool fix_expected = row.msgtype >= 910054 && row.msgtype <= 910086;
    EXPECT_EQ(d["fix"].ObjectEmpty(), !fix_expected) << row.op;
    if (fix_expected) {
      EXPECT_EQ(Field(d, "fix.account_id"), "8001") << row.op;
    }
    // Integer division picks out the 911xxx rows. 911014 / 1000 is 911, so that row is checked,
    // while 912002 / 1000 is 912, so that row must have no "qyt" member.
    const bool qyt_expected = row.msgtype / 1000 == 911;
    ASSERT_EQ(d.HasMember("qyt"), qyt_expected) << row.op;
    if (qyt_expected) {
      EXPECT_EQ(Field(d, "qyt.channel"), "S") << row.op;
      EXPECT_EQ(Field(d, "qyt.busin_account"), "0300120000008001") << row.op;
      // xy_busin_account is optional in the content. When it is present, it must repeat
      // qyt.busin_account.
      if (d["content"].HasMember("xy_busin_account")) {
        EXPECT_EQ(Field(d, "content.xy_busin_account"), Field(d, "qyt.busin_account")) << row.op;
      }
    }
    // Every expected content field is compared through Field, so nested keys such as
    // "businessInfo.pag" and joined lists work the same way as flat ones.
    for (const auto& [key, want] : row.content)
      EXPECT_EQ(Field(d["content"], key), want) << row.op << " content." << key;
  }
}

TEST_F(MsExtEndToEnd, ScriptedAnswersComeBackConverted) {
  // Scripts the answer for each message type before any request is sent, so the responder already
  // has it when the matching call arrives. The payloads are written on several lines, which
  // Command flattens.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":911004,"answers":[{"message":{"data":[
      {"rate":"3.55555","otherStatus":"0","entrustTime":"2022-09-16 09:30:05"}],"totalCount":250}}]})"));
  ASSERT_TRUE(gw_.Command(
      R"({"cmd":"ms_answer","msgtype":911014,"answers":[{"message":{"data":{"entrustNo":"X7"}}}]})"));
  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":912002,"answers":[{"message":{"code":1,"total":1,
      "data":[{"market":"1","stkcode":"600000","floorrate":"0.0325"}]}}]})"));
  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":910056,"answers":[{"list":[
      {"market":"5","lastbuyrate":"0.8765432","nextqueryindex":""}]}]})"));
  ASSERT_TRUE(gw_.Command(
      R"({"cmd":"ms_answer","msgtype":910068,"answers":[{"list":[{"msg":"ok","msgcode":7}]}]})"));
  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":910086,"answers":[{"list":[
      {"gt_first_flag":"0","curr_time":"93005"}]}]})"));
  // A script the responder cannot build is reported, and the link goes on.
  ASSERT_TRUE(gw_.Command(R"({"cmd":"ms_answer","msgtype":911006,"answers":[{"message":{"nofield":1}}]})"));
  ZOR::CancelQytSubscribeOrderReq cancel{};
  ASSERT_EQ(api_->CancelQytSubscribeOrder(&cancel, 60), 0);
  ASSERT_TRUE(WaitUntil([&] { return gw_.Has("ms_bad_script", 911006); }));

  // Ids 201 upward keep these calls apart from the first test's 101 range and from the cancel's
  // 60.
  int id = 200;
  for (const Row& row : Rows()) {
    if (std::string(row.op) == "QueryQytSubscribeOrderList" || std::string(row.op) == "QytExtensionOrder" ||
        std::string(row.op) == "QCQueryVoucher" || std::string(row.op) == "QueryHKYesterdaySettleSpotRate" ||
        std::string(row.op) == "SetIPOLotteryDeductSeq" || std::string(row.op) == "QueryCustRiskAssessmentInfo") {
      // Only the six operations that have scripted answers are sent; the rest of the table is
      // skipped.
      ASSERT_EQ(row.call(api_, ++id), 0) << row.op << ": " << api_->GetLastErrorInfo()->errmsg;
    }
  }
  // Waits for both risk-assessment callbacks first, then for the other five operations' callbacks.
  ASSERT_TRUE(WaitUntil([&] { return spi_.Named("OnQueryCustRiskAssessmentInfoRsp").size() == 2; }));
  // The voucher and spot-rate queries must each reach two callbacks, a data record and a closing
  // one, before their results are read.
  ASSERT_TRUE(WaitUntil([&] {
    return !spi_.Named("OnQueryQytSubscribeOrderListRsp").empty() && !spi_.Named("OnQytExtensionOrderRsp").empty() &&
           spi_.Named("OnQCQueryVoucherRsp").size() == 2 && spi_.Named("OnQueryHKYesterdaySettleSpotRateRsp").size() == 2 &&
           !spi_.Named("OnSetIPOLotteryDeductSeqRsp").empty();
  }));

  auto orders = spi_.Named("OnQueryQytSubscribeOrderListRsp");
  ASSERT_EQ(orders.size(), 1u);  // page 1 of 250: not finished
  EXPECT_EQ(orders[0].code, 0) << orders[0].msg;
  // The scripted time "2022-09-16 09:30:05" is expected split into date 20220916 and time 93005,
  // and the rate "3.55555" is expected back as 35556.
  EXPECT_EQ(orders[0].text, "35556 1 20220916 93005");
  EXPECT_TRUE(orders[0].last);
  EXPECT_EQ(orders[0].pos, "2");

  auto ext = spi_.Named("OnQytExtensionOrderRsp");
  EXPECT_EQ(ext[0].code, 0);
  EXPECT_EQ(ext[0].text, "X7");

  auto vouchers = spi_.Named("OnQCQueryVoucherRsp");
  EXPECT_EQ(vouchers[0].code, 0);
  // The record's market "1" and stkcode "600000" are expected back as the symbol "SH.600000", and
  // the floorrate "0.0325" as 32500.
  EXPECT_EQ(vouchers[0].text, "SH.600000 32500");
  EXPECT_FALSE(vouchers[0].last);
  EXPECT_EQ(vouchers[1].code, 14020);
  EXPECT_TRUE(vouchers[1].last);

  auto rates = spi_.Named("OnQueryHKYesterdaySettleSpotRateRsp");
  // The scripted market "5" is expected back as "SHHK", and the lastbuyrate "0.8765432" as
  // 87654320.
  EXPECT_EQ(rates[0].text, "SHHK 87654320");
  EXPECT_FALSE(rates[0].last);  // an empty last index finishes the query
  EXPECT_EQ(rates[1].code, 14020);
  EXPECT_TRUE(rates[1].last);

  auto set = spi_.Named("OnSetIPOLotteryDeductSeqRsp");
  EXPECT_EQ(set[0].code, 0);
  EXPECT_EQ(set[0].text, "ok 7");

  auto risks = spi_.Named("OnQueryCustRiskAssessmentInfoRsp");
  EXPECT_EQ(risks[0].code, 0);
  // "1" comes from the scripted gt_first_flag "0", 93005000 from the curr_time "93005", and 8001
  // is the account used at login, which the script does not contain.
  EXPECT_EQ(risks[0].text, "1 93005000 8001");
  EXPECT_FALSE(risks[0].last);
  EXPECT_EQ(risks[1].code, 14020);
  EXPECT_TRUE(risks[1].last);
}

}  // namespace
