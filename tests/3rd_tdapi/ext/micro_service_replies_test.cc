// The answers of the extended interface's micro-service operations: every
// conversion of each answer struct, the list endings of each kind of list,
// and the failures after sending.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "3rd_tdapi/ext/micro_service_replies.h"
#include "biz_adapter.pb.h"
#include "micro_service_fixture.h"

namespace ZOR {
namespace ms_ext_test {
namespace {

// Several conversions hold out-of-range results at this value instead of wrapping, e.g. adminrate
// "1e300" and upperrate "1e16".
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Every record the handlers deliver, including failure and closing calls, starts with the
// session's login head. These four values come from MsSession.
template <typename S>
void ExpectHead(const S& r) {
  EXPECT_STREQ(r.account_id, "10001234");
  EXPECT_EQ(r.account_type, 1);
  EXPECT_STREQ(r.cust_orgid, "0001");
  EXPECT_STREQ(r.cust_branchid, "0101");
}

// Head order A: account_type right behind account_id; order B: last.
template <typename S>
constexpr bool OrderA() {
  // Checks only the relative order of the four head fields and that account_id sits at offset 0.
  // Other fields may sit between them.
  return offsetof(S, account_id) == 0 && offsetof(S, account_type) < offsetof(S, cust_orgid) &&
         offsetof(S, cust_orgid) < offsetof(S, cust_branchid);
}
template <typename S>
constexpr bool OrderB() {
  return offsetof(S, account_id) == 0 && offsetof(S, cust_orgid) < offsetof(S, cust_branchid) &&
         offsetof(S, cust_branchid) < offsetof(S, account_type);
}
// Each answer struct must keep one of the two head layouts. A struct moved to the other order
// fails the build here rather than at run time.
static_assert(OrderA<FundConfirmInfoDetail>() && OrderA<QueryTotalAssetDetailRsp>() &&
                  OrderA<CustRiskAssessmentInfoRecord>(),
              "order A");
static_assert(OrderB<QytSubscribeOrderRsp>() && OrderB<QytSubscribeOrderRecord>() &&
                  OrderB<CancelQytSubscribeOrderRsp>() && OrderB<QytSubscribeTradeDetail>() &&
                  OrderB<QytExtensionPreJudgeRsp>() && OrderB<QytExtensionOrderRsp>() &&
                  OrderB<QytExtensionOrderRecord>() && OrderB<CancelQytExtensionOrderRsp>() &&
                  OrderB<QytForecastOrderRsp>() && OrderB<QytDirectOrderRsp>() && OrderB<QueryVoucherRspDetail>() &&
                  OrderB<QueryVoucherSummaryRspDetail>() && OrderB<QQueryAppointmentContractRspDetail>() &&
                  OrderB<HKYesterdaySettleSpotRateRecord>() && OrderB<HGTNoticeInfornDetail>() &&
                  OrderB<HKCompanyHisBehaviorRecord>() && OrderB<HKRegisDateRightsQtyRecord>() &&
                  OrderB<IPOLotteryDeductSeqDetail>() && OrderB<SetIPOLotteryDeductSeqRsp>(),
              "order B");

// kZhAnsi is 4 bytes against the 6 of kZhUtf8 and must be exactly what the handlers produce from
// it. Texts are therefore compared as std::string, byte for byte.
const std::string kZhUtf8 = "\xe4\xb8\xad\xe6\x96\x87";  // two Chinese characters
const std::string kZhAnsi = "\xd6\xd0\xce\xc4";         // the same in CP936

// ---------------------------------------------------------------- conversions

TEST(MsExtReplies, QytSubscriptionRecordsConvertEveryField) {
  MsSession s;
  microservice::QueryQytSubscribeOrderListResponse orders;
  // A totalcount of 1 on page 1 of size 100 makes this the last page, so a closing call follows
  // the record, giving two calls.
  orders.set_totalcount(1);
  auto* o = orders.add_data();
  o->set_entrusttime("2022-09-16 09:30:05");
  o->set_stockname(kZhUtf8);
  o->set_stockcode("600000");
  o->set_timelimit(0x100000007LL);  // low 32 bits: 7
  // Rates are scaled by 10^4 and rounded half away from zero: 3.55555 gives 35555.5, stored as
  // 35556.
  o->set_rate("3.55555");
  o->set_amount(1000);
  o->set_dealamount(400);
  o->set_entruststatus("3000000002");  // read in 64 bits, low 16 bits kept
  // Status and type texts map through fixed rules, pinned below: otherstatus "0" becomes 1 and
  // entype "dzq" becomes 'a'.
  o->set_otherstatus("0");
  o->set_entype("dzq");
  o->set_entrustno("E1");
  o->set_validstarttime("2022-09-16 09:30:00");
  // A date without a time part still fills the 14-digit stamp, with zeros: 20221231000000.
  o->set_validendtime("2022-12-31");
  // Only the first character of limittype is kept.
  o->set_limittype("2x");
  o->set_mintimelimit(3);
  // A value too large for int64 after scaling is held at kMax.
  o->set_adminrate("1e300");
  o->set_minamount(100);
  Recorder<QytSubscribeOrderRecord> rec;
  OnMsQueryQytSubscribeOrderList(s.get(), MsAnswer(911005, 3, MsRsp(orders, "1|100")), rec.Paged());
  ASSERT_EQ(rec.calls.size(), 2u);
  const QytSubscribeOrderRecord& r = rec.calls[0].rec;
  ExpectHead(r);
  // The entry time text is split into a yyyymmdd date and an hhmmss time.
  EXPECT_EQ(r.entrustDate, 20220916);
  EXPECT_EQ(r.entrustTime, 93005);
  EXPECT_EQ(std::string(r.stockName), kZhAnsi);
  EXPECT_STREQ(r.stockCode, "600000");
  EXPECT_EQ(r.timeLimit, 7);
  EXPECT_EQ(r.rate, 35556);
  EXPECT_EQ(r.amount, 1000);
  EXPECT_EQ(r.dealAmount, 400);
  EXPECT_EQ(r.entrustStatus, static_cast<int16_t>(3000000002LL & 0xffff));
  EXPECT_EQ(r.otherStatus, 1);
  EXPECT_EQ(r.enType, 'a');
  EXPECT_STREQ(r.entrustNo, "E1");
  EXPECT_EQ(r.validStartTime, 20220916093000LL);
  EXPECT_EQ(r.validEndTime, 20221231000000LL);
  EXPECT_EQ(r.limitType, '2');
  EXPECT_EQ(r.minTimeLimit, 3);
  EXPECT_EQ(r.adminRate, kMax);
  EXPECT_EQ(r.minAmount, 100);

  microservice::QueryQytSubscribeTradeListResponse trades;
  auto* t = trades.add_data();
  // With slashes the date part is not read and dealDate becomes -1, while the time part still
  // gives 93005.
  t->set_dealtime("2022/09/16 09:30:05");
  t->set_stockname(kZhUtf8);
  t->set_stockcode("000001");
  t->set_timelimit(-1);
  t->set_rate("-0.00005");
  t->set_dealamount(9);
  t->set_allotstatus("2");
  t->set_dealno("D1");
  // An empty one-character text gives '\0' here, unlike channel in the extension record, which
  // becomes ' '.
  t->set_limittype("");
  // direction "bbzq" maps to 'm'.
  t->set_direction("bbzq");
  t->set_entrustno("E2");
  Recorder<QytSubscribeTradeDetail> tr;
  OnMsQueryQytSubscribeTradeList(s.get(), MsAnswer(911011, 4, MsRsp(trades, "1|100")), tr.Paged());
  // Only the first call is checked here. The calls after it are covered by the list-ending tests.
  ASSERT_GE(tr.calls.size(), 1u);
  const QytSubscribeTradeDetail& d = tr.calls[0].rec;
  ExpectHead(d);
  EXPECT_EQ(d.dealDate, -1);
  EXPECT_EQ(d.dealTime, 93005);
  EXPECT_EQ(std::string(d.stockName), kZhAnsi);
  EXPECT_EQ(d.timeLimit, -1);
  EXPECT_EQ(d.rate, -1);  // -0.5 away from zero
  EXPECT_EQ(d.dealAmount, 9);
  EXPECT_EQ(d.allotStatus, 2);
  EXPECT_STREQ(d.dealNo, "D1");
  EXPECT_EQ(d.limitType, '\0');
  EXPECT_EQ(d.direction, 'm');
  EXPECT_STREQ(d.entrustNo, "E2");
}

TEST(MsExtReplies, QytSingleAnswersAndTheExtensionRecord) {
  MsSession s;
  {
    microservice::QytSubscribeOrderResponse m;
    // 40 characters are cut to the 32 the array holds.
    m.mutable_data()->set_entrustno(std::string(40, '7'));
    Recorder<QytSubscribeOrderRsp> rec;
    OnMsQytSubscribeOrder(s.get(), MsAnswer(911003, 5, MsRsp(m)), rec.Single());
    ASSERT_EQ(rec.calls.size(), 1u);
    ExpectHead(rec.calls[0].rec);
    EXPECT_EQ(rec.calls[0].errcode, 0);
    // The id each sink reports is the envelope's seqno.
    EXPECT_EQ(rec.calls[0].id, 5);
    EXPECT_EQ(std::string(rec.calls[0].rec.entrustNo), std::string(32, '7'));
  }
  {
    // An order answer without data: a success with an empty entrust number.
    Recorder<QytExtensionOrderRsp> rec;
    // A default response has no data message, yet the handler still reports success with the head
    // filled and an empty number.
    OnMsQytExtensionOrder(s.get(), MsAnswer(911015, 6, MsRsp(microservice::QytExtensionOrderResponse())),
                          rec.Single());
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].errcode, 0);
    EXPECT_STREQ(rec.calls[0].rec.entrustNo, "");
  }
  {
    microservice::QytForecastOrderResponse m;
    m.mutable_data()->set_entrustno("F1");
    Recorder<QytForecastOrderRsp> rec;
    OnMsQytForecastOrder(s.get(), MsAnswer(911021, 7, MsRsp(m)), rec.Single());
    EXPECT_STREQ(rec.calls.at(0).rec.entrustNo, "F1");
    microservice::QytDirectOrderResponse d;
    d.mutable_data()->set_entrustno("G1");
    Recorder<QytDirectOrderRsp> drec;
    OnMsQytDirectOrder(s.get(), MsAnswer(911023, 8, MsRsp(d)), drec.Single());
    EXPECT_STREQ(drec.calls.at(0).rec.entrustNo, "G1");
  }
  {
    // Texts converted to CP936 and cut to their arrays.
    std::string long_text;
    for (int i = 0; i < 100; ++i) long_text += kZhUtf8;  // 400 bytes in CP936
    microservice::CancelQytSubscribeOrderResponse c;
    c.set_data(long_text);
    Recorder<CancelQytSubscribeOrderRsp> rec;
    OnMsCancelQytSubscribeOrder(s.get(), MsAnswer(911007, 9, MsRsp(c)), rec.Single());
    // 256 is a multiple of the 4-byte unit, so the cut keeps whole copies and the first 4 bytes
    // still equal kZhAnsi.
    EXPECT_EQ(strlen(rec.calls.at(0).rec.data), 256u);
    EXPECT_EQ(std::string(rec.calls[0].rec.data, 4), kZhAnsi);
    microservice::CancelQytExtensionOrderResponse ce;
    ce.set_data(long_text);
    Recorder<CancelQytExtensionOrderRsp> erec;
    OnMsCancelQytExtensionOrder(s.get(), MsAnswer(911019, 10, MsRsp(ce)), erec.Single());
    EXPECT_EQ(strlen(erec.calls.at(0).rec.data), 128u);
    microservice::QytExtensionPreJudgeResponse p;
    p.set_data(kZhUtf8);
    Recorder<QytExtensionPreJudgeRsp> prec;
    OnMsQytExtensionPreJudge(s.get(), MsAnswer(911013, 11, MsRsp(p)), prec.Single());
    EXPECT_EQ(std::string(prec.calls.at(0).rec.data), kZhAnsi);
  }
  {
    microservice::QueryQytExtensionOrderListResponse m;
    m.set_totalcount(1);
    auto* x = m.add_data();
    // Surrounding spaces are trimmed before parsing. This record's time is hhmmssmmm, so 09:30:05
    // becomes 93005000.
    x->set_entrusttime(" 2022-09-16 09:30:05 ");
    x->set_stockname(kZhUtf8);
    x->set_stockcode("600000");
    // timelimit is text here, while the subscription record gets a number.
    x->set_timelimit("30");
    // 0.0001 scaled by 10^4 gives rate 1.
    x->set_rate("0.0001");
    x->set_amount(10);
    x->set_entruststatus("4");
    x->set_entrustno("X1");
    x->set_newenddate("20230105");
    x->set_oldenddate("20221016");
    x->set_sysdate("20220916");
    x->set_sno("S1");
    x->set_treatynumber("T1");
    x->set_otherstatus("0");
    // processstatus "2" maps to 3 and otherstatus "0" maps to 1.
    x->set_processstatus("2");
    // An empty channel gives a space.
    x->set_channel("");
    Recorder<QytExtensionOrderRecord> rec;
    // Here inner is the page alone. With totalcount 1 this is the last page, so a closing call
    // follows the record.
    OnMsQueryQytExtensionOrderList(s.get(), MsAnswer(911017, 12, MsRsp(m, "1")), rec.Paged());
    ASSERT_EQ(rec.calls.size(), 2u);
    const QytExtensionOrderRecord& r = rec.calls[0].rec;
    ExpectHead(r);
    // pos_str holds the next page, that is, the page in inner plus one.
    EXPECT_STREQ(r.pos_str, "2");
    EXPECT_EQ(r.entrustTime, 93005000);
    EXPECT_EQ(std::string(r.stockName), kZhAnsi);
    EXPECT_STREQ(r.stockCode, "600000");
    EXPECT_EQ(r.timeLimit, 30);
    EXPECT_EQ(r.rate, 1);
    EXPECT_EQ(r.amount, 10);
    EXPECT_EQ(r.entrustStatus, 4);
    EXPECT_STREQ(r.entrustNo, "X1");
    EXPECT_EQ(r.newEnddate, 20230105);
    EXPECT_EQ(r.oldEnddate, 20221016);
    EXPECT_EQ(r.sysdate, 20220916);
    EXPECT_STREQ(r.sno, "S1");
    EXPECT_STREQ(r.treatyNumber, "T1");
    EXPECT_EQ(r.otherStatus, 1);
    EXPECT_EQ(r.processStatus, 3);
    EXPECT_EQ(r.channel, ' ');
  }
}

TEST(MsExtReplies, QcRecordsConvertEveryField) {
  MsSession s;
  {
    microservice::QCQueryVoucherResponse m;
    // Code 1 marks a QC answer as a success. Any other code turns the answer into a single failure
    // call.
    m.set_code(1);
    m.set_total(1);
    auto* v = m.add_data();
    // An empty vc_type still maps to 2.
    v->set_vc_type("");
    v->set_dropid("DR1");
    // Market "1" and the code join into "SH.600000".
    v->set_market("1");
    v->set_stkcode("600000");
    v->set_startdate(20220101);
    v->set_limitdate(20221231);
    v->set_reslimit(5);
    // QC rates are scaled by 10^4, rounded, then multiplied by 100: 0.0325 gives 325 and then
    // 32500.
    v->set_floorrate("0.0325");
    v->set_upperrate("1e16");  // x10^4 then x100 beyond int64: held at the limit
    v->set_relatedcustid("RC");
    v->set_applydate(20220102);
    v->set_contractid("C1");
    v->set_applyid("A1");
    Recorder<QueryVoucherRspDetail> rec;
    // A total of 1 on page 1 of size 100 ends the list.
    OnMsQCQueryVoucher(s.get(), MsAnswer(912003, 13, MsRsp(m, "1|100")), rec.Paged());
    const QueryVoucherRspDetail& r = rec.calls.at(0).rec;
    ExpectHead(r);
    EXPECT_EQ(r.vc_type, 2);
    EXPECT_STREQ(r.dropid, "DR1");
    EXPECT_STREQ(r.symbol, "SH.600000");
    EXPECT_EQ(r.startdate, 20220101);
    EXPECT_EQ(r.limitdate, 20221231);
    EXPECT_EQ(r.reslimit, 5);
    EXPECT_EQ(r.floorrate, 32500);
    EXPECT_EQ(r.upperrate, kMax);
    EXPECT_STREQ(r.relatedcustid, "RC");
    EXPECT_EQ(r.applydate, 20220102);
    EXPECT_STREQ(r.contractid, "C1");
    EXPECT_STREQ(r.applyid, "A1");
  }
  {
    microservice::QCQueryVoucherSummaryResponse m;
    m.set_code(1);
    m.set_total(3);
    // Three spellings of one date, all of which must read as 20220916.
    const char* dates[] = {"2022.09.16", "20220916", "2022-09-16"};
    for (const char* date : dates) {
      auto* v = m.add_data();
      // Market "s" maps to the "SZHK" prefix.
      v->set_market("s");
      v->set_stkcode("000001");
      v->set_actualleftqty(77);
      v->set_startdate(date);
      v->set_floorrate("0.03255");
    }
    Recorder<QueryVoucherSummaryRspDetail> rec;
    OnMsQCQueryVoucherSummary(s.get(), MsAnswer(912005, 14, MsRsp(m, "1|100")), rec.Paged());
    ASSERT_EQ(rec.calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
      const QueryVoucherSummaryRspDetail& r = rec.calls[i].rec;
      ExpectHead(r);
      EXPECT_STREQ(r.symbol, "SZHK.000001");
      EXPECT_EQ(r.actualleftqty, 77);
      EXPECT_EQ(r.startdate, 20220916) << dates[i];
      EXPECT_EQ(r.floorrate, 32600);  // 325.5 rounds to 326 before the x100
    }
  }
  {
    microservice::QCQueryAppointmentContractResponse m;
    m.set_code(1);
    auto* a = m.add_data();
    // Market "2" gives the "SZ" prefix.
    a->set_market("2");
    a->set_stkcode("000001");
    a->set_stkname(kZhUtf8);
    a->set_sno("SN");
    a->set_hystatus("1");
    a->set_lockqty(1);
    a->set_salefrz(2);
    a->set_usedqty(3);
    a->set_backqty(4);
    // An empty exttype gives '\0', while hystatus, haveextend and specialbook keep their first
    // character.
    a->set_exttype("");
    a->set_begindate(20220101);
    a->set_backdate(20220102);
    a->set_enddate(20220103);
    a->set_realdate(20220104);
    a->set_lastdate(20220105);
    a->set_haveextend("Y");
    a->set_usedfeerate("0.0325");
    // inf is held at kMax while nan gives 0. usedfee "12.5" gives 125000, so fees get the 10^4
    // scale without the extra factor of 100 the fee rates get.
    a->set_unusedfeerate("inf");
    a->set_usedfee("12.5");
    a->set_unusedfee("nan");
    a->set_specialbook("0");
    // 200 characters are cut to the 128 of lastindex. The position handed to the sink is cut the
    // same way, so it can be sent back unchanged.
    a->set_lastindex(std::string(200, 'i'));
    Recorder<QQueryAppointmentContractRspDetail> rec;
    OnMsQCQueryAppointmentContract(s.get(), MsAnswer(912007, 15, MsRsp(m, "1")), rec.Paged());
    const auto& r = rec.calls.at(0).rec;
    ExpectHead(r);
    EXPECT_STREQ(r.symbol, "SZ.000001");
    EXPECT_EQ(std::string(r.stkname), kZhAnsi);
    EXPECT_STREQ(r.sno, "SN");
    EXPECT_EQ(r.hystatus, '1');
    EXPECT_EQ(r.lockqty + r.salefrz + r.usedqty + r.backqty, 10);
    EXPECT_EQ(r.exttype, '\0');
    EXPECT_EQ(r.begindate, 20220101);
    EXPECT_EQ(r.backdate, 20220102);
    EXPECT_EQ(r.enddate, 20220103);
    EXPECT_EQ(r.realdate, 20220104);
    EXPECT_EQ(r.lastdate, 20220105);
    EXPECT_EQ(r.haveextend, 'Y');
    EXPECT_EQ(r.usedfeerate, 32500);
    EXPECT_EQ(r.unusedfeerate, kMax);
    EXPECT_EQ(r.usedfee, 125000);
    EXPECT_EQ(r.unusedfee, 0);
    EXPECT_EQ(r.specialbook, '0');
    EXPECT_EQ(std::string(r.lastindex), std::string(128, 'i'));
    EXPECT_EQ(rec.calls[0].pos, std::string(128, 'i'));  // the handed-out position fits back into lastindex
  }
}

TEST(MsExtReplies, HongKongRecordsConvertEveryField) {
  MsSession s;
  {
    microservice::QueryHKYesterdaySettleSpotRateResponse m;
    auto* r = m.add_responselistfirst();
    // Market "5" maps to "SHHK", stored as a market text rather than a symbol prefix.
    r->set_market("5");
    // Currencies map to codes: HKD to 2 and CNY to 1.
    r->set_curcode("HKD");
    r->set_bcurcode("CNY");
    r->set_lastdate(20220915);
    // Spot rates are scaled by 10^8: 0.8765432 gives 87654320, and 0.87654325 keeps all eight
    // places.
    r->set_lastbuyrate("0.8765432");
    r->set_lastsalerate("0.87654325");
    // nextqueryindex becomes the record's pos_str.
    r->set_nextqueryindex("30");
    r->set_totalnum(0x100000064LL);  // 4294967396: low 32 bits 100
    r->set_serverid("SV");
    Recorder<HKYesterdaySettleSpotRateRecord> rec;
    // MsRsp is given no inner here: these index-walk answers carry their position in the records,
    // not in inner_param.
    OnMsQueryHKYesterdaySettleSpotRate(s.get(), MsAnswer(910057, 16, MsRsp(m)), rec.Paged());
    const auto& o = rec.calls.at(0).rec;
    ExpectHead(o);
    EXPECT_STREQ(o.market, "SHHK");
    EXPECT_EQ(o.curcode, 2);
    EXPECT_EQ(o.bcurcode, 1);
    EXPECT_EQ(o.lastdate, 20220915);
    EXPECT_EQ(o.lastbuyrate, 87654320);
    EXPECT_EQ(o.lastsalerate, 87654325);
    EXPECT_STREQ(o.pos_str, "30");
    EXPECT_EQ(o.totalnum, 100);
    EXPECT_STREQ(o.serverid, "SV");
  }
  {
    microservice::QueryHGTNoticeInfornResponse m;
    auto* r = m.add_responselistfirst();
    r->set_stkname(kZhUtf8);
    // Market "6" with code "00700" gives "SZHK.00700".
    r->set_market("6");
    r->set_zqdm("00700");
    r->set_gxdm("G1");
    r->set_gqdjrq(20220901);
    r->set_sbqsrq(20220902);
    r->set_sbjzrq(20220903);
    // ywlx and tzlb map by their own rules, pinned below: "H62X" gives 62 and "H12" gives 2.
    r->set_ywlx("H62X");
    r->set_tzlb("H12");
    r->set_tzrq(20220904);
    // Cut to the four characters zqlb holds.
    r->set_zqlb("PTXYZ");
    r->set_ltlx("N");
    r->set_qylb("HL");
    r->set_gpnf(2022);
    r->set_qycs(3);
    r->set_hkgsffrq(20220905);
    r->set_jg1(-5);
    r->set_jg2(6);
    r->set_bz("USD");
    // Ratios are scaled by 10^10, so 1.5 gives 15000000000. The 10^9 below would give 10^19, which
    // is beyond int64, so bl2 is held at kMax.
    r->set_bl1("1.5");
    r->set_bl2("1000000000");  // x10^10 beyond int64
    r->set_lx1("L1");
    r->set_lx2("L2");
    r->set_fzdm2("F2");
    r->set_fjsm1("M1");
    r->set_fjsm2("M2");
    r->set_beiy("B");
    // An empty reserve1 gives '\0'. reserve3 keeps only its low 32 bits, giving 3.
    r->set_reserve1("");
    r->set_reserve2("Q");
    r->set_reserve3(0x100000003LL);
    r->set_reserve4(4);
    r->set_reserve5(-9);
    r->set_reserve6("R6");
    r->set_qybh("QB");
    r->set_gfxz("GX");
    // "Y" gives sszt 1 and "N" gives zt 2. The lowercase "y" in the next block gives 0, so the
    // match is case-sensitive.
    r->set_sszt("Y");
    r->set_zt("N");
    r->set_sl1(11);
    r->set_sl2(12);
    r->set_nextqueryindex("3000000000");  // a 64-bit index: no negative reading
    r->set_totalnum(5000000000LL);
    Recorder<HGTNoticeInfornDetail> rec;
    OnMsQueryHGTNoticeInforn(s.get(), MsAnswer(910071, 17, MsRsp(m)), rec.Paged());
    // One record with an index below its total is marked last itself, and no closing call follows.
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].errcode, 0);
    EXPECT_TRUE(rec.calls[0].is_last);
    EXPECT_EQ(rec.calls[0].pos, "3000000000");
    const auto& o = rec.calls[0].rec;
    ExpectHead(o);
    EXPECT_EQ(std::string(o.stkname), kZhAnsi);
    EXPECT_STREQ(o.symbol, "SZHK.00700");
    EXPECT_STREQ(o.gxdm, "G1");
    EXPECT_EQ(o.gqdjrq, 20220901);
    EXPECT_EQ(o.sbqsrq, 20220902);
    EXPECT_EQ(o.sbjzrq, 20220903);
    EXPECT_EQ(o.ywlx, 62);
    EXPECT_EQ(o.tzlb, 2);
    EXPECT_EQ(o.tzrq, 20220904);
    EXPECT_STREQ(o.zqlb, "PTXY");
    EXPECT_EQ(o.ltlx, 'N');
    EXPECT_STREQ(o.qylb, "HL");
    EXPECT_EQ(o.gpnf, 2022);
    EXPECT_EQ(o.qycs, 3);
    EXPECT_EQ(o.hkgsffrq, 20220905);
    EXPECT_EQ(o.jg1, -5);
    EXPECT_EQ(o.jg2, 6);
    EXPECT_EQ(o.bz, 3);
    EXPECT_EQ(o.bl1, 15000000000LL);
    EXPECT_EQ(o.bl2, kMax);
    EXPECT_STREQ(o.lx1, "L1");
    EXPECT_STREQ(o.lx2, "L2");
    EXPECT_STREQ(o.fzdm2, "F2");
    EXPECT_STREQ(o.fjsm1, "M1");
    EXPECT_STREQ(o.fjsm2, "M2");
    EXPECT_STREQ(o.beiy, "B");
    EXPECT_EQ(o.reserve1, '\0');
    EXPECT_EQ(o.reserve2, 'Q');
    EXPECT_EQ(o.reserve3, 3);
    EXPECT_EQ(o.reserve4, 4);
    EXPECT_EQ(o.reserve5, -9);
    EXPECT_STREQ(o.reserve6, "R6");
    EXPECT_STREQ(o.qybh, "QB");
    EXPECT_STREQ(o.gfxz, "GX");
    EXPECT_EQ(o.sszt, 1);
    EXPECT_EQ(o.zt, 2);
    EXPECT_EQ(o.sl1, 11);
    EXPECT_EQ(o.sl2, 12);
    EXPECT_STREQ(o.nextqueryindex, "3000000000");
  }
  {
    // The dot rule: no market and no code give an empty symbol.
    microservice::QueryHGTNoticeInfornResponse m;
    // Only sszt is set, so market and code are both empty.
    m.add_responselistfirst()->set_sszt("y");
    Recorder<HGTNoticeInfornDetail> rec;
    OnMsQueryHGTNoticeInforn(s.get(), MsAnswer(910071, 18, MsRsp(m)), rec.Paged());
    EXPECT_STREQ(rec.calls.at(0).rec.symbol, "");
    EXPECT_EQ(rec.calls[0].rec.sszt, 0);
  }
  {
    microservice::QueryHKCompanyHisBehaviorResponse m;
    auto* r = m.add_responselistfirst();
    // sbbh is a number in the answer and text in the record.
    r->set_sbbh(5000000000LL);
    r->set_market("5");
    r->set_cdbh("CD");
    r->set_bizmsgidr("BZ");
    r->set_sysdate(20220916);
    r->set_gxdm("GX");
    // "TPSB" maps to 83. The short codes below also map to numbers: zqlb "PZ" to 3, ltlx "0" to 1,
    // qylb "GG" to 4 and sblx "CD" to 13.
    r->set_ywlx("TPSB");
    r->set_zqzh("ZH");
    r->set_zqdm("00700");
    r->set_zqlb("PZ");
    r->set_ltlx("0");
    r->set_qylb("GG");
    r->set_gpnf(2021);
    r->set_qycs(1);
    r->set_sbsl(-100);
    r->set_jg(200);
    r->set_je(300);
    r->set_fzdm("FZ");
    r->set_qsbh("QS");
    r->set_rptstatus("5");
    r->set_slbh("SL");
    r->set_slsj(123456789012LL);
    // jgdm is read as 64 bits and narrowed to int32, so 3000000000 wraps to 3000000000 minus 2^32.
    r->set_jgdm("3000000000");
    r->set_jgsm(kZhUtf8);
    r->set_bz(kZhUtf8);
    r->set_sblx("CD");
    r->set_isin("IS");
    r->set_ggbh("GG");
    r->set_yabh("YA");
    r->set_zcsl(1);
    r->set_fdsl(2);
    r->set_qqsl(3);
    r->set_nextqueryindex("8");
    r->set_totalnum(20);
    Recorder<HKCompanyHisBehaviorRecord> rec;
    OnMsQueryHKCompanyHisBehavior(s.get(), MsAnswer(910059, 19, MsRsp(m)), rec.Paged());
    const auto& o = rec.calls.at(0).rec;
    ExpectHead(o);
    EXPECT_STREQ(o.sbbh, "5000000000");
    EXPECT_STREQ(o.market, "SHHK");
    EXPECT_STREQ(o.cdbh, "CD");
    EXPECT_STREQ(o.bizmsgidr, "BZ");
    EXPECT_EQ(o.sysdate, 20220916);
    EXPECT_STREQ(o.gxdm, "GX");
    EXPECT_EQ(o.ywlx, 83);
    EXPECT_STREQ(o.zqzh, "ZH");
    EXPECT_STREQ(o.zqdm, "00700");
    EXPECT_EQ(o.zqlb, 3);
    EXPECT_EQ(o.ltlx, 1);
    EXPECT_EQ(o.qylb, 4);
    EXPECT_EQ(o.gpnf, 2021);
    EXPECT_EQ(o.qycs, 1);
    EXPECT_EQ(o.sbsl, -100);
    EXPECT_EQ(o.jg, 200);
    EXPECT_EQ(o.je, 300);
    EXPECT_STREQ(o.fzdm, "FZ");
    EXPECT_STREQ(o.qsbh, "QS");
    EXPECT_EQ(o.rptstatus, 5);
    EXPECT_STREQ(o.slbh, "SL");
    EXPECT_EQ(o.slsj, 123456789012LL);
    EXPECT_EQ(o.jgdm, static_cast<int32_t>(3000000000LL - 4294967296LL));
    EXPECT_EQ(std::string(o.jgsm), kZhAnsi);
    EXPECT_EQ(std::string(o.bz), kZhAnsi);
    EXPECT_EQ(o.sblx, 13);
    EXPECT_STREQ(o.isin, "IS");
    EXPECT_STREQ(o.ggbh, "GG");
    EXPECT_STREQ(o.yabh, "YA");
    EXPECT_EQ(o.zcsl + o.fdsl + o.qqsl, 6);
    EXPECT_STREQ(o.pos_str, "8");
    EXPECT_EQ(o.totalnum, 20);
  }
  {
    microservice::QueryHKRegisDateRightsQtyResponse m;
    auto* r = m.add_responselistfirst();
    // "H65" gives ywlx 65.
    r->set_ywlx("H65");
    r->set_stkcode("00005");
    r->set_stkbal(1000);
    r->set_bonusdate(20220930);
    r->set_nextqueryindex("1");
    r->set_totalnum(1);
    Recorder<HKRegisDateRightsQtyRecord> rec;
    OnMsQueryHKRegisDateRightsQty(s.get(), MsAnswer(910061, 20, MsRsp(m)), rec.Paged());
    const auto& o = rec.calls.at(0).rec;
    ExpectHead(o);
    EXPECT_EQ(o.ywlx, 65);
    EXPECT_STREQ(o.stkcode, "00005");
    EXPECT_EQ(o.stkbal, 1000);
    EXPECT_EQ(o.bonusdate, 20220930);
    EXPECT_STREQ(o.pos_str, "1");
    EXPECT_EQ(o.totalnum, 1);
  }
}

