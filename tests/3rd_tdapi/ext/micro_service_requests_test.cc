// The 22 micro-service operations of the extended interface over a fake
// link: what each sends, every check with its code and text, and the sound
// behaviour where the service's description would send something wrong.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "3rd_tdapi/ext/micro_service_requests.h"
#include "3rd_tdapi/session/error_info.h"
#include "biz_common.pb.h"
#include "micro_service_fixture.h"

namespace ZOR {
namespace ms_ext_test {
namespace {

// Copies text into a fixed char array. The array is zeroed first, so a shorter text ends in NULs.
// At most N bytes are copied, so a text of N or more characters leaves no terminator, which is how
// later tests build full-width fields.
template <size_t N>
void Put(char (&dst)[N], const char* text) {
  // An over-long text fills the array without a NUL.
  memset(dst, 0, N);
  memcpy(dst, text, std::min(strlen(text), N));
}

// ---------------------------------------------------------------- what each call carries

struct Sent {
  // Label printed with each failed expectation so the failing row can be found in the loop.
  const char* name;
  // Builds a request that should pass every check, calls the operation with the given request id
  // and returns its result code.
  std::function<int(TraderCommonImpl*, int)> call;  // a valid request
  // Expected msgtype of the envelope handed to the fake link.
  int msgtype;
  // Expected functionid and tarsys of the micro-service call decoded from that envelope.
  const char* function_id;
  const char* tar_sys;
  // Whether a non-empty fix_param block is expected; when true, its account id is parsed and
  // checked as well.
  bool fix;
  // Whether a non-empty qyt_common_param block is expected; when true, its business account,
  // channel and client name are parsed and checked.
  bool qyt;
  // Expected inner_param. For most paged lists it is the page and the page size joined by "|":
  // pos_str "3" gives "3|100", and an unset pos_str gives "1|100".
  const char* inner;
};

// One row per operation. Each request sets only what its checks need, and the rest stays
// value-initialized by {}.
std::vector<Sent> SentRows() {
  return {
      {"QytSubscribeOrder",
       [](TraderCommonImpl* s, int id) {
         QytSubscribeOrderReq r{};
         Put(r.symbol, "SH.600000");
         r.clientType = '1';
         r.limitType = '2';
         r.enType = 'a';
         r.amount = 1000;
         r.minAmount = 100;
         r.timeLimit = 14;
         r.minTimeLimit = 7;
         r.adminRate = 12345;
         r.rate = 0;
         r.validEndTimeStr = 20221231;
         return MsQytSubscribeOrder(s, &r, id);
       },
       911002, "QYT1001", "104", false, true, ""},
      {"QueryQytSubscribeOrderList",
       [](TraderCommonImpl* s, int id) {
         QueryQytSubscribeOrderListReq r{};
         Put(r.pos_str, "3");
         r.begin_date = 20220131;
         r.end_date = 20220501;
         // The doubled comma makes an empty middle item; the content test expects three entries
         // with an empty second one.
         Put(r.entrustStatusList, "1,,2");
         return MsQueryQytSubscribeOrderList(s, &r, id);
       },
       911004, "QYT1002", "104", false, true, "3|100"},
      {"CancelQytSubscribeOrder",
       [](TraderCommonImpl* s, int id) {
         CancelQytSubscribeOrderReq r{};
         // No field is set, yet the call is sent, so this operation accepts an empty text.
         return MsCancelQytSubscribeOrder(s, &r, id);  // an empty text goes as it is
       },
       911006, "QYT1003", "104", false, true, ""},
      {"QueryQytSubscribeTradeList",
       [](TraderCommonImpl* s, int id) {
         QueryQytSubscribeTradeListReq r{};
         r.begin_date = 20220901;
         r.end_date = 20220916;
         return MsQueryQytSubscribeTradeList(s, &r, id);
       },
       911010, "QYT2001", "104", false, true, "1|100"},
      {"QytExtensionPreJudge",
       [](TraderCommonImpl* s, int id) {
         QytExtensionPreJudgeReq r{};
         Put(r.symbol, "SZ.000001");
         Put(r.sno, "S1");
         r.sys_date = 20220916;
         r.old_end_date = 20221016;
         return MsQytExtensionPreJudge(s, &r, id);
       },
       911012, "QYT3001", "104", false, true, ""},
      {"QytExtensionOrder",
       [](TraderCommonImpl* s, int id) {
         QytExtensionOrderReq r{};
         r.cust_type = '0';
         Put(r.symbol, "SZ.000001");
         Put(r.sno, "S1");
         r.sys_date = 20220916;
         r.old_end_date = 20221016;
         r.new_end_date = 20230105;
         r.qty = 500;
         r.directed_type = 2;
         r.wy_status = 1;
         return MsQytExtensionOrder(s, &r, id);
       },
       911014, "QYT3002", "104", false, true, ""},
      {"QueryQytExtensionOrderList",
       [](TraderCommonImpl* s, int id) {
         QueryQytExtensionOrderListReq r{};
         // A non-numeric position is not parsed into a page for this list; it goes unchanged into
         // inner_param.
         Put(r.pos_str, "abc");  // sent as it is
         r.begin_date = 20220901;
         r.end_date = 20220916;
         Put(r.entrustStatusList, "1, 2");
         return MsQueryQytExtensionOrderList(s, &r, id);
       },
       911016, "QYT3003", "104", false, true, "abc"},
      {"CancelQytExtensionOrder",
       [](TraderCommonImpl* s, int id) {
         CancelQytExtensionOrderReq r{};
         // The whole text goes into one content field; the full-width test reads it back as
         // entrustnos.
         Put(r.order_id, "E1|E2");
         return MsCancelQytExtensionOrder(s, &r, id);
       },
       911018, "QYT3004", "104", false, true, ""},
      {"QytForecastOrder",
       [](TraderCommonImpl* s, int id) {
         QytForecastOrderReq r{};
         Put(r.symbol, "SH.600000");
         r.adminRate = 500;
         return MsQytForecastOrder(s, &r, id);
       },
       911020, "QYT1006", "104", false, true, ""},
      {"QytDirectOrder",
       [](TraderCommonImpl* s, int id) {
         QytDirectOrderReq r{};
         Put(r.symbol, "SH.600000");
         Put(r.qdId, "Q1");
         Put(r.dxzrtid, "D1");
         return MsQytDirectOrder(s, &r, id);
       },
       911022, "QYT1007", "104", false, true, ""},
      {"QCQueryVoucher",
       [](TraderCommonImpl* s, int id) {
         QCQueryVoucherReq r{};
         r.qc_type = 1;
         Put(r.stkcodes, "600000|000001");
         return MsQCQueryVoucher(s, &r, id);
       },
       912002, "QC0020", "104", false, false, "1|100"},
      {"QCQueryVoucherSummary",
       [](TraderCommonImpl* s, int id) {
         QCQueryVoucherSummaryReq r{};
         r.qc_type = 3;
         Put(r.pos_str, "0");
         Put(r.market, "sz");
         return MsQCQueryVoucherSummary(s, &r, id);
       },
       912004, "QC0021", "104", false, false, "1|100"},
      {"QCQueryAppointmentContract",
       [](TraderCommonImpl* s, int id) {
         QCQueryAppointmentContractReq r{};
         // 200 is the largest query_num this call lets through (201 is refused with 14027 below),
         // and the number itself becomes the inner_param.
         r.query_num = 200;
         r.hy_status = '2';
         return MsQCQueryAppointmentContract(s, &r, id);
       },
       912006, "KHD0001", "104", false, false, "200"},
      {"QueryHKYesterdaySettleSpotRate",
       [](TraderCommonImpl* s, int id) {
         QueryHKYesterdaySettleSpotRateReq r{};
         // 500 is the largest count this query lets through, judging by the 501 refusal further
         // down.
         r.query_num = 500;
         Put(r.jzqsMultiMarketList, "SHHK,SZHK");
         r.bcurcode = 2;
         return MsQueryHKYesterdaySettleSpotRate(s, &r, id);
       },
       910056, "400000201201", "129", true, false, ""},
      {"QueryHGTNoticeInforn",
       [](TraderCommonImpl* s, int id) {
         QueryHGTNoticeInfornReq r{};  // query_num 0 and append_date 0 pass
         return MsQueryHGTNoticeInforn(s, &r, id);
       },
       910070, "400000201431", "129", true, false, ""},
      {"QueryHKCompanyHisBehavior",
       [](TraderCommonImpl* s, int id) {
         QueryHKCompanyHisBehaviorReq r{};
         r.query_num = 1;
         Put(r.jzqsMultiMarketList, "SHHK");
         return MsQueryHKCompanyHisBehavior(s, &r, id);
       },
       910058, "400000201415", "129", true, false, ""},
      {"QueryHKRegisDateRightsQty",
       [](TraderCommonImpl* s, int id) {
         QueryHKRegisDateRightsQtyReq r{};
         r.query_num = 1;
         Put(r.jzqsMultiMarketList, "SHHK");
         return MsQueryHKRegisDateRightsQty(s, &r, id);
       },
       910060, "400000201416", "129", true, false, ""},
      {"QueryFundConfirmInfo",
       [](TraderCommonImpl* s, int id) {
         QueryFundConfirmInfoReq r{};
         r.query_num = 10;
         r.begin_date = 20220901;
         r.end_date = 20220916;
         return MsQueryFundConfirmInfo(s, &r, id);
       },
       910054, "400000201720", "129", true, false, ""},
      {"QueryIPOLotteryDeductSeq",
       [](TraderCommonImpl* s, int id) {
         QueryIPOLotteryDeductSeqReq r{};
         r.query_num = 10;
         return MsQueryIPOLotteryDeductSeq(s, &r, id);
       },
       910066, "400000201407", "129", true, false, ""},
      {"SetIPOLotteryDeductSeq",
       [](TraderCommonImpl* s, int id) {
         SetIPOLotteryDeductSeqReq r{};
         r.busi_date = 20220916;
         Put(r.sno, "77");
         // A serial_no of 0 passes, while -1 is refused in the refusal table.
         r.serial_no = 0;
         return MsSetIPOLotteryDeductSeq(s, &r, id);
       },
       910068, "400000201408", "129", true, false, ""},
      {"QueryTotalAssetDetail",
       [](TraderCommonImpl* s, int id) {
         QueryTotalAssetDetailReq r{};
         Put(r.account_id, "12345678");
         r.account_type = 3;
         return MsQueryTotalAssetDetail(s, &r, id);
       },
       910078, "W12006004", "10", true, false, ""},
      {"QueryCustRiskAssessmentInfo",
       [](TraderCommonImpl* s, int id) {
         QueryCustRiskAssessmentInfoReq r{};
         r.paper_type = 'z';
         return MsQueryCustRiskAssessmentInfo(s, &r, id);
       },
       910086, "300060115034", "27", true, false, ""},
  };
}

// Each row gets its own session, so the link's record starts empty. Request id 41 must come back
// as the envelope seqno, and the call's msgid must equal the envelope msg_guid, which ties the two
// layers together.
TEST(MsExtRequests, EachCallGoesToItsServiceWithItsBlocks) {
  for (const Sent& row : SentRows()) {
    MsSession s;
    // The last error text is printed on failure, so a row that is refused shows its reason.
    ASSERT_EQ(row.call(s.get(), 41), 0) << row.name << ": " << GetLastErrorInfo()->errmsg;
    // A successful call leaves error code 0 in the last-error record.
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0) << row.name;
    ASSERT_EQ(s.SentCount(), 1u) << row.name;
    // Sent()[0] is the raw envelope; SentCall(0) below is the micro-service call decoded from it.
    zor::Htpp env = s.link->Sent()[0];
    EXPECT_EQ(env.msgtype(), row.msgtype) << row.name;
    EXPECT_EQ(env.seqno(), 41) << row.name;
    microservice::MicroServiceCommReq call = s.SentCall(0);
    EXPECT_EQ(call.functionid(), row.function_id) << row.name;
    EXPECT_EQ(call.tarsys(), row.tar_sys) << row.name;
    EXPECT_EQ(call.msgid(), env.msg_guid()) << row.name;
    EXPECT_EQ(call.reqip(), "192.0.2.7") << row.name;
    EXPECT_EQ(call.inner_param(), row.inner) << row.name;
    // Both blocks are compared by emptiness first and parsed only when the row expects them.
    EXPECT_EQ(!call.fix_param().empty(), row.fix) << row.name;
    EXPECT_EQ(!call.qyt_common_param().empty(), row.qyt) << row.name;
    if (row.fix) {
      biz_common::FixParam fix;
      ASSERT_TRUE(fix.ParseFromString(call.fix_param())) << row.name;
      // The account id comes from the session the fixture builds, not from any request.
      EXPECT_EQ(fix.account_id(), "10001234") << row.name;
    }
    if (row.qyt) {
      microservice::QytAdminCommonReqParam q;
      ASSERT_TRUE(q.ParseFromString(call.qyt_common_param())) << row.name;
      // None of these three values is set by a request; they come from the session.
      EXPECT_EQ(q.busin_account(), "0300010010001234") << row.name;
      EXPECT_EQ(q.channel(), "S") << row.name;
      EXPECT_EQ(q.clientname(), "\xe5\xbc\xa0\xe4\xb8\x89") << row.name;  // the CP936 name in UTF-8
    }
  }
}

// ---------------------------------------------------------------- content of the calls

template <typename Content>
Content SentContent(MsSession& s) {
  Content c;
  // Reads the most recently sent call. A parse failure is recorded as a failed expectation and a
  // default message is returned, so later field checks fail rather than crash.
  EXPECT_TRUE(c.ParseFromString(s.SentCall(s.SentCount() - 1).requestcontent()));
  return c;
}

// Checks number and date formatting inside the content of three order kinds, plus the holder
// account chosen by the symbol's market.
TEST(MsExtRequests, QytOrdersCarryRatesDatesAndTheSecuidOfTheMarket) {
  MsSession s;
  QytSubscribeOrderReq r{};
  Put(r.symbol, "SH.600000");
  r.clientType = '1';
  // A NUL code is still sent, as one character, rather than dropped.
  r.limitType = '\0';
  r.enType = 'a';
  r.amount = 1000;
  r.adminRate = 12345;
  r.rate = 1000000000000000;  // 1e15 in 1/10000: the whole text goes, no cut at 11 characters
  r.validEndTimeStr = 20221231;
  ASSERT_EQ(MsQytSubscribeOrder(s.get(), &r, 5), 0);
  // ProtocDecode renders the content as protobuf text, so the fields are matched by their printed
  // names.
  std::string decoded = ProtocDecode("microservice.QytSubscribeOrderRequest", s.SentCall(0).requestcontent());
  EXPECT_NE(decoded.find("xy_busin_account: \"0300010010001234\""), std::string::npos) << decoded;
  // The stock account belongs to the fixture's holder for the SH market; the SZ extension order
  // below gets a different one.
  EXPECT_NE(decoded.find("stockAccount: \"A000001\""), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("stockCode: \"600000\""), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("enType: \"dzq\""), std::string::npos) << decoded;
  // adminRate is in units of 1/10000 and printed with two decimals: 12345 / 10000 = 1.2345, sent
  // as "1.23".
  EXPECT_NE(decoded.find("adminRate: \"1.23\""), std::string::npos) << decoded;
  // 1e15 / 10000 = 1e11, printed in full with two decimals.
  EXPECT_NE(decoded.find("rate: \"100000000000.00\""), std::string::npos) << decoded;
  // The integer yyyymmdd date goes out as dashed text for this field.
  EXPECT_NE(decoded.find("validEndTimeStr: \"2022-12-31\""), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("limitType: \"\\000\""), std::string::npos) << decoded;  // a NUL code is one character

  QytExtensionOrderReq e{};
  e.cust_type = '1';
  Put(e.symbol, "SZ.000001");
  Put(e.sno, "S9");
  e.sys_date = 20220916;
  e.old_end_date = 20221016;
  e.new_end_date = 20230105;
  e.qty = 3;
  e.directed_type = 1;
  ASSERT_EQ(MsQytExtensionOrder(s.get(), &e, 6), 0);
  auto ext = SentContent<microservice::QytExtensionOrderRequest>(s);
  EXPECT_EQ(ext.stockaccount(), "0000002");
  EXPECT_EQ(ext.clienttype(), "1");
  // sysdate keeps the compact yyyymmdd form, while newenddatestr is dashed, so each field has its
  // own format.
  EXPECT_EQ(ext.sysdate(), "20220916");
  EXPECT_EQ(ext.newenddatestr(), "2023-01-05");
  // Rates left at 0 are still sent as "0.00", not omitted.
  EXPECT_EQ(ext.adminrate(), "0.00");
  EXPECT_EQ(ext.rate(), "0.00");
  // isdx follows directed_type 1, and wystatus follows the unset wy_status 0; each is sent as
  // digit text.
  EXPECT_EQ(ext.isdx(), "1");
  EXPECT_EQ(ext.wystatus(), "0");

  QytDirectOrderReq d{};
  Put(d.symbol, "SH.600000");
  d.rate = 1000000000000000;
  ASSERT_EQ(MsQytDirectOrder(s.get(), &d, 7), 0);
  // The full-width rate formatting holds for the direct and forecast orders too.
  EXPECT_EQ(SentContent<microservice::QytDirectOrderRequest>(s).rate(), "100000000000.00");
  QytForecastOrderReq f{};
  Put(f.symbol, "SH.600000");
  f.adminRate = 1000000000000000;
  ASSERT_EQ(MsQytForecastOrder(s.get(), &f, 8), 0);
  EXPECT_EQ(SentContent<microservice::QytForecastOrderRequest>(s).adminrate(), "100000000000.00");
}

// Checks how the paged lists turn pos_str into a page number, how dates are formatted and how
// status texts are split.
TEST(MsExtRequests, QytListsPageAndSplitTheirStatuses) {
  MsSession s;
  QueryQytSubscribeOrderListReq r{};
  // From the last day of January to the first of May is 28 + 31 + 30 + 1 = 90 days, the largest
  // span accepted; one day more is refused in the refusal table.
  r.begin_date = 20220131;
  r.end_date = 20220501;  // exactly 90 days
  Put(r.entrustStatusList, "1,,2");
  Put(r.keyWords, "\xd6\xd0\xce\xc4");  // CP936 text: goes out as UTF-8, readable for the service
  // An empty, a zero and a "1" position all yield page 1.
  for (const char* pos : {"", "0", "1"}) {
    Put(r.pos_str, pos);
    ASSERT_EQ(MsQueryQytSubscribeOrderList(s.get(), &r, 9), 0) << pos;
    auto c = SentContent<microservice::QueryQytSubscribeOrderListRequest>(s);
    EXPECT_EQ(c.pageno(), 1) << pos;
    EXPECT_EQ(c.pagesize(), 100);
    // satrtentrusttime is spelled as the message field is named.
    EXPECT_EQ(c.satrtentrusttime(), "2022-01-31");
    EXPECT_EQ(c.endentrusttime(), "2022-05-01");
    EXPECT_EQ(c.keywords(), "\xe4\xb8\xad\xe6\x96\x87");
    ASSERT_EQ(c.entruststatuslist_size(), 3);
    EXPECT_EQ(c.entruststatuslist(1), "");
    // Every status goes to entrustStatusList, and otherStatusList stays empty.
    EXPECT_EQ(c.otherstatuslist_size(), 0);
  }
  // The largest page that fits the service's page number goes out.
  Put(r.pos_str, "2147483647");
  // 2147483647 is the int32 maximum; one more is refused as beyond int32 in the refusal table.
  ASSERT_EQ(MsQueryQytSubscribeOrderList(s.get(), &r, 9), 0);
  EXPECT_EQ(s.SentCall(s.SentCount() - 1).inner_param(), "2147483647|100");

  QueryQytSubscribeTradeListReq t{};
  t.begin_date = 20220901;
  t.end_date = 20220916;
  Put(t.pos_str, "3");
  ASSERT_EQ(MsQueryQytSubscribeTradeList(s.get(), &t, 10), 0);
  auto tc = SentContent<microservice::QueryQytSubscribeTradeListRequest>(s);
  // pos_str is the page number itself: "3" becomes page 3.
  EXPECT_EQ(tc.pageno(), 3);
  EXPECT_EQ(tc.satrtdealtime(), "2022-09-01");
  EXPECT_EQ(tc.enddealtime(), "2022-09-16");

  QueryQytExtensionOrderListReq e{};
  e.begin_date = 20220901;
  e.end_date = 20220916;
  Put(e.entrustStatusList, "1, 2");
  ASSERT_EQ(MsQueryQytExtensionOrderList(s.get(), &e, 11), 0);
  auto ec = SentContent<microservice::QueryQytExtensionOrderListRequest>(s);
  // This list sends its page number and size as text, and its inner_param is only the page.
  EXPECT_EQ(ec.pageno(), "1");
  EXPECT_EQ(ec.pagesize(), "100");
  EXPECT_EQ(s.SentCall(s.SentCount() - 1).inner_param(), "1");
  // An unset keyWords goes out as an empty text.
  EXPECT_EQ(ec.keywords(), "");
  ASSERT_EQ(ec.entruststatuslist_size(), 2);
  EXPECT_EQ(ec.entruststatuslist(1), " 2");  // untrimmed
}

TEST(MsExtRequests, QcQueriesCarryTheirKindsAndCustomer) {
  MsSession s;
  // The vc_type and locktype expected for each qc_type; the voucher query and its summary use the
  // same table.
  struct Kind {
    int16_t qc_type;
    const char* vc_type;
    const char* locktype;
  } kinds[] = {{1, "", "1"}, {2, "-1", "0"}, {3, "3", "-1"}, {4, "2", "-1"}};
  for (const Kind& k : kinds) {
    QCQueryVoucherReq r{};
    r.qc_type = k.qc_type;
    Put(r.pos_str, "3");
    ASSERT_EQ(MsQCQueryVoucher(s.get(), &r, 12), 0);
    auto c = SentContent<microservice::QCQueryVoucherRequest>(s);
    // The content carries its own function id, distinct from the envelope-level QC0020.
    EXPECT_EQ(c.functionid(), "650020");
    EXPECT_EQ(c.businessinfo().pag(), 3);
    EXPECT_EQ(c.businessinfo().rownum(), 100);
    EXPECT_EQ(c.businessinfo().custid(), "123456");
    // The customer id comes from the session, and qc_id is "-1" for every kind tried here.
    EXPECT_EQ(c.businessinfo().qc_id(), "-1");
    EXPECT_EQ(c.businessinfo().vc_type(), k.vc_type);
    EXPECT_EQ(c.businessinfo().locktype(), k.locktype);
    // No stkcodes given yields an empty list, not one empty entry.
    EXPECT_EQ(c.businessinfo().stkcodes_size(), 0);

    QCQueryVoucherSummaryReq m{};
    m.qc_type = k.qc_type;
    Put(m.market, "CFFEX");  // in the market table, without a service code
    Put(m.stkcode, "600000");
    ASSERT_EQ(MsQCQueryVoucherSummary(s.get(), &m, 13), 0);
    auto mc = SentContent<microservice::QCQueryVoucherSummaryRequest>(s);
    EXPECT_EQ(mc.functionid(), "650021");
    EXPECT_EQ(mc.businessinfo().vctype(), k.vc_type);
    EXPECT_EQ(mc.businessinfo().locktype(), k.locktype);
    // A market in the table but without a service code goes out empty instead of being refused; an
    // unknown market is refused in the refusal table.
    EXPECT_EQ(mc.businessinfo().market(), "");
  }
  QCQueryVoucherReq v{};
  v.qc_type = 2;
  // The "|"-separated list keeps empty items, so the doubled bar yields three codes.
  Put(v.stkcodes, "600000||000001");
  ASSERT_EQ(MsQCQueryVoucher(s.get(), &v, 14), 0);
  EXPECT_EQ(SentContent<microservice::QCQueryVoucherRequest>(s).businessinfo().stkcodes_size(), 3);

  QCQueryAppointmentContractReq a{};
  a.query_num = 20;
  a.hy_status = '3';
  Put(a.stkcode, "600000");
  Put(a.lastindex, "IDX7");
  ASSERT_EQ(MsQCQueryAppointmentContract(s.get(), &a, 15), 0);
  std::string decoded =
      ProtocDecode("microservice.QCQueryAppointmentContractRequest", s.SentCall(s.SentCount() - 1).requestcontent());
  // The exact text shows that only set fields appear; query_num goes out as rownum, and the
  // hy_status character '3' goes out as the text "3".
  EXPECT_EQ(decoded,
            "businessInfo {\n  lastindex: \"IDX7\"\n  rownum: 20\n  custid: \"123456\"\n  stkcode: \"600000\"\n"
            "  hystatus: \"3\"\n}\n");
}

// Checks the field mapping of the Hong Kong, fund, asset and risk queries, including numbers wider
// than int32 and single-character codes.
TEST(MsExtRequests, HongKongFundAndAssetQueriesFillTheirFields) {
  MsSession s;
  QueryHKCompanyHisBehaviorReq h{};
  Put(h.pos_str, "40");
  h.query_num = 100;
  Put(h.jzqsMultiMarketList, "SHHK");
  Put(h.stkcode, "00700");
  h.ywdate = 20220916;
  // 5000000000 exceeds int32 and must come through unchanged as a 64-bit value.
  h.sbbh = 5000000000LL;
  h.ywlx = 81;
  h.sblx = 11;
  ASSERT_EQ(MsQueryHKCompanyHisBehavior(s.get(), &h, 20), 0);
  auto hc = SentContent<microservice::QueryHKCompanyHisBehaviorRequest>(s);
  EXPECT_EQ(hc.queryindex(), "40");
  // The market name maps to the service's market code, and the secuid, branch, fund and customer
  // ids are taken from the session.
  EXPECT_EQ(hc.market(), "5");
  EXPECT_EQ(hc.secuid(), "H000005");
  EXPECT_EQ(hc.brhid(), "0101");
  EXPECT_EQ(hc.fundid(), "0300010010001234");
  EXPECT_EQ(hc.custid(), "03000000123456");
  EXPECT_EQ(hc.sbbh(), 5000000000LL);
  // The numeric ywlx and sblx are sent as the letter codes given in these expectations, not as
  // digits.
  EXPECT_EQ(hc.ywlx(), "QPSB");
  EXPECT_EQ(hc.sblx(), "WT");

  QueryHKYesterdaySettleSpotRateReq y{};
  y.query_num = 5;
  Put(y.jzqsMultiMarketList, "SHHK,SZHK");
  // bcurcode 0 counts as unset and goes out empty, while the two market names are joined into
  // "5,6".
  y.bcurcode = 0;
  ASSERT_EQ(MsQueryHKYesterdaySettleSpotRate(s.get(), &y, 21), 0);
  auto yc = SentContent<microservice::QueryHKYesterdaySettleSpotRateRequest>(s);
  EXPECT_EQ(yc.market(), "5,6");
  EXPECT_EQ(yc.bcurcode(), "");

  QueryHGTNoticeInfornReq n{};
  Put(n.market, "SZHK");
  n.ywlx = 62;
  n.tzlb = 2;
  n.append_date = 20220916;
  ASSERT_EQ(MsQueryHGTNoticeInforn(s.get(), &n, 22), 0);
  auto nc = SentContent<microservice::QueryHGTNoticeInfornRequest>(s);
  EXPECT_EQ(nc.market(), "6");
  EXPECT_EQ(nc.ywlx(), "H62");
  // The tzlb code is not the number itself: 2 becomes "H12", while ywlx 62 becomes "H62".
  EXPECT_EQ(nc.tzlb(), "H12");
  EXPECT_EQ(nc.sbdate(), 20220916);
  // qrydirect is "0" here, whereas the fund query below passes its qry_direct through.
  EXPECT_EQ(nc.qrydirect(), "0");

  QueryFundConfirmInfoReq f{};
  f.query_num = 1;
  f.begin_date = 20220101;
  f.end_date = 20220102;
  // 3000000000 is beyond int32 and goes out as full decimal text.
  f.tacode = 3000000000LL;
  f.shareclass = 3;
  f.qry_direct = '\0';
  f.tsbztype = '1';
  Put(f.tsbz, "\xd6\xd0");
  ASSERT_EQ(MsQueryFundConfirmInfo(s.get(), &f, 23), 0);
  auto fc = SentContent<microservice::QueryFundConfirmInfoRequest>(s);
  EXPECT_EQ(fc.cifatype(), "00");
  EXPECT_EQ(fc.tacode(), "3000000000");
  EXPECT_EQ(fc.shareclass(), "1");
  // A NUL qry_direct is sent as one NUL character, as limitType was.
  EXPECT_EQ(fc.qrydirect(), std::string(1, '\0'));
  // tsbz is converted from CP936 to UTF-8 like the other texts.
  EXPECT_EQ(fc.tsbz(), "\xe4\xb8\xad");
  // fundid is left empty for this query.
  EXPECT_EQ(fc.fundid(), "");
  // shareclass 0 becomes a single space rather than an empty text, while 3 became "1".
  f.shareclass = 0;
  ASSERT_EQ(MsQueryFundConfirmInfo(s.get(), &f, 24), 0);
  EXPECT_EQ(SentContent<microservice::QueryFundConfirmInfoRequest>(s).shareclass(), " ");

  QueryTotalAssetDetailReq t{};
  Put(t.account_id, "12345678");
  // Each account_type maps to its own asset_prop, and type 2 gives an empty one.
  for (auto [type, prop] : std::vector<std::pair<int16_t, const char*>>{{1, "0"}, {2, ""}, {3, "B"}, {4, "7"}}) {
    t.account_type = type;
    ASSERT_EQ(MsQueryTotalAssetDetail(s.get(), &t, 25), 0);
    auto tc = SentContent<microservice::QueryTotalAssetDetailRequest>(s);
    EXPECT_EQ(tc.asset_prop(), prop) << type;
    // The 8-character account id gets the fixture's prefix to make a 16-character fund account;
    // the 16-character id below is sent as it is.
    EXPECT_EQ(tc.cuacct_code(), "0300010012345678");
    EXPECT_EQ(tc.func_id(), "W12006004");
  }
  Put(t.account_id, "1234567890123456");
  ASSERT_EQ(MsQueryTotalAssetDetail(s.get(), &t, 26), 0);
  EXPECT_EQ(SentContent<microservice::QueryTotalAssetDetailRequest>(s).cuacct_code(), "1234567890123456");

  QueryCustRiskAssessmentInfoReq k{};
  k.paper_type = 'A';
  ASSERT_EQ(MsQueryCustRiskAssessmentInfo(s.get(), &k, 27), 0);
  auto kc = SentContent<microservice::QueryCustRiskAssessmentInfoRequest>(s);
  EXPECT_EQ(kc.paper_type(), "A");
  // The two way fields carry the same value, whatever the session supplies.
  EXPECT_EQ(kc.op_entrust_way(), kc.operway());
  EXPECT_EQ(kc.op_station(), "PC1");
}

// ---------------------------------------------------------------- every check

struct Refusal {
  const char* name;
  std::function<int(TraderCommonImpl*)> call;
  // Expected return value, also expected as the last-error code. Judging by the texts, 14001 marks
  // an invalid parameter and 14027 a count above the maximum.
  int code;
  // Compared whole, trailing spaces included.
  std::string text;
};

// Sets TZ for its lifetime, and on destruction restores the previous value or removes TZ if there
// was none. tzset after each change makes the C time functions reread the zone, so date arithmetic
// in the code under test sees it.
class PinnedZone {
 public:
  explicit PinnedZone(const char* zone) {
    const char* old = getenv("TZ");
    // Tells an unset TZ apart from one set to an empty text, so the destructor can restore
    // exactly.
    had_ = old != nullptr;
    // Copied because the pointer from getenv may not stay valid after the setenv below.
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~PinnedZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// An extension order that passes every check. Each refusal row breaks it in one place and keeps
// the earlier checks passing.
QytExtensionOrderReq GoodExtension() {
  QytExtensionOrderReq e{};
  e.cust_type = '0';
  Put(e.symbol, "SH.600000");
  Put(e.sno, "S1");
  e.sys_date = 20220916;
  e.old_end_date = 20221016;
  e.new_end_date = 20230105;
  e.qty = 1;
  e.directed_type = 1;
  e.wy_status = 0;
  return e;
}

template <typename Req, typename Op>
std::function<int(TraderCommonImpl*)> With(Req req, Op op) {
  // The request is copied into the closure, so each row owns its own. mutable makes &req a
  // non-const pointer, and every such call uses request id 7.
  return [req, op](TraderCommonImpl* s) mutable { return op(s, &req, 7); };
}

std::vector<Refusal> Refusals() {
  std::vector<Refusal> rows;
  // Adds one extension-order row built from GoodExtension plus a change; every one expects 14001.
  auto ext = [&rows](const char* name, std::function<void(QytExtensionOrderReq*)> change, std::string text) {
    QytExtensionOrderReq e = GoodExtension();
    change(&e);
    rows.push_back({name, With(e, MsQytExtensionOrder), 14001, text});
  };
  // The eight checks of the extension order, each case passing the ones before it.
  ext("ext symbol", [](QytExtensionOrderReq* e) { Put(e->symbol, "600000"); },
      "Invalid symbol:600000, format is market.code, for example SH.600000");
  // sno and sys_date are both broken, and the sno text is expected, so sno is checked before the
  // dates.
  ext("ext sno", [](QytExtensionOrderReq* e) { e->sno[0] = '\0'; e->sys_date = 0; },
      "Invalid param, sno: must not be empty ");
  ext("ext dates", [](QytExtensionOrderReq* e) { e->new_end_date = 0; e->qty = 0; },
      "Invalid param, sys_date:20220916, old_end_date:20221016, new_end_date:0 must more than 0 ");
  ext("ext qty", [](QytExtensionOrderReq* e) { e->qty = 0; e->admin_rate = -1; },
      "Invalid param, qty:0 must more than 0 ");
  // cust_type '2' is also set here, so the rates are checked before cust_type.
  ext("ext rates", [](QytExtensionOrderReq* e) { e->fee_rate = -5; e->cust_type = '2'; },
      "Invalid param, admin_rate:0 and fee_rate:-5 cann't less than 0 ");
  ext("ext cust_type", [](QytExtensionOrderReq* e) { e->cust_type = '2'; e->directed_type = 0; },
      "Invalid param, cust_type:2 not in [0,1] range");
  // A NUL cust_type is refused like any other out-of-range code; the text is matched exactly as
  // written.
  ext("ext cust_type NUL", [](QytExtensionOrderReq* e) { e->cust_type = '\0'; },
      "Invalid param, cust_type:  not in [0,1] range");
  ext("ext directed_type", [](QytExtensionOrderReq* e) { e->directed_type = 3; e->wy_status = 2; },
      "Invalid param, directed_type:3 not in [1,2] range");
  ext("ext wy_status", [](QytExtensionOrderReq* e) { e->wy_status = 2; },
      "Invalid param, wy_status:2 not in [0,1] range");

  QytSubscribeOrderReq sub{};
  Put(sub.symbol, "600000");
  rows.push_back({"subscribe symbol without market", With(sub, MsQytSubscribeOrder), 14001,
                  "Invalid symbol:600000, format is market.code, for example SH.600000"});
  QytForecastOrderReq fore{};
  // An empty symbol is refused by its length before any market lookup.
  rows.push_back({"forecast empty symbol", With(fore, MsQytForecastOrder), 14001,
                  "Invalid symbol:, len(symbol):0 <= 0"});
  QytDirectOrderReq direct{};
  Put(direct.symbol, "XX.600000");
  // A market prefix missing from the table gets its own text, distinct from the format refusal
  // above.
  rows.push_back({"direct unknown market", With(direct, MsQytDirectOrder), 14001,
                  "Invalid market in symbol:XX.600000"});

  QytExtensionPreJudgeReq pre{};
  Put(pre.symbol, "SH.600000");
  // The pre-judge also reports sno before its dates.
  rows.push_back({"prejudge sno", With(pre, MsQytExtensionPreJudge), 14001,
                  "Invalid param, sno: must not be empty "});
  Put(pre.sno, "S1");
  pre.sys_date = 20220916;
  rows.push_back({"prejudge dates", With(pre, MsQytExtensionPreJudge), 14001,
                  "Invalid param, sys_date:20220916 and old_end_date:0 must more than 0 "});

  QueryQytSubscribeOrderListReq list{};
  list.begin_date = 20220101;
  list.end_date = 20220501;
  // From the first of January to the first of May is 31 + 28 + 31 + 30 = 120 days, well over the
  // limit.
  rows.push_back({"90 days exceeded", With(list, MsQueryQytSubscribeOrderList), 14001,
                  "Invalid param, begin_date:20220101 between end_date:20220501 must not more than 90 days"});
  list.begin_date = 20220130;
  // 91 days, one past the largest accepted span.
  rows.push_back({"91 days", With(list, MsQueryQytSubscribeOrderList), 14001,
                  "Invalid param, begin_date:20220130 between end_date:20220501 must not more than 90 days"});
  list.begin_date = 20220502;
  // Begin is one day after end; the order check answers before any span check.
  rows.push_back({"end before begin", With(list, MsQueryQytSubscribeOrderList), 14001,
                  "Invalid param, end_date:20220501 < start_date:20220502"});
  list.begin_date = 4315187397LL;  // 2^32 + 20220101: not read as 2022-01-01
  rows.push_back({"begin beyond int32", With(list, MsQueryQytSubscribeOrderList), 14001,
                  "Invalid param, begin_date:4315187397"});
  list.begin_date = 20220201;
  // -2^32 + 20220101 = -4274747195. Cut to 32 bits it would be a valid date, so the check must see
  // the full width.
  list.end_date = -4274747195LL;
  rows.push_back({"end beyond int32", With(list, MsQueryQytSubscribeOrderList), 14001,
                  "Invalid param, end_date:-4274747195"});
  list.end_date = 20220501;
  // Eleven digits cannot fit an int32 page number.
  Put(list.pos_str, "99999999999");
  rows.push_back({"page beyond int32", With(list, MsQueryQytSubscribeOrderList), 14001,
                  "Invalid param, pos_str:99999999999"});
  QueryQytSubscribeTradeListReq trade{};
  trade.begin_date = 20220201;
  trade.end_date = 20220501;
  // The int32 maximum plus one; the subscribe-order list accepted the maximum itself.
  Put(trade.pos_str, "2147483648");
  rows.push_back({"trade page beyond int32", With(trade, MsQueryQytSubscribeTradeList), 14001,
                  "Invalid param, pos_str:2147483648"});

  QueryQytExtensionOrderListReq elist{};
  elist.begin_date = 20220901;
  elist.end_date = 20220916;
  // This list refuses an empty status list.
  rows.push_back({"status list empty", With(elist, MsQueryQytExtensionOrderList), 14001,
                  "Invalid param, sItemList is null"});
  Put(elist.entrustStatusList, "1,7");
  // 7 is not an accepted status; the text names both the whole list and the bad item.
  rows.push_back({"status 7", With(elist, MsQueryQytExtensionOrderList), 14001,
                  "Invalid param, sItemList[1,7] has invalid item:[7]"});
  Put(elist.entrustStatusList, "1");
  elist.begin_date = 20220601;
  // From the first of June to the sixteenth of September is 29 + 31 + 31 + 16 = 107 days.
  rows.push_back({"ext list 90 days", With(elist, MsQueryQytExtensionOrderList), 14001,
                  "Invalid param, begin_date:20220601 between end_date:20220916 must not more than 90 days"});

  CancelQytExtensionOrderReq cancel{};
  rows.push_back({"empty order_id", With(cancel, MsCancelQytExtensionOrder), 14001,
                  "Invalid param, order_id: must not be empty "});

  // 0 and 5 lie just outside 1 to 4, for both the voucher query and its summary.
  for (int16_t t : {0, 5}) {
    QCQueryVoucherReq v{};
    v.qc_type = t;
    rows.push_back({"qc_type", With(v, MsQCQueryVoucher), 14001, "Invalid qc_type, should [1 to 4]"});
    QCQueryVoucherSummaryReq m{};
    m.qc_type = t;
    rows.push_back({"summary qc_type", With(m, MsQCQueryVoucherSummary), 14001, "Invalid qc_type, should [1 to 4]"});
  }
  QCQueryVoucherReq vpage{};
  vpage.qc_type = 1;
  // 3000000000 is beyond int32, so the page is refused rather than cut.
  Put(vpage.pos_str, "3000000000");
  rows.push_back({"voucher page beyond int32", With(vpage, MsQCQueryVoucher), 14001,
                  "Invalid param, pos_str:3000000000"});
  QCQueryVoucherSummaryReq badmarket{};
  badmarket.qc_type = 1;
  Put(badmarket.market, "XX");
  rows.push_back({"summary unknown market", With(badmarket, MsQCQueryVoucherSummary), 14001,
                  "Invalid market param:XX"});

  QCQueryAppointmentContractReq appt{};
  appt.hy_status = '1';
  // hy_status '1' is valid, so query_num 0 alone is reported.
  rows.push_back({"query_num 0", With(appt, MsQCQueryAppointmentContract), 14001, "Invalid param, query_num:0 <= 0"});
  appt.query_num = 201;
  // Exceeding the maximum has its own code, 14027, rather than 14001.
  rows.push_back({"query_num 201", With(appt, MsQCQueryAppointmentContract), 14027,
                  "Exceed max num, query_num:201 > max:200"});
  appt.query_num = 1;
  appt.hy_status = '4';
  rows.push_back({"hy_status 4", With(appt, MsQCQueryAppointmentContract), 14001, "Invalid param, hy_status:4"});
  appt.hy_status = '\0';
  // A NUL hy_status is refused as well; the text is matched exactly as written.
  rows.push_back({"hy_status NUL", With(appt, MsQCQueryAppointmentContract), 14001, "Invalid param, hy_status: "});

  QueryHKYesterdaySettleSpotRateReq rate{};
  rate.query_num = 501;
  rows.push_back({"rate query_num 501", With(rate, MsQueryHKYesterdaySettleSpotRate), 14027,
                  "Exceed max num, query_num:501 > max:500"});
  rate.query_num = 1;
  // One unknown name in the list is enough, and the text names it.
  Put(rate.jzqsMultiMarketList, "SHHK,XX");
  rows.push_back({"rate unknown market", With(rate, MsQueryHKYesterdaySettleSpotRate), 14001,
                  "Invalid param, jzqsMultiMarketList[SHHK,XX] has invalid market:[XX]"});
  QueryHKCompanyHisBehaviorReq beh{};
  beh.query_num = 1;
  Put(beh.jzqsMultiMarketList, "ZZ");
  rows.push_back({"behavior unknown market", With(beh, MsQueryHKCompanyHisBehavior), 14001,
                  "Invalid param, jzqsMultiMarketList[ZZ] has invalid market:[ZZ]"});
  QueryHKRegisDateRightsQtyReq regis{};
  // An unset query_num of 0 is refused here.
  rows.push_back({"register query_num 0", With(regis, MsQueryHKRegisDateRightsQty), 14001,
                  "Invalid param, query_num:0 <= 0"});
  QueryHGTNoticeInfornReq notice{};
  // append_date 0 passes in the valid row, but a negative one does not.
  notice.append_date = -1;
  rows.push_back({"append_date -1", With(notice, MsQueryHGTNoticeInforn), 14001,
                  "Invalid param, append_date:-1 must more than 0 "});
  notice.append_date = 0;
  // append_date is back to 0, so only the unknown market is reported.
  Put(notice.market, "QQ");
  rows.push_back({"notice unknown market", With(notice, MsQueryHGTNoticeInforn), 14001, "Invalid market param:QQ"});

  QueryFundConfirmInfoReq fund{};
  fund.query_num = 501;
  rows.push_back({"fund query_num 501", With(fund, MsQueryFundConfirmInfo), 14027,
                  "Exceed max num, query_num:501 > max:500"});
  fund.query_num = 1;
  fund.begin_date = 20220916;
  fund.end_date = 20220901;
  // A reversed range is refused with the same text form as the subscribe list.
  rows.push_back({"fund end before begin", With(fund, MsQueryFundConfirmInfo), 14001,
                  "Invalid param, end_date:20220901 < start_date:20220916"});
  QueryIPOLotteryDeductSeqReq ipo{};
  rows.push_back({"ipo query_num 0", With(ipo, MsQueryIPOLotteryDeductSeq), 14001, "Invalid param, query_num:0 <= 0"});

  SetIPOLotteryDeductSeqReq set{};
  // With every field unset, sno is reported ahead of busi_date and serial_no.
  rows.push_back({"set sno first", With(set, MsSetIPOLotteryDeductSeq), 14001, "Invalid param, sno must not be empty "});
  Put(set.sno, "1");
  // serial_no -1 is left in place while busi_date is reported, so busi_date is checked first.
  set.serial_no = -1;
  rows.push_back({"set busi_date", With(set, MsSetIPOLotteryDeductSeq), 14001,
                  "Invalid param, busi_date:0 must more than 0 "});
  set.busi_date = 20220916;
  rows.push_back({"set serial_no", With(set, MsSetIPOLotteryDeductSeq), 14001,
                  "Invalid param, serial_no:-1 must more than 0 "});

  QueryTotalAssetDetailReq asset{};
  asset.account_type = 1;
  // account_type 1 is valid, so only the empty account is reported.
  rows.push_back({"asset empty account", With(asset, MsQueryTotalAssetDetail), 14001,
                  "Invalid param, account_id is empty"});
  QueryCustRiskAssessmentInfoReq risk{};
  // A blank paper_type gets one text, and an unknown letter gets another.
  risk.paper_type = ' ';
  rows.push_back({"paper_type blank", With(risk, MsQueryCustRiskAssessmentInfo), 14001,
                  "Invalid PaperType: , in the required scenario"});
  risk.paper_type = 'g';
  rows.push_back({"paper_type g", With(risk, MsQueryCustRiskAssessmentInfo), 14001, "Invalid PaperType value:g "});

  // Null request and request id 0, for one call of each kind.
  rows.push_back({"null qyt", [](TraderCommonImpl* s) { return MsQytSubscribeOrder(s, nullptr, 7); }, 14001,
                  "Invalid param, req is null"});
  rows.push_back({"null qc", [](TraderCommonImpl* s) { return MsQCQueryVoucher(s, nullptr, 7); }, 14001,
                  "Invalid param, req is null"});
  rows.push_back({"null risk", [](TraderCommonImpl* s) { return MsQueryCustRiskAssessmentInfo(s, nullptr, 7); },
                  14001, "Invalid param, req is null"});
  // Every field is unset, yet request_id is what is reported, so request_id 0 is checked before
  // any field.
  rows.push_back({"request id 0",
                  [](TraderCommonImpl* s) {
                    SetIPOLotteryDeductSeqReq r{};
                    return MsSetIPOLotteryDeductSeq(s, &r, 0);
                  },
                  14001, "Invalid param, request_id:0"});
  return rows;
}

// Every row runs under two zones, so the date checks cannot depend on the local zone. An earlier
// error is raised first to prove each refusal replaces it, and SentCount 0 proves a refused call
// sends nothing.
TEST(MsExtRequests, EveryCheckRefusesWithItsTextAndSendsNothing) {
  for (const char* zone : {"Asia/Shanghai", "Europe/Berlin"}) {
    PinnedZone pinned(zone);
    for (const Refusal& row : Refusals()) {
      MsSession s;
      RaiseError(14000, "earlier failure");
      EXPECT_EQ(row.call(s.get()), row.code) << row.name << " " << zone;
      EXPECT_EQ(GetLastErrorInfo()->errcode, row.code) << row.name;
      EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), row.text) << row.name << " " << zone;
      EXPECT_EQ(s.SentCount(), 0u) << row.name;
    }
  }
}

// In Berlin the spring change day lasts 23 hours. Counting seconds and dividing by 86400 would
// give 89 for the 90-day span and 90 for the 91-day one, wrongly accepting it; this test catches
// that.
TEST(MsExtRequests, NinetyDaysIsCalendarDaysInEveryZone) {
  // 2022-03-27 (summer time starts in Berlin) lies inside the window.
  for (const char* zone : {"Asia/Shanghai", "Europe/Berlin"}) {
    PinnedZone pinned(zone);
    MsSession s;
    QueryQytExtensionOrderListReq r{};
    Put(r.entrustStatusList, "1");
    r.end_date = 20220501;
    r.begin_date = 20220131;  // exactly 90 days
    EXPECT_EQ(MsQueryQytExtensionOrderList(s.get(), &r, 3), 0) << zone << GetLastErrorInfo()->errmsg;
    r.begin_date = 20220130;
    EXPECT_EQ(MsQueryQytExtensionOrderList(s.get(), &r, 3), 14001) << zone;
    // Only the accepted call reached the link; the refused one added nothing.
    EXPECT_EQ(s.SentCount(), 1u) << zone;
  }
}

TEST(MsExtRequests, UnterminatedArraysAreReadWithinTheirWidths) {
  MsSession s;
  // Every char array filled to its last byte, without a NUL.
  QueryQytSubscribeOrderListReq r{};
  // pos_str is filled with '1' across its full 33-byte width.
  memset(r.pos_str, '1', sizeof(r.pos_str));  // 33 ones: beyond int32, refused (not read past the array)
  r.begin_date = 20220901;
  r.end_date = 20220916;
  EXPECT_EQ(MsQueryQytSubscribeOrderList(s.get(), &r, 2), 14001);
  Put(r.pos_str, "2");
  memset(r.keyWords, 'k', sizeof(r.keyWords));
  memset(r.entrustStatusList, '5', sizeof(r.entrustStatusList));
  memset(r.entrustNo, 'n', sizeof(r.entrustNo));
  ASSERT_EQ(MsQueryQytSubscribeOrderList(s.get(), &r, 2), 0);
  auto c = SentContent<microservice::QueryQytSubscribeOrderListRequest>(s);
  // 17 is sizeof keyWords, so exactly its width is read and no more; the same holds for the 33
  // bytes of entrustNo and entrustStatusList.
  EXPECT_EQ(c.keywords(), std::string(17, 'k'));
  EXPECT_EQ(c.entrustno(), std::string(33, 'n'));
  // With no comma, the full-width status text stays one item.
  ASSERT_EQ(c.entruststatuslist_size(), 1);
  EXPECT_EQ(c.entruststatuslist(0), std::string(33, '5'));

  CancelQytExtensionOrderReq cancel;
  // Only order_id is written, across its full width; all 257 bytes go out.
  memset(cancel.order_id, 'o', sizeof(cancel.order_id));
  ASSERT_EQ(MsCancelQytExtensionOrder(s.get(), &cancel, 3), 0);
  EXPECT_EQ(SentContent<microservice::CancelQytExtensionOrderRequest>(s).entrustnos(), std::string(257, 'o'));

  QCQueryAppointmentContractReq a{};
  a.query_num = 1;
  a.hy_status = '1';
  memset(a.stkcode, 's', sizeof(a.stkcode));
  memset(a.lastindex, 'l', sizeof(a.lastindex));
  ASSERT_EQ(MsQCQueryAppointmentContract(s.get(), &a, 4), 0);
  auto ac = SentContent<microservice::QCQueryAppointmentContractRequest>(s);
  EXPECT_EQ(ac.businessinfo().stkcode(), std::string(33, 's'));
  EXPECT_EQ(ac.businessinfo().lastindex(), std::string(129, 'l'));

  QueryTotalAssetDetailReq t;
  // Zeroed first, so every field except account_id is 0.
  memset(&t, 0, sizeof(t));
  memset(t.account_id, '9', sizeof(t.account_id));  // 17 characters: the fund id is the account itself
  ASSERT_EQ(MsQueryTotalAssetDetail(s.get(), &t, 5), 0);
  EXPECT_EQ(SentContent<microservice::QueryTotalAssetDetailRequest>(s).cuacct_code(), std::string(17, '9'));
}

// The link's failure code becomes the call's return value, and the last error text is the one the
// fake link sets, not a text from the operation.
TEST(MsExtRequests, AFailedSendIsTheLinksCodeAndText) {
  MsSession s;
  s.link->send_result = 14009;
  QCQueryVoucherReq v{};
  v.qc_type = 1;
  EXPECT_EQ(MsQCQueryVoucher(s.get(), &v, 8), 14009);
  EXPECT_STREQ(GetLastErrorInfo()->errmsg, "fake link refused");
}

}  // namespace
}  // namespace ms_ext_test
}  // namespace ZOR
