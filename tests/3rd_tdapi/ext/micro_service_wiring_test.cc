// The 22 micro-service answers of the extended interface object: each type
// reaches its own callback through the dispatcher with its own handling (no
// interim refusal left), the extended callback object is checked first, and a
// refused second registration leaves the first object receiving.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ext_fixture.h"
#include "micro_service_fixture.h"

namespace ZOR {
namespace {

using ext_test::ExtApiUnderTest;
using ms_ext_test::MsAnswer;
using ms_ext_test::MsRsp;

// Each row pairs an answer type with the callback it must reach and the error code its handler
// gives for an empty answer, so a handler wired to the wrong callback or code fails with its
// msgtype in the message.
TEST(MsExtWiring, EveryAnswerTypeReachesItsCallbackThroughItsHandler) {
  // An answer with an empty message: each handler's own verdict on it.
  struct Row {
    int msgtype;
    const char* callback;
    int code;
  } rows[] = {
      {911003, "OnQytSubscribeOrderRsp", 0},
      {911007, "OnCancelQytSubscribeOrderRsp", 0},
      {911013, "OnQytExtensionPreJudgeRsp", 0},
      {911015, "OnQytExtensionOrderRsp", 0},
      {911019, "OnCancelQytExtensionOrderRsp", 0},
      {911021, "OnQytForecastOrderRsp", 0},
      {911023, "OnQytDirectOrderRsp", 0},
      {911005, "OnQueryQytSubscribeOrderListRsp", 14020},
      {911011, "OnQueryQytSubscribeTradeListRsp", 14020},
      {911017, "OnQueryQytExtensionOrderListRsp", 14020},
      {912003, "OnQCQueryVoucherRsp", 14037},  // result code 0 is a failure of the QC service
      {912005, "OnQCQueryVoucherSummaryRsp", 14037},
      {912007, "OnQCQueryAppointmentContractRsp", 14037},
      {910055, "OnQueryFundConfirmInfoRsp", 14020},
      {910057, "OnQueryHKYesterdaySettleSpotRateRsp", 14020},
      {910059, "OnQueryHKCompanyHisBehaviorRsp", 14020},
      {910061, "OnQueryHKRegisDateRightsQtyRsp", 14020},
      {910067, "OnQueryIPOLotteryDeductSeqRsp", 14020},
      {910069, "OnSetIPOLotteryDeductSeqRsp", 14020},
      {910071, "OnQueryHGTNoticeInfornRsp", 14020},
      {910079, "OnQueryTotalAssetDetailRsp", 14020},
      {910087, "OnQueryCustRiskAssessmentInfoRsp", 14020},
  };
  ExtApiUnderTest t;
  // Incrementing before each delivery gives the rows the sequence numbers 501 to 522, so the
  // request_id check ties each call to its own answer.
  int seqno = 500;
  for (const Row& row : rows) {
    ++seqno;
    // The count taken before delivery lets the assertion demand exactly one new call per answer,
    // whatever earlier rows produced.
    const size_t before = t.spi.Calls().size();
    // Every row sends the same empty MicroServiceCommRsp, so any difference in the delivered code
    // comes from the handler alone.
    t.Deliver(MsAnswer(row.msgtype, seqno, MsRsp(microservice::MicroServiceCommRsp())));
    auto calls = t.spi.Calls();
    ASSERT_EQ(calls.size(), before + 1) << row.msgtype;
    const ext_test::ExtCall& c = calls.back();
    EXPECT_EQ(c.name, row.callback) << row.msgtype;
    EXPECT_EQ(c.errcode, row.code) << row.msgtype << " " << c.errmsg;
    EXPECT_EQ(c.request_id, seqno);
    EXPECT_EQ(c.account_id, ext_test::kAccountId) << row.msgtype;
    // Only callbacks that carry an is_last flag are checked for it; for a single answer it must be
    // set.
    if (c.has_is_last) {
      EXPECT_TRUE(c.is_last) << row.msgtype;
    }
  }
}

// The api is built directly over a FakeLink with no RegisterSpi, so it has no extended callback
// object and each handler must log instead of calling out.
TEST(MsExtWiring, WithoutAnExtendedCallbackObjectTheAnswerIsDroppedAndLogged) {
  ext_test::LogCapture log;
  auto link = std::make_unique<ext_test::FakeLink>();
  ExtTraderApiImpl* api = new ExtTraderApiImpl(std::move(link));
  microservice::QytSubscribeOrderResponse m;
  m.mutable_data()->set_entrustno("E1");
  // Counting before the calls makes the check relative, so the same message logged earlier in the
  // process does not satisfy it.
  const int before = log.Count("_ext_cb_spi is nullptr");
  api->OnQytSubscribeOrderResponse(MsAnswer(911003, 3, MsRsp(m)));
  api->OnQueryCustRiskAssessmentInfoResponse(MsAnswer(910087, 4, MsRsp(m)));
  // The two answers come from different handler families, and each must add its own log line; GE
  // tolerates extra lines.
  EXPECT_GE(log.WaitCount("_ext_cb_spi is nullptr", before + 2), before + 2);
  api->Release();
}

// The fixture has already registered its extended callback object, so a plain TraderSpi as a
// second registration must throw, and a later order answer must still reach the first object with
// its decoded entrustNo.
TEST(MsExtWiring, ARefusedSecondRegistrationLeavesTheFirstObjectReceiving) {
  ExtApiUnderTest t;
  TraderSpi plain;
  EXPECT_THROW(t.api->RegisterSpi(&plain), std::invalid_argument);
  microservice::QytExtensionOrderResponse m;
  m.mutable_data()->set_entrustno("X9");
  t.Deliver(MsAnswer(911015, 8, MsRsp(m)));
  auto calls = t.spi.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().name, "OnQytExtensionOrderRsp");
  EXPECT_EQ(calls.back().errcode, 0);
  EXPECT_STREQ(calls.back().As<QytExtensionOrderRsp>().entrustNo, "X9");
}

}  // namespace
}  // namespace ZOR