TEST(MsExtReplies, FundIpoAssetAndRiskRecordsConvertEveryField) {
  MsSession s;
  {
    microservice::QueryFundConfirmInfoResponse m;
    auto* r = m.add_responselistfirst();
    r->set_matchdate(20220916);
    r->set_sno("SN");
    r->set_tacode("3000000000");  // 64-bit reading: not corrupted
    r->set_taacct("TA");
    r->set_transacct("TR");
    r->set_ofcode("OF");
    r->set_ofname(kZhUtf8);
    r->set_orderdate(20220915);
    r->set_ordersno("OS");
    r->set_busitype("BT");
    r->set_businame(kZhUtf8);
    // An empty dividmethod gives '\0', while redeemtype and operway keep their first character.
    r->set_dividmethod("");
    r->set_dividmethodname(kZhUtf8);
    r->set_redeemtype("1");
    r->set_redeemtypename(kZhUtf8);
    r->set_operway("e");
    r->set_operwayname(kZhUtf8);
    // The amounts are checked only by their sum. 1+2+3+4+5 = 15 shows they pass without scaling.
    r->set_orderamt(1);
    r->set_orderqty(2);
    r->set_matchqty(3);
    r->set_matchamt(4);
    r->set_nav(5);
    r->set_sendsn("SS");
    r->set_othertaacct("OT");
    r->set_othertransacct("OR");
    r->set_otherofcode("OO");
    r->set_errcode("E1");
    r->set_errmsg(kZhUtf8);
    r->set_fee(6);
    r->set_backfare(7);
    r->set_feestamptax(8);
    r->set_agentfee(9);
    r->set_otherfee(10);
    r->set_confirmedamt(11);
    r->set_discratio(12);
    r->set_extstr2("X2");
    r->set_transqty(13);
    r->set_nextqueryindex("4");
    r->set_totalnum(9);
    Recorder<FundConfirmInfoDetail> rec;
    OnMsQueryFundConfirmInfo(s.get(), MsAnswer(910055, 21, MsRsp(m)), rec.Paged());
    const auto& o = rec.calls.at(0).rec;
    ExpectHead(o);
    EXPECT_EQ(o.matchdate, 20220916);
    EXPECT_STREQ(o.sno, "SN");
    EXPECT_EQ(o.tacode, 3000000000LL);
    EXPECT_STREQ(o.taacct, "TA");
    EXPECT_STREQ(o.transacct, "TR");
    EXPECT_STREQ(o.ofcode, "OF");
    EXPECT_EQ(std::string(o.ofname), kZhAnsi);
    EXPECT_EQ(o.orderdate, 20220915);
    EXPECT_STREQ(o.ordersno, "OS");
    EXPECT_STREQ(o.busitype, "BT");
    EXPECT_EQ(std::string(o.businame), kZhAnsi);
    EXPECT_EQ(o.dividmethod, '\0');
    EXPECT_EQ(std::string(o.dividmethodname), kZhAnsi);
    EXPECT_EQ(o.redeemtype, '1');
    EXPECT_EQ(std::string(o.redeemtypename), kZhAnsi);
    EXPECT_EQ(o.operway, 'e');
    EXPECT_EQ(std::string(o.operwayname), kZhAnsi);
    EXPECT_EQ(o.orderamt + o.orderqty + o.matchqty + o.matchamt + o.nav, 15);
    EXPECT_STREQ(o.sendsn, "SS");
    EXPECT_STREQ(o.othertaacct, "OT");
    EXPECT_STREQ(o.othertransacct, "OR");
    EXPECT_STREQ(o.otherofcode, "OO");
    EXPECT_STREQ(o.errcode, "E1");
    EXPECT_EQ(std::string(o.errmsg), kZhAnsi);
    EXPECT_EQ(o.fee + o.backfare + o.feestamptax + o.agentfee + o.otherfee + o.confirmedamt + o.discratio, 63);
    EXPECT_STREQ(o.extstr2, "X2");
    EXPECT_EQ(o.transqty, 13);
    EXPECT_EQ(o.totalnum, 9);
  }
  {
    microservice::QueryIPOLotteryDeductSeqResponse m;
    auto* r = m.add_responselistfirst();
    r->set_sysdate(20220916);
    r->set_sno("SN");
    r->set_custid("C1");
    r->set_moneytype("HKD");
    // Market "1" gives the "SH." prefix and HKD maps to 2. stktype "61" gives 25, and an empty
    // stkproperty gives 0.
    r->set_market("1");
    r->set_stkcode("732001");
    r->set_secuid("A1");
    r->set_stktype("61");
    r->set_stkproperty("");
    r->set_stkname(kZhUtf8);
    r->set_busitype("BT");
    r->set_orderdate(20220915);
    r->set_matchqty(1);
    r->set_matchprice(2);
    r->set_mateno("MN");
    r->set_ballotno("BN");
    r->set_giveupflag("1");
    r->set_hitqty(3);
    r->set_payamt(4);
    r->set_settlepayamt(5);
    r->set_paydate(20220917);
    r->set_giveupqty(6);
    r->set_giveupamt(7);
    r->set_giveupstatus("2");
    r->set_giveupable("1");
    r->set_serialno(9);
    r->set_nextqueryindex("1");
    // totalnum keeps only its low 32 bits, giving 2.
    r->set_totalnum(0x100000002LL);
    Recorder<IPOLotteryDeductSeqDetail> rec;
    OnMsQueryIPOLotteryDeductSeq(s.get(), MsAnswer(910067, 22, MsRsp(m)), rec.Paged());
    const auto& o = rec.calls.at(0).rec;
    ExpectHead(o);
    EXPECT_EQ(o.sysdate, 20220916);
    EXPECT_STREQ(o.sno, "SN");
    EXPECT_STREQ(o.custid, "C1");
    EXPECT_EQ(o.moneytype, 2);
    EXPECT_STREQ(o.symbol, "SH.732001");
    EXPECT_STREQ(o.secuid, "A1");
    EXPECT_EQ(o.stktype, 25);
    EXPECT_EQ(o.stkproperty, 0);
    EXPECT_EQ(std::string(o.stkname), kZhAnsi);
    EXPECT_STREQ(o.busitype, "BT");
    EXPECT_EQ(o.orderdate, 20220915);
    EXPECT_EQ(o.matchqty + o.matchprice, 3);
    EXPECT_STREQ(o.mateno, "MN");
    EXPECT_STREQ(o.ballotno, "BN");
    EXPECT_EQ(o.giveupflag, 1);
    EXPECT_EQ(o.hitqty + o.payamt + o.settlepayamt, 12);
    EXPECT_EQ(o.paydate, 20220917);
    EXPECT_EQ(o.giveupqty + o.giveupamt, 13);
    EXPECT_EQ(o.giveupstatus, 2);
    EXPECT_EQ(o.giveupable, 1);
    EXPECT_EQ(o.serialno, 9);
    EXPECT_STREQ(o.pos_str, "1");
    EXPECT_EQ(o.totalnum, 2);
  }
  {
    microservice::SetIPOLotteryDeductSeqResponse m;
    // The answer has two entries, yet the single sink is called once, from the first entry only.
    m.add_responselistfirst()->set_msg(kZhUtf8);
    // msgcode stays 64-bit.
    m.mutable_responselistfirst(0)->set_msgcode(5000000000LL);
    m.add_responselistfirst()->set_msg("second");
    Recorder<SetIPOLotteryDeductSeqRsp> rec;
    OnMsSetIPOLotteryDeductSeq(s.get(), MsAnswer(910069, 23, MsRsp(m)), rec.Single());
    ASSERT_EQ(rec.calls.size(), 1u);
    ExpectHead(rec.calls[0].rec);
    EXPECT_EQ(std::string(rec.calls[0].rec.msg), kZhAnsi);
    EXPECT_EQ(rec.calls[0].rec.msgcode, 5000000000LL);
  }
  {
    microservice::QueryTotalAssetDetailResponse m;
    auto* r = m.add_responselistfirst();
    // CNY maps to MONEY_TYPE 1.
    r->set_money_type("CNY");
    r->set_total_asset(-1);
    r->set_fund_total_asset(2);
    r->set_stock_total_asset(3);
    r->set_bond_total_asset(4);
    r->set_offund_total_asset(5);
    r->set_total_debt(6);
    r->set_bond_asset_rzgh(7);
    r->set_rzcs_asset(8);
    r->set_otc_gd_bank_asset(9);
    r->set_zy_debts(10);
    r->set_func_source("FS");
    r->set_stock_asset_detail(11);
    r->set_zy_wy_mktvalue(12);
    r->set_zy_mtkvalue(13);
    r->set_en_mktvalue(14);
    r->set_stock_asset_uncome(15);
    r->set_bond_asset_detail(16);
    r->set_bond_asset_zy(17);
    r->set_xyzy_asset(18);
    r->set_en_debts(19);
    r->set_total_credit_quota(20);
    r->set_credit_assure_scale(21);
    r->set_float_profit(22);
    r->set_fundassetstkwxxj(23);
    r->set_fundassetadjust_xsf(24);
    // The largest int64 passes unchanged. It is kept out of the sum below so the sum cannot
    // overflow.
    r->set_fundassetadjust_qt(kMax);
    // This second entry's 999 must not appear anywhere: only the first entry is converted.
    m.add_responselistfirst()->set_total_asset(999);
    Recorder<QueryTotalAssetDetailRsp> rec;
    OnMsQueryTotalAssetDetail(s.get(), MsAnswer(910079, 24, MsRsp(m)), rec.Single());
    ASSERT_EQ(rec.calls.size(), 1u);
    const auto& o = rec.calls[0].rec;
    ExpectHead(o);
    EXPECT_EQ(o.MONEY_TYPE, 1);
    EXPECT_EQ(o.TOTAL_ASSET, -1);
    int64_t sum = o.FUND_TOTAL_ASSET + o.STOCK_TOTAL_ASSET + o.BOND_TOTAL_ASSET + o.OFFUND_TOTAL_ASSET +
                  o.TOTAL_DEBT + o.BOND_ASSET_RZGH + o.RZCS_ASSET + o.OTC_GD_BANK_ASSET + o.ZY_DEBTS +
                  o.STOCK_ASSET_DETAIL + o.ZY_WY_MKTVALUE + o.ZY_MTKVALUE + o.EN_MKTVALUE + o.STOCK_ASSET_UNCOME +
                  o.BOND_ASSET_DETAIL + o.BOND_ASSET_ZY + o.XYZY_ASSET + o.EN_DEBTS + o.TOTAL_CREDIT_QUOTA +
                  o.CREDIT_ASSURE_SCALE + o.FLOAT_PROFIT + o.FUNDASSETSTKWXXJ + o.FUNDASSETADJUST_XSF;
    EXPECT_EQ(sum, 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19 + 20 + 21 + 22 +
                       23 + 24);
    EXPECT_EQ(o.FUNDASSETADJUST_QT, kMax);
    EXPECT_STREQ(o.FUNC_SOURCE, "FS");
  }
  {
    microservice::QueryCustRiskAssessmentInfoResponse m;
    auto* r = m.add_responselistfirst();
    // Empty one-character fields become ' ' in this record.
    r->set_paper_type("");
    r->set_organ_flag("1");
    r->set_paper_score("88");
    r->set_corp_risk_level("4");
    r->set_cif_account("CIF");
    r->set_op_entrust_way("");
    r->set_curr_date(20220916);
    // curr_time becomes hhmmssmmm, so 93005 gives 93005000.
    r->set_curr_time("93005");
    r->set_paper_answer(kZhUtf8);
    r->set_corp_begin_date("20220101");
    r->set_corp_end_date("20231231");
    r->set_cert_sn("CS");
    r->set_auth_product_type("");
    r->set_remark(kZhUtf8);
    // "0" reads as true here, while the second record's "00" reads as false.
    r->set_gt_first_flag("0");
    r->set_gt_version("V1");
    auto* r2 = m.add_responselistfirst();
    r2->set_gt_first_flag("00");
    r2->set_curr_time("99999999999999999999");  // x1000 held at the limit
    Recorder<CustRiskAssessmentInfoRecord> rec;
    // Through the last-flag sink, two records and a closing call make three calls.
    OnMsQueryCustRiskAssessmentInfo(s.get(), MsAnswer(910087, 25, MsRsp(m)), rec.Last());
    ASSERT_EQ(rec.calls.size(), 3u);
    const auto& o = rec.calls[0].rec;
    ExpectHead(o);
    EXPECT_EQ(o.paper_type, ' ');
    EXPECT_EQ(o.organ_flag, '1');
    EXPECT_EQ(o.paper_score, 88);
    EXPECT_EQ(o.corp_risk_level, 4);
    EXPECT_STREQ(o.cif_account, "CIF");
    EXPECT_EQ(o.op_entrust_way, ' ');
    EXPECT_EQ(o.curr_date, 20220916);
    EXPECT_EQ(o.curr_time, 93005000);
    EXPECT_EQ(std::string(o.paper_answer), kZhAnsi);
    EXPECT_EQ(o.corp_begin_date, 20220101);
    EXPECT_EQ(o.corp_end_date, 20231231);
    EXPECT_STREQ(o.cert_sn, "CS");
    EXPECT_EQ(o.auth_product_type, ' ');
    EXPECT_EQ(std::string(o.remark), kZhAnsi);
    EXPECT_TRUE(o.gt_first_flag);
    EXPECT_STREQ(o.gt_version, "V1");
    EXPECT_FALSE(rec.calls[1].rec.gt_first_flag);
    EXPECT_EQ(rec.calls[1].rec.curr_time, kMax);
  }
}

// ---------------------------------------------------------------- list endings

// One expected call: code, is_last, pos_str, and whether it is the head alone.
struct Step {
  // The code the sink should see; 0 for a record.
  int code;
  bool last;
  // The expected position. The recorder turns a null position into "(null)", so "" means an empty
  // string was passed.
  std::string pos;
};

// Checks the whole call sequence. Every call, closing and failure calls included, must carry the
// head and the id 30 that every list-ending case sends.
template <typename S>
void ExpectSteps(const Recorder<S>& rec, const std::vector<Step>& want, const std::string& name) {
  ASSERT_EQ(rec.calls.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(rec.calls[i].errcode, want[i].code) << name << " call " << i;
    EXPECT_EQ(rec.calls[i].is_last, want[i].last) << name << " call " << i;
    EXPECT_EQ(rec.calls[i].pos, want[i].pos) << name << " call " << i;
    EXPECT_EQ(rec.calls[i].id, 30) << name;
    ExpectHead(rec.calls[i].rec);
  }
}

// n record calls with pos, the last of them marked `last_marked`, then an optional closing call.
std::vector<Step> Records(int n, const std::string& pos, bool last_marked, bool closing) {
  // Only the final record can carry last, and only when last_marked is set. The closing call has
  // code 14020, is_last true and an empty position.
  std::vector<Step> steps;
  for (int i = 0; i < n; ++i) steps.push_back({0, last_marked && i == n - 1, pos});
  if (closing) steps.push_back({14020, true, ""});
  return steps;
}

TEST(MsExtReplies, QytSubscriptionPagesEndByTotalCount) {
  MsSession s;
  // Page 2 of 250 gives 2×100 = 200 < 250, so the final record is marked last with position "3".
  // Page 3 gives 300 ≥ 250, so the records stay unmarked and a closing call follows. Page
  // 2147483647 still yields position 2147483648, while a page times size beyond int64 ends the
  // list.
  struct Case {
    const char* name;
    int records;
    int64_t total;
    const char* inner;
    std::vector<Step> want;
  } cases[] = {
      {"page 2 of 250", 100, 250, "2|100", Records(100, "3", true, false)},
      {"page 3 of 250", 50, 250, "3|100", Records(50, "4", false, true)},
      {"no record", 0, 0, "1|100", Records(0, "", false, true)},
      {"no record, no page", 0, 7, "", Records(0, "", false, true)},
      {"page at the int32 limit", 1, kMax, "2147483647|100", Records(1, "2147483648", true, false)},
      {"product beyond int64", 1, kMax, "9223372036854775807|100", Records(1, "9223372036854775807", false, true)},
  };
  for (const Case& c : cases) {
    microservice::QueryQytSubscribeOrderListResponse m;
    m.set_totalcount(c.total);
    for (int i = 0; i < c.records; ++i) m.add_data()->set_entrustno("E" + std::to_string(i));
    Recorder<QytSubscribeOrderRecord> rec;
    OnMsQueryQytSubscribeOrderList(s.get(), MsAnswer(911005, 30, MsRsp(m, c.inner)), rec.Paged());
    ExpectSteps(rec, c.want, c.name);
    // A closing or failure call carries the head and nothing else.
    if (!rec.calls.empty() && rec.calls.back().errcode != 0) {
      EXPECT_STREQ(rec.calls.back().rec.entrustNo, "") << c.name;  // head alone
    }
  }
  // The trade list ends the same way.
  microservice::QueryQytSubscribeTradeListResponse t;
  // Page 1 with two records and a total of 2 ends the list, and the position is still the page
  // plus one.
  t.set_totalcount(2);
  t.add_data();
  t.add_data();
  Recorder<QytSubscribeTradeDetail> rec;
  OnMsQueryQytSubscribeTradeList(s.get(), MsAnswer(911011, 30, MsRsp(t, "1|100")), rec.Paged());
  ExpectSteps(rec, Records(2, "2", false, true), "trades");
}

TEST(MsExtReplies, QytExtensionPagesEndBelowAFullPage) {
  MsSession s;
  // Here inner is the page alone and the page size is 100: page 2 of 200 ends at 200, and page 3
  // of 250 ends at 300. An unreadable page gives one 14004 call and delivers none of the 100
  // records.
  struct Case {
    const char* name;
    int records;
    int64_t total;
    const char* inner;
    std::vector<Step> want;
  } cases[] = {
      {"page 2 of 250", 100, 250, "2", Records(100, "3", true, false)},
      {"page 3 of 250", 50, 250, "3", Records(50, "4", false, true)},
      {"page 2 of 200", 100, 200, "2", Records(100, "3", false, true)},
      {"no record", 0, 0, "", Records(0, "", false, true)},
      // No page in the answer: no position to hand out (not page 1 again).
      {"unreadable page", 100, 250, "abc", {{14004, true, ""}}},
  };
  for (const Case& c : cases) {
    microservice::QueryQytExtensionOrderListResponse m;
    m.set_totalcount(c.total);
    for (int i = 0; i < c.records; ++i) m.add_data()->set_entrustno("X");
    Recorder<QytExtensionOrderRecord> rec;
    OnMsQueryQytExtensionOrderList(s.get(), MsAnswer(911017, 30, MsRsp(m, c.inner)), rec.Paged());
    ExpectSteps(rec, c.want, c.name);
    if (!rec.calls.empty() && rec.calls.back().errcode != 0) {
      EXPECT_STREQ(rec.calls.back().rec.entrustNo, "") << c.name;
    }
  }
  // The failure text names the request id.
  microservice::QueryQytExtensionOrderListResponse m;
  m.add_data();
  Recorder<QytExtensionOrderRecord> rec;
  OnMsQueryQytExtensionOrderList(s.get(), MsAnswer(911017, 30, MsRsp(m, "abc")), rec.Paged());
  EXPECT_EQ(rec.calls.at(0).errmsg, "parse inner_param failed, request_id:30");
}

TEST(MsExtReplies, QcPagesEndByTotalAndContractsBelowTheNumberAsked) {
  MsSession s;
  // Voucher and summary end the same way. A total of 0, or no records, ends with the closing call
  // whatever the page, and the records carry an empty position. Page 1 of 150 continues with
  // position "2". "1-100" lacks the separator and gives 14004.
  struct Case {
    const char* name;
    int records;
    int total;
    const char* inner;
    std::vector<Step> want;
  } cases[] = {
      {"page 1 of 150", 100, 150, "1|100", Records(100, "2", true, false)},
      {"page 2 of 150", 50, 150, "2|100", Records(50, "3", false, true)},
      {"no total, 3 records", 3, 0, "1|100", Records(3, "", false, true)},
      {"no total, no record", 0, 0, "1|100", Records(0, "", false, true)},
      {"total but no record", 0, 500, "1|100", Records(0, "", false, true)},
      {"unreadable page", 2, 500, "1-100", {{14004, true, ""}}},
  };
  for (const Case& c : cases) {
    microservice::QCQueryVoucherResponse m;
    m.set_code(1);
    m.set_total(c.total);
    for (int i = 0; i < c.records; ++i) m.add_data()->set_dropid("D");
    Recorder<QueryVoucherRspDetail> rec;
    OnMsQCQueryVoucher(s.get(), MsAnswer(912003, 30, MsRsp(m, c.inner)), rec.Paged());
    ExpectSteps(rec, c.want, c.name);
    microservice::QCQueryVoucherSummaryResponse sm;
    sm.set_code(1);
    sm.set_total(c.total);
    for (int i = 0; i < c.records; ++i) sm.add_data()->set_stkcode("600000");
    Recorder<QueryVoucherSummaryRspDetail> srec;
    OnMsQCQueryVoucherSummary(s.get(), MsAnswer(912005, 30, MsRsp(sm, c.inner)), srec.Paged());
    ExpectSteps(srec, c.want, std::string("summary ") + c.name);
  }
  // Contracts have no total. A page is complete when it holds as many records as inner asks, and
  // each record's position is its own lastindex. Fewer records than asked end with a closing call,
  // and asking for "0" counts as unreadable.
  struct Contract {
    const char* name;
    int records;
    const char* inner;
    std::vector<Step> want;
  } contracts[] = {
      {"full page", 3, "3", {{0, false, "i0"}, {0, false, "i1"}, {0, true, "i2"}}},
      {"short page", 2, "3", {{0, false, "i0"}, {0, false, "i1"}, {14020, true, ""}}},
      {"no record", 0, "3", {{14020, true, ""}}},
      {"number asked unreadable", 2, "0", {{14004, true, ""}}},
  };
  for (const Contract& c : contracts) {
    microservice::QCQueryAppointmentContractResponse m;
    m.set_code(1);
    for (int i = 0; i < c.records; ++i) m.add_data()->set_lastindex("i" + std::to_string(i));
    Recorder<QQueryAppointmentContractRspDetail> rec;
    OnMsQCQueryAppointmentContract(s.get(), MsAnswer(912007, 30, MsRsp(m, c.inner)), rec.Paged());
    ExpectSteps(rec, c.want, c.name);
  }
}

// Adds one record that carries only a walk index and a total. Every index-walk answer type has
// these two fields.
template <typename List>
void AddIndexed(List* list, const char* next, int64_t total) {
  auto* r = list->add_responselistfirst();
  r->set_nextqueryindex(next);
  r->set_totalnum(total);
}

TEST(MsExtReplies, IndexWalksEndByTotalNegativeIndexOrEmptyIndex) {
  MsSession s;
  // Rates and behavior hand every record the last record's index, while notices hand each record
  // its own. A last index that reaches the total ends the walk with a closing call. A negative
  // index stops delivery at that record, then the closing call follows. An empty last index closes
  // the rates but leaves behavior and notices marked last. 3000000000 is read in 64 bits and
  // counts as positive.
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int64_t>> records;  // nextqueryindex, totalnum
    std::vector<Step> rates;     // exchange-rate answer
    std::vector<Step> behavior;  // declaration history (and register date, IPO)
    std::vector<Step> notice;    // notices: each record's own index
  } cases[] = {
      {"more to come", {{"10", 100}, {"20", 100}, {"30", 100}},
       Records(3, "30", true, false), Records(3, "30", true, false),
       {{0, false, "10"}, {0, false, "20"}, {0, true, "30"}}},
      {"total reached", {{"10", 30}, {"20", 30}, {"30", 30}},
       Records(3, "30", false, true), Records(3, "30", false, true),
       {{0, false, "10"}, {0, false, "20"}, {0, false, "30"}, {14020, true, ""}}},
      {"empty last index", {{"10", 0}, {"", 0}},
       Records(2, "", false, true), Records(2, "", true, false), {{0, false, "10"}, {0, true, ""}}},
      {"negative index stops the walk", {{"10", 0}, {"-1", 0}, {"30", 0}},
       Records(1, "30", false, true), Records(1, "30", false, true), {{0, false, "10"}, {14020, true, ""}}},
      {"a 64-bit index is no negative one", {{"3000000000", 0}},
       Records(1, "3000000000", true, false), Records(1, "3000000000", true, false), {{0, true, "3000000000"}}},
      {"no record", {}, {{14020, true, ""}}, {{14020, true, ""}}, {{14020, true, ""}}},
  };
  for (const Case& c : cases) {
    microservice::QueryHKYesterdaySettleSpotRateResponse rates;
    microservice::QueryHKCompanyHisBehaviorResponse behavior;
    microservice::QueryHKRegisDateRightsQtyResponse regis;
    microservice::QueryIPOLotteryDeductSeqResponse ipo;
    microservice::QueryHGTNoticeInfornResponse notice;
    // The same records go into all five answers, so one table drives them all.
    for (auto [next, total] : c.records) {
      AddIndexed(&rates, next, total);
      AddIndexed(&behavior, next, total);
      AddIndexed(&regis, next, total);
      AddIndexed(&ipo, next, total);
      AddIndexed(&notice, next, total);
    }
    Recorder<HKYesterdaySettleSpotRateRecord> r1;
    OnMsQueryHKYesterdaySettleSpotRate(s.get(), MsAnswer(910057, 30, MsRsp(rates)), r1.Paged());
    ExpectSteps(r1, c.rates, std::string("rates: ") + c.name);
    Recorder<HKCompanyHisBehaviorRecord> r2;
    OnMsQueryHKCompanyHisBehavior(s.get(), MsAnswer(910059, 30, MsRsp(behavior)), r2.Paged());
    ExpectSteps(r2, c.behavior, std::string("behavior: ") + c.name);
    Recorder<HKRegisDateRightsQtyRecord> r3;
    OnMsQueryHKRegisDateRightsQty(s.get(), MsAnswer(910061, 30, MsRsp(regis)), r3.Paged());
    // The register-date and IPO walks must behave exactly like the behavior walk.
    ExpectSteps(r3, c.behavior, std::string("register: ") + c.name);
    Recorder<IPOLotteryDeductSeqDetail> r4;
    OnMsQueryIPOLotteryDeductSeq(s.get(), MsAnswer(910067, 30, MsRsp(ipo)), r4.Paged());
    ExpectSteps(r4, c.behavior, std::string("ipo: ") + c.name);
    Recorder<HGTNoticeInfornDetail> r5;
    OnMsQueryHGTNoticeInforn(s.get(), MsAnswer(910071, 30, MsRsp(notice)), r5.Paged());
    ExpectSteps(r5, c.notice, std::string("notice: ") + c.name);
  }
}

TEST(MsExtReplies, FundConfirmationsCloseOnlyOnAStopAndRisksAlways) {
  MsSession s;
  // A complete page gets no closing call even though the total of 100 is not reached. Only a
  // negative index ends the list with the closing call, after the records before it.
  struct Case {
    const char* name;
    std::vector<const char*> indexes;
    std::vector<Step> want;
  } cases[] = {
      {"complete page", {"1", "2", "3"}, {{0, false, "1"}, {0, false, "2"}, {0, true, "3"}}},
      {"stopped", {"1", "-5", "3"}, {{0, false, "1"}, {14020, true, ""}}},
      {"3000000000 is no stop", {"3000000000"}, {{0, true, "3000000000"}}},
      {"no record", {}, {{14020, true, ""}}},
  };
  for (const Case& c : cases) {
    microservice::QueryFundConfirmInfoResponse m;
    for (const char* idx : c.indexes) AddIndexed(&m, idx, 100);
    Recorder<FundConfirmInfoDetail> rec;
    OnMsQueryFundConfirmInfo(s.get(), MsAnswer(910055, 30, MsRsp(m)), rec.Paged());
    ExpectSteps(rec, c.want, c.name);
  }
  // Risk assessment always ends with a closing call through the last-flag sink, after zero, one or
  // two records, and none of those records is marked last.
  for (int n : {0, 1, 2}) {
    microservice::QueryCustRiskAssessmentInfoResponse m;
    for (int i = 0; i < n; ++i) m.add_responselistfirst()->set_cif_account("C");
    Recorder<CustRiskAssessmentInfoRecord> rec;
    OnMsQueryCustRiskAssessmentInfo(s.get(), MsAnswer(910087, 30, MsRsp(m)), rec.Last());
    ASSERT_EQ(rec.calls.size(), static_cast<size_t>(n + 1)) << n;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(rec.calls[i].errcode, 0);
      EXPECT_FALSE(rec.calls[i].is_last);
      EXPECT_STREQ(rec.calls[i].rec.cif_account, "C");
    }
    EXPECT_EQ(rec.calls[n].errcode, 14020);
    EXPECT_TRUE(rec.calls[n].is_last);
    // The closing record is the head alone.
    EXPECT_STREQ(rec.calls[n].rec.cif_account, "");
    ExpectHead(rec.calls[n].rec);
  }
}

// ---------------------------------------------------------------- failures after sending

zor::Htpp Garbage(int msgtype) {
  // The data does not parse as an answer, so the handler reports 14006 with the seqno, msgtype and
  // cid in the text.
  zor::Htpp h;
  h.set_msgtype(msgtype);
  h.set_seqno(30);
  h.set_cid("S1");
  h.set_data("\xff\xff\xff");
  return h;
}

// The transport's own answer to a frame it could not write.
zor::Htpp LocalFailure(int msgtype) {
  // The data is a biz_adapter response rather than a MicroServiceCommRsp. The expected outcome is
  // 14037 with "14003|send failed".
  biz_adapter::MicroServiceResponse r;
  r.set_call_status(false);
  r.set_error_code("14003");
  r.set_error_info("send failed");
  zor::Htpp h;
  h.set_msgtype(msgtype);
  h.set_seqno(30);
  h.set_cid("S1");
  r.SerializeToString(h.mutable_data());
  return h;
}

// Runs a paged handler with a fresh recorder and returns the calls it saw, so a handler can be
// passed in as a value.
template <typename S, typename Handler>
std::vector<Got<S>> RunPaged(MsSession& s, Handler handler, const zor::Htpp& h) {
  Recorder<S> rec;
  handler(s.get(), h, rec.Paged());
  return rec.calls;
}

TEST(MsExtReplies, FailuresAfterSendingAreOneCallWithTheHeadAlone) {
  MsSession s;
  microservice::QytSubscribeOrderResponse order;
  order.mutable_data()->set_entrustno("E1");
  microservice::MicroServiceCommRsp bad_list = MsRsp(order);
  // The envelope and answer are valid, but the list bytes do not parse as the order message.
  bad_list.set_responselistfirst("\xff\xff");
  // Each failure yields exactly one call that has the head only, an empty entrust number and the
  // envelope's id.
  struct Case {
    const char* name;
    zor::Htpp answer;
    int code;
    std::string text;
  } cases[] = {
      {"unparsable", Garbage(911003), 14006, "Parse failed, seqno:30, msgtype:911003, cid:S1"},
      {"unparsable list", MsAnswer(911003, 30, bad_list), 14006, "Parse responselistfirst failed"},
      {"service error", MsAnswer(911003, 30, MsFailure("E9", "refused", "X")), 14037, "E9|refusedX"},
      {"not written", LocalFailure(911003), 14037, "14003|send failed"},
  };
  for (const Case& c : cases) {
    Recorder<QytSubscribeOrderRsp> rec;
    OnMsQytSubscribeOrder(s.get(), c.answer, rec.Single());
    ASSERT_EQ(rec.calls.size(), 1u) << c.name;
    EXPECT_EQ(rec.calls[0].errcode, c.code) << c.name;
    EXPECT_EQ(rec.calls[0].errmsg, c.text) << c.name;
    EXPECT_EQ(rec.calls[0].id, 30);
    ExpectHead(rec.calls[0].rec);
    EXPECT_STREQ(rec.calls[0].rec.entrustNo, "") << c.name;
  }
  // A list: the same in one call, last, without a position.
  for (const zor::Htpp& h : {LocalFailure(912003), Garbage(912003)}) {
    auto calls = RunPaged<QueryVoucherRspDetail>(s, OnMsQCQueryVoucher, h);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].is_last);
    EXPECT_EQ(calls[0].pos, "");
    // The garbage envelope is recognised by its data bytes, which picks 14006 for it and 14037 for
    // the local failure.
    EXPECT_EQ(calls[0].errcode, h.data() == "\xff\xff\xff" ? 14006 : 14037);
  }
  EXPECT_EQ(RunPaged<QueryVoucherRspDetail>(s, OnMsQCQueryVoucher, LocalFailure(912003))[0].errmsg,
            "14003|send failed");
  // A service failure in an index walk also ends in one call, marked last.
  auto walk = RunPaged<HKRegisDateRightsQtyRecord>(s, OnMsQueryHKRegisDateRightsQty,
                                                   MsAnswer(910061, 30, MsFailure("-1", "", "")));
  ASSERT_EQ(walk.size(), 1u);
  EXPECT_EQ(walk[0].errcode, 14037);
  EXPECT_TRUE(walk[0].is_last);
}

TEST(MsExtReplies, AQcResultCodeOtherThanOneIsAFailureInCp936) {
  MsSession s;
  microservice::QCQueryAppointmentContractResponse m;
  m.set_code(0);
  // The 300 extra bytes push the error text past 256 bytes.
  m.set_msg(kZhUtf8 + std::string(300, 'x'));
  m.add_data()->set_sno("S");
  Recorder<QQueryAppointmentContractRspDetail> rec;
  // Code 0 fails even with a record present, and the record is not delivered.
  OnMsQCQueryAppointmentContract(s.get(), MsAnswer(912007, 30, MsRsp(m, "20")), rec.Paged());
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].errcode, 14037);
  EXPECT_TRUE(rec.calls[0].is_last);
  EXPECT_EQ(rec.calls[0].pos, "");
  EXPECT_STREQ(rec.calls[0].rec.sno, "");
  // The text in the code page of every error text, cut to the record's 256 bytes.
  std::string want = Cp936("code:0, msg:" + kZhUtf8 + std::string(300, 'x') + ", request_id:30").substr(0, 256);
  EXPECT_EQ(rec.calls[0].errmsg, want);

  microservice::QCQueryVoucherResponse v;
  // A negative code fails too. ASCII text comes through the CP936 conversion unchanged.
  v.set_code(-3);
  v.set_msg("busy");
  Recorder<QueryVoucherRspDetail> vrec;
  OnMsQCQueryVoucher(s.get(), MsAnswer(912003, 31, MsRsp(v, "1|100")), vrec.Paged());
  ASSERT_EQ(vrec.calls.size(), 1u);
  EXPECT_EQ(vrec.calls[0].errmsg, "code:-3, msg:busy, request_id:31");
}

}  // namespace
}  // namespace ms_ext_test
}  // namespace ZOR
