/*
 * Unpacks micro-service answers into the caller's fixed structs and hands them to a sink keyed by
 * the answer's seqno. There are three shapes: single results (Qyt orders and first-record lists),
 * lists continued by page number (Qyt and QC), and lists walked by each record's nextqueryindex
 * (Hong Kong connect, fund confirmation, IPO deductions). Each handler parses the frame into an
 * ErrorInfo and, on failure, closes the list with one call through CloseList. Otherwise it feeds
 * the records to DeliverPage or DeliverRecords with a Convert overload and a position callback.
 * The Convert overloads read text with saturating helpers, scale decimals by powers of ten and
 * copy text into fixed arrays.
 */
#include "3rd_tdapi/ext/micro_service_replies.h"

#include <cstdlib>
#include <string>

#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/microservice/ms_numbers.h"

namespace ZOR {
namespace {

// ---------------------------------------------------------------- readings

// A text read as a decimal integer (64-bit, saturating), then its low bits.
int16_t Int16Of(const std::string& text) { return Low16Of(DecimalValue(text)); }
// Reads the text through DecimalValue and keeps the low 32 bits, so a date such as "20220916"
// comes through unchanged.
int32_t Int32Of(const std::string& text) { return Low32Of(DecimalValue(text)); }
// The service's status plus one, in 16 bits (wrapping, never undefined).
int16_t StatusPlusOne(const std::string& text) {
  // The cast to unsigned makes the addition wrap instead of overflowing; a service status of "0"
  // becomes 1 and "4" becomes 5, before Low16Of keeps the low 16 bits.
  return Low16Of(static_cast<int64_t>(static_cast<uint64_t>(DecimalValue(text)) + 1u));
}
// Used for the HGT notice flags: first byte 'Y' gives 1, 'N' gives 2, any other byte 0.
int32_t YesNo(const std::string& text) {
  const char c = FirstByte(text);
  return c == 'Y' ? 1 : c == 'N' ? 2 : 0;
}

// ---------------------------------------------------------------- record conversions

void Convert(const microservice::QytSubscribeOrderRecord& r, QytSubscribeOrderRecord* o) {
  // One service timestamp is split into the struct's separate date and time fields.
  const QytDateTime at = SplitQytDateTime(r.entrusttime());
  o->entrustDate = at.date;
  o->entrustTime = at.time;
  CopyAnsi(o->stockName, r.stockname());
  CopyText(o->stockCode, r.stockcode().c_str());
  // timelimit is already a number here, so only Low32Of applies, whereas text values go through
  // Int32Of.
  o->timeLimit = Low32Of(r.timelimit());
  // ScaledDecimal with 4 places: a rate text of "3.25" becomes 32500.
  o->rate = ScaledDecimal(r.rate(), 4);
  o->amount = r.amount();
  o->dealAmount = r.dealamount();
  o->entrustStatus = Int16Of(r.entruststatus());
  // otherStatus is shifted up by one from the service's value, so a service 0 arrives as 1.
  o->otherStatus = StatusPlusOne(r.otherstatus());
  o->enType = QytEnTypeFromText(r.entype());
  CopyText(o->entrustNo, r.entrustno().c_str());
  o->validStartTime = ParseDateTimeText(r.validstarttime());
  o->validEndTime = ParseDateTimeText(r.validendtime());
  o->limitType = FirstByte(r.limittype());
  o->minTimeLimit = Low32Of(r.mintimelimit());
  o->adminRate = ScaledDecimal(r.adminrate(), 4);
  o->minAmount = r.minamount();
}

void Convert(const microservice::QytSubscribeTradeDetail& r, QytSubscribeTradeDetail* o) {
  // Deal time is split into date and time like the order's entrust time.
  const QytDateTime at = SplitQytDateTime(r.dealtime());
  o->dealDate = at.date;
  o->dealTime = at.time;
  CopyAnsi(o->stockName, r.stockname());
  CopyText(o->stockCode, r.stockcode().c_str());
  o->timeLimit = Low32Of(r.timelimit());
  o->rate = ScaledDecimal(r.rate(), 4);
  o->dealAmount = r.dealamount();
  o->allotStatus = Int16Of(r.allotstatus());
  CopyText(o->dealNo, r.dealno().c_str());
  o->limitType = FirstByte(r.limittype());
  o->direction = QytDirectionFromText(r.direction());
  CopyText(o->entrustNo, r.entrustno().c_str());
}

void Convert(const microservice::QytExtensionOrderRecord& r, QytExtensionOrderRecord* o) {
  // Extension orders keep entrust time in one field, read by QytEntrustTime, instead of a date and
  // time pair.
  o->entrustTime = QytEntrustTime(r.entrusttime());
  CopyAnsi(o->stockName, r.stockname());
  CopyText(o->stockCode, r.stockcode().c_str());
  o->timeLimit = Int32Of(r.timelimit());
  o->rate = ScaledDecimal(r.rate(), 4);
  o->amount = r.amount();
  o->entrustStatus = Int16Of(r.entruststatus());
  CopyText(o->entrustNo, r.entrustno().c_str());
  o->newEnddate = Int32Of(r.newenddate());
  o->oldEnddate = Int32Of(r.oldenddate());
  o->sysdate = Int32Of(r.sysdate());
  CopyText(o->sno, r.sno().c_str());
  CopyText(o->treatyNumber, r.treatynumber().c_str());
  // Both statuses shift up by one, like otherStatus of the subscription orders.
  o->otherStatus = StatusPlusOne(r.otherstatus());
  o->processStatus = StatusPlusOne(r.processstatus());
  o->channel = FirstByte(r.channel(), ' ');
}

// A QC rate: decimal text x 10^4, rounded, then x 100.
int64_t QcRate(const std::string& text) { return SaturatingMul(ScaledDecimal(text, 4), 100); }

void Convert(const microservice::QueryVoucherRspDeatil& r, QueryVoucherRspDetail* o) {
  // The voucher type code is mapped by VoucherTypeFromCode and narrowed to 16 bits.
  o->vc_type = static_cast<int16_t>(VoucherTypeFromCode(r.vc_type()));
  CopyText(o->dropid, r.dropid().c_str());
  // The symbol is composed from market and stock code with false as the last argument, where the
  // HGT notice and IPO records pass true.
  MsSymbol(o->symbol, r.market(), r.stkcode(), false);
  o->startdate = r.startdate();
  o->limitdate = r.limitdate();
  o->reslimit = r.reslimit();
  // QcRate scales by 10^4 and then by 100: a floor rate of "0.05" gives 500, then 50000.
  o->floorrate = QcRate(r.floorrate());
  o->upperrate = QcRate(r.upperrate());
  CopyText(o->relatedcustid, r.relatedcustid().c_str());
  o->applydate = r.applydate();
  CopyText(o->contractid, r.contractid().c_str());
  CopyText(o->applyid, r.applyid().c_str());
}

void Convert(const microservice::QueryVoucherSummaryRspDetail& r, QueryVoucherSummaryRspDetail* o) {
  MsSymbol(o->symbol, r.market(), r.stkcode(), false);
  o->actualleftqty = r.actualleftqty();
  // 2022.09.16 and 2022-09-16 both read as 20220916.
  std::string digits;
  // Only '.' and '-' are dropped before Int32Of reads the text; any other character stays in it.
  for (char c : r.startdate())
    if (c != '.' && c != '-') digits += c;
  o->startdate = Int32Of(digits);
  o->floorrate = QcRate(r.floorrate());
}

void Convert(const microservice::QQueryAppointmentContractRspDeatil& r, QQueryAppointmentContractRspDetail* o) {
  MsSymbol(o->symbol, r.market(), r.stkcode(), false);
  CopyAnsi(o->stkname, r.stkname());
  CopyText(o->sno, r.sno().c_str());
  o->hystatus = FirstByte(r.hystatus());
  o->lockqty = r.lockqty();
  o->salefrz = r.salefrz();
  o->usedqty = r.usedqty();
  o->backqty = r.backqty();
  o->exttype = FirstByte(r.exttype());
  o->begindate = r.begindate();
  o->backdate = r.backdate();
  o->enddate = r.enddate();
  o->realdate = r.realdate();
  o->lastdate = r.lastdate();
  o->haveextend = FirstByte(r.haveextend());
  // Fee rates keep six decimal places and fees four: "0.000123" becomes 123 and a fee of "1.5"
  // becomes 15000.
  o->usedfeerate = ScaledDecimal(r.usedfeerate(), 6);
  o->unusedfeerate = ScaledDecimal(r.unusedfeerate(), 6);
  o->usedfee = ScaledDecimal(r.usedfee(), 4);
  o->unusedfee = ScaledDecimal(r.unusedfee(), 4);
  o->specialbook = FirstByte(r.specialbook());
  CopyText(o->lastindex, r.lastindex().c_str());
}

void Convert(const microservice::HKYesterdaySettleSpotRateRecord& r, const std::string& pos,
             HKYesterdaySettleSpotRateRecord* o) {
  // The market number becomes its name text, and both currency codes become currency numbers
  // narrowed to 16 bits.
  CopyText(o->market, MsMarketCodeToName(r.market()));
  o->curcode = static_cast<int16_t>(CurrencyTypeFromText(r.curcode()));
  o->bcurcode = static_cast<int16_t>(CurrencyTypeFromText(r.bcurcode()));
  o->lastdate = r.lastdate();
  // Buy and sell rates keep eight decimal places: "0.91234567" becomes 91234567.
  o->lastbuyrate = ScaledDecimal(r.lastbuyrate(), 8);
  o->lastsalerate = ScaledDecimal(r.lastsalerate(), 8);
  // For spot rates WalkByIndex passes the page's last index, so every record of a page carries the
  // same position.
  CopyText(o->pos_str, pos.c_str());
  o->totalnum = Low32Of(r.totalnum());
  CopyText(o->serverid, r.serverid().c_str());
}

// The walk position is unused here: the record keeps its own nextqueryindex, copied at the end.
void Convert(const microservice::HGTNoticeInforn& r, const std::string&, HGTNoticeInfornDetail* o) {
  CopyAnsi(o->stkname, r.stkname());
  MsSymbol(o->symbol, r.market(), r.zqdm(), true);
  CopyText(o->gxdm, r.gxdm().c_str());
  o->gqdjrq = r.gqdjrq();
  o->sbqsrq = r.sbqsrq();
  o->sbjzrq = r.sbjzrq();
  o->ywlx = HGTBusinessTypeFromCode(r.ywlx().c_str());
  o->tzlb = HGTNoticeTypeFromCode(r.tzlb().c_str());
  o->tzrq = r.tzrq();
  CopyText(o->zqlb, r.zqlb().c_str());
  o->ltlx = FirstByte(r.ltlx());
  CopyText(o->qylb, r.qylb().c_str());
  o->gpnf = r.gpnf();
  o->qycs = r.qycs();
  o->hkgsffrq = r.hkgsffrq();
  o->jg1 = r.jg1();
  o->jg2 = r.jg2();
  o->bz = CurrencyTypeFromText(r.bz());
  // Ratios keep ten decimal places, so "0.5" becomes 5000000000.
  o->bl1 = ScaledDecimal(r.bl1(), 10);
  o->bl2 = ScaledDecimal(r.bl2(), 10);
  CopyText(o->lx1, r.lx1().c_str());
  CopyText(o->lx2, r.lx2().c_str());
  CopyText(o->fzdm2, r.fzdm2().c_str());
  CopyText(o->fjsm1, r.fjsm1().c_str());
  CopyText(o->fjsm2, r.fjsm2().c_str());
  CopyText(o->beiy, r.beiy().c_str());
  o->reserve1 = FirstByte(r.reserve1());
  o->reserve2 = FirstByte(r.reserve2());
  o->reserve3 = Low32Of(r.reserve3());
  o->reserve4 = Low32Of(r.reserve4());
  o->reserve5 = r.reserve5();
  CopyText(o->reserve6, r.reserve6().c_str());
  CopyText(o->qybh, r.qybh().c_str());
  CopyText(o->gfxz, r.gfxz().c_str());
  o->sszt = YesNo(r.sszt());
  o->zt = YesNo(r.zt());
  o->sl1 = r.sl1();
  o->sl2 = r.sl2();
  CopyText(o->nextqueryindex, r.nextqueryindex().c_str());
}

void Convert(const microservice::HKCompanyHisBehaviorRecord& r, const std::string& pos,
             HKCompanyHisBehaviorRecord* o) {
  // sbbh is a number in the answer and text in the struct, so it is written in decimal first.
  CopyText(o->sbbh, std::to_string(r.sbbh()).c_str());
  CopyText(o->market, MsMarketCodeToName(r.market()));
  CopyText(o->cdbh, r.cdbh().c_str());
  CopyText(o->bizmsgidr, r.bizmsgidr().c_str());
  o->sysdate = r.sysdate();
  CopyText(o->gxdm, r.gxdm().c_str());
  // The coded fields ywlx, zqlb, ltlx, qylb and sblx each go through their own mapping and are
  // narrowed to 16 bits.
  o->ywlx = static_cast<int16_t>(HKBusinessTypeFromCode(r.ywlx()));
  CopyText(o->zqzh, r.zqzh().c_str());
  CopyText(o->zqdm, r.zqdm().c_str());
  o->zqlb = static_cast<int16_t>(HKSecurityCategoryFromCode(r.zqlb()));
  o->ltlx = static_cast<int16_t>(HKCirculationTypeFromCode(r.ltlx()));
  o->qylb = static_cast<int16_t>(HKRightsCategoryFromCode(r.qylb()));
  o->gpnf = r.gpnf();
  o->qycs = r.qycs();
  o->sbsl = r.sbsl();
  o->jg = r.jg();
  o->je = r.je();
  CopyText(o->fzdm, r.fzdm().c_str());
  CopyText(o->qsbh, r.qsbh().c_str());
  o->rptstatus = Int16Of(r.rptstatus());
  CopyText(o->slbh, r.slbh().c_str());
  o->slsj = r.slsj();
  o->jgdm = Int32Of(r.jgdm());
  CopyAnsi(o->jgsm, r.jgsm());
  CopyAnsi(o->bz, r.bz());
  o->sblx = static_cast<int16_t>(HKDeclareTypeFromCode(r.sblx()));
  CopyText(o->isin, r.isin().c_str());
  CopyText(o->ggbh, r.ggbh().c_str());
  CopyText(o->yabh, r.yabh().c_str());
  o->zcsl = r.zcsl();
  o->fdsl = r.fdsl();
  o->qqsl = r.qqsl();
  // pos is the page's last index here, shared by every record of the page.
  CopyText(o->pos_str, pos.c_str());
  o->totalnum = Low32Of(r.totalnum());
}

void Convert(const microservice::HKRegisDateRightsQtyRecord& r, const std::string& pos,
             HKRegisDateRightsQtyRecord* o) {
  o->ywlx = static_cast<int16_t>(HKBusinessTypeFromCode(r.ywlx()));
  CopyText(o->stkcode, r.stkcode().c_str());
  o->stkbal = r.stkbal();
  o->bonusdate = r.bonusdate();
  CopyText(o->pos_str, pos.c_str());
  o->totalnum = Low32Of(r.totalnum());
}

void Convert(const microservice::IPOLotteryDeductSeqDetail& r, const std::string& pos,
             IPOLotteryDeductSeqDetail* o) {
  o->sysdate = r.sysdate();
  CopyText(o->sno, r.sno().c_str());
  CopyText(o->custid, r.custid().c_str());
  o->moneytype = static_cast<int16_t>(CurrencyTypeFromText(r.moneytype()));
  MsSymbol(o->symbol, r.market(), r.stkcode(), true);
  CopyText(o->secuid, r.secuid().c_str());
  // stktype is mapped from the business-type code; stkproperty and the give-up flags and statuses
  // are read as decimal text into 16 bits.
  o->stktype = static_cast<int16_t>(BusiTypeCodeToEnum(r.stktype()));
  o->stkproperty = Int16Of(r.stkproperty());
  CopyAnsi(o->stkname, r.stkname());
  CopyText(o->busitype, r.busitype().c_str());
  o->orderdate = r.orderdate();
  o->matchqty = r.matchqty();
  o->matchprice = r.matchprice();
  CopyText(o->mateno, r.mateno().c_str());
  CopyText(o->ballotno, r.ballotno().c_str());
  o->giveupflag = Int16Of(r.giveupflag());
  o->hitqty = r.hitqty();
  o->payamt = r.payamt();
  o->settlepayamt = r.settlepayamt();
  o->paydate = r.paydate();
  o->giveupqty = r.giveupqty();
  o->giveupamt = r.giveupamt();
  o->giveupstatus = Int16Of(r.giveupstatus());
  o->giveupable = Int16Of(r.giveupable());
  o->serialno = r.serialno();
  CopyText(o->pos_str, pos.c_str());
  o->totalnum = Low32Of(r.totalnum());
}

void Convert(const microservice::FundConfirmInfoDetail& r, FundConfirmInfoDetail* o) {
  o->matchdate = r.matchdate();
  CopyText(o->sno, r.sno().c_str());
  o->tacode = DecimalValue(r.tacode());
  CopyText(o->taacct, r.taacct().c_str());
  CopyText(o->transacct, r.transacct().c_str());
  CopyText(o->ofcode, r.ofcode().c_str());
  CopyAnsi(o->ofname, r.ofname());
  o->orderdate = r.orderdate();
  CopyText(o->ordersno, r.ordersno().c_str());
  CopyText(o->busitype, r.busitype().c_str());
  CopyAnsi(o->businame, r.businame());
  o->dividmethod = FirstByte(r.dividmethod());
  CopyAnsi(o->dividmethodname, r.dividmethodname());
  o->redeemtype = FirstByte(r.redeemtype());
  CopyAnsi(o->redeemtypename, r.redeemtypename());
  o->operway = FirstByte(r.operway());
  CopyAnsi(o->operwayname, r.operwayname());
  o->orderamt = r.orderamt();
  o->orderqty = r.orderqty();
  o->matchqty = r.matchqty();
  o->matchamt = r.matchamt();
  o->nav = r.nav();
  CopyText(o->sendsn, r.sendsn().c_str());
  CopyText(o->othertaacct, r.othertaacct().c_str());
  CopyText(o->othertransacct, r.othertransacct().c_str());
  CopyText(o->otherofcode, r.otherofcode().c_str());
  CopyText(o->errcode, r.errcode().c_str());
  CopyAnsi(o->errmsg, r.errmsg());
  o->fee = r.fee();
  o->backfare = r.backfare();
  o->feestamptax = r.feestamptax();
  o->agentfee = r.agentfee();
  o->otherfee = r.otherfee();
  o->confirmedamt = r.confirmedamt();
  o->discratio = r.discratio();
  CopyText(o->extstr2, r.extstr2().c_str());
  o->transqty = r.transqty();
  o->totalnum = r.totalnum();
}

void Convert(const microservice::TotalAssetDetail& r, QueryTotalAssetDetailRsp* o) {
  // Only the currency is converted; every amount below is copied unchanged.
  o->MONEY_TYPE = static_cast<int16_t>(CurrencyTypeFromText(r.money_type()));
  o->TOTAL_ASSET = r.total_asset();
  o->FUND_TOTAL_ASSET = r.fund_total_asset();
  o->STOCK_TOTAL_ASSET = r.stock_total_asset();
  o->BOND_TOTAL_ASSET = r.bond_total_asset();
  o->OFFUND_TOTAL_ASSET = r.offund_total_asset();
  o->TOTAL_DEBT = r.total_debt();
  o->BOND_ASSET_RZGH = r.bond_asset_rzgh();
  o->RZCS_ASSET = r.rzcs_asset();
  o->OTC_GD_BANK_ASSET = r.otc_gd_bank_asset();
  o->ZY_DEBTS = r.zy_debts();
  CopyText(o->FUNC_SOURCE, r.func_source().c_str());
  o->STOCK_ASSET_DETAIL = r.stock_asset_detail();
  o->ZY_WY_MKTVALUE = r.zy_wy_mktvalue();
  o->ZY_MTKVALUE = r.zy_mtkvalue();
  o->EN_MKTVALUE = r.en_mktvalue();
  o->STOCK_ASSET_UNCOME = r.stock_asset_uncome();
  o->BOND_ASSET_DETAIL = r.bond_asset_detail();
  o->BOND_ASSET_ZY = r.bond_asset_zy();
  o->XYZY_ASSET = r.xyzy_asset();
  o->EN_DEBTS = r.en_debts();
  o->TOTAL_CREDIT_QUOTA = r.total_credit_quota();
  o->CREDIT_ASSURE_SCALE = r.credit_assure_scale();
  o->FLOAT_PROFIT = r.float_profit();
  o->FUNDASSETSTKWXXJ = r.fundassetstkwxxj();
  o->FUNDASSETADJUST_XSF = r.fundassetadjust_xsf();
  o->FUNDASSETADJUST_QT = r.fundassetadjust_qt();
}

void Convert(const microservice::CustRiskAssessmentInfoRecord& r, CustRiskAssessmentInfoRecord* o) {
  o->paper_type = FirstByte(r.paper_type(), ' ');
  o->organ_flag = FirstByte(r.organ_flag(), ' ');
  o->paper_score = Int32Of(r.paper_score());
  o->corp_risk_level = Int16Of(r.corp_risk_level());
  CopyText(o->cif_account, r.cif_account().c_str());
  o->op_entrust_way = FirstByte(r.op_entrust_way(), ' ');
  o->curr_date = r.curr_date();
  // curr_time is multiplied by 1000 with saturation: "93015" becomes 93015000.
  o->curr_time = SaturatingMul(DecimalValue(r.curr_time()), 1000);
  CopyAnsi(o->paper_answer, r.paper_answer());
  o->corp_begin_date = Int32Of(r.corp_begin_date());
  o->corp_end_date = Int32Of(r.corp_end_date());
  CopyText(o->cert_sn, r.cert_sn().c_str());
  o->auth_product_type = FirstByte(r.auth_product_type(), ' ');
  CopyAnsi(o->remark, r.remark());
  // True only for the exact text "0"; "1" or "00" give false.
  o->gt_first_flag = r.gt_first_flag() == "0";
  CopyText(o->gt_version, r.gt_version().c_str());
}

// ---------------------------------------------------------------- shared steps

// The frame's verdict, then the answer message out of responseListFirst.
template <typename Msg>
bool ParseServiceAnswer(const zor::Htpp& htpp, microservice::MicroServiceCommRsp* rsp, Msg* msg, ErrorInfo* err) {
  // A failed frame parse returns false with err as ParseMsRsp left it; a frame whose
  // responselistfirst does not parse as Msg is reported into err by ReportListParseFailure.
  // Callers turn false into their failure call.
  if (ParseMsRsp(htpp, rsp, err) != 0) return false;
  if (!msg->ParseFromString(rsp->responselistfirst())) {
    ReportListParseFailure(*rsp, err);
    return false;
  }
  return true;
}

// The calls of a paged list through its sink.
template <typename S>
auto PagedCalls(const MsPagedSink<S>& sink, int id) {
  // The id is copied but the sink is captured by reference, so the returned callable is only
  // usable while the handler's sink argument lives, which covers the delivery calls made inside
  // the handler.
  return [&sink, id](S* s, ErrorInfo* e, bool is_last, const char* pos) { sink(s, e, id, is_last, pos); };
}

// The failure call of a paged list: the head alone, last, no position.
template <typename S>
void CloseList(TraderCommonImpl* session, ErrorInfo* err, int id, const MsPagedSink<S>& sink) {
  // Every paged handler ends this way on a parse, code or inner_param failure, so the caller sees
  // one call closing the list even when no record was read.
  DeliverFailure<S>(AnswerHead{session}, err, "", PagedCalls(sink, id));
}

// A page whose records neither stop nor finish the walk: `finished` alone says
// whether a closing call follows; every record call carries `pos`.
template <typename S, typename Records>
void DeliverWholePage(TraderCommonImpl* session, const Records& records, bool finished, const std::string& pos,
                      int id, const MsPagedSink<S>& sink) {
  using Rec = std::decay_t<decltype(records.Get(0))>;
  // Each record gets a default PageStep, so none stops or ends the walk on its own, and every
  // record carries the same page-level pos.
  DeliverPage<S>(
      AnswerHead{session}, records, finished, [](const Rec&, int) { return PageStep{}; },
      [](const Rec& r, int, S* out) { Convert(r, out); }, [&pos](const Rec&, int, const S&) { return pos.c_str(); },
      PagedCalls(sink, id));
}

// A Qyt answer of one result. fill(answer message, S*) on success.
template <typename S, typename Msg, typename Fill>
void QytSingle(TraderCommonImpl* session, const zor::Htpp& htpp, const MsSingleSink<S>& sink, Fill fill) {
  // out is reset before parsing so that on failure the sink still gets a defined struct next to
  // the filled err; the sink is called exactly once on every path.
  S out;
  ResetAnswer(session, &out);
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  Msg msg;
  if (ParseServiceAnswer(htpp, &rsp, &msg, &err)) fill(msg, &out);
  sink(&out, &err, htpp.seqno());
}

// The Qyt subscription lists: page|size echoed, finished when the pages
// seen reach totalCount.
template <typename S, typename Msg>
void QytPagedList(TraderCommonImpl* session, const zor::Htpp& htpp, const MsPagedSink<S>& sink) {
  const int id = htpp.seqno();
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  Msg msg;
  if (!ParseServiceAnswer(htpp, &rsp, &msg, &err)) return CloseList(session, &err, id, sink);
  const int n = msg.data_size();
  // An empty page finishes at once without reading inner_param, and the position stays empty.
  bool finished = n == 0;
  std::string next;
  if (n > 0) {
    int64_t page = 0, size = 0;
    // inner_param echoes the page and size; when they cannot be read the list closes with
    // kErrBadPacket.
    if (!ParsePageAndSize(rsp.inner_param(), &page, &size)) {
      FormatErrorInfo(&err, kErrBadPacket, "parse inner_param failed, request_id:%d", id);
      ZLOG_ERROR("{}, inner_param:{}", err.errmsg, rsp.inner_param());
      return CloseList(session, &err, id, sink);
    }
    next = std::to_string(SaturatingAdd(page, 1));
    // Page 3 of size 20 with totalcount 55 gives 60 >= 55, so this page is the last; with
    // totalcount 80 it is not, and records carry "4" as the next position.
    finished = SaturatingMul(page, size) >= msg.totalcount();
  }
  DeliverWholePage<S>(session, msg.data(), finished, next, id, sink);
}

// A QC answer's result code other than 1: 14037 with the service's message.
template <typename Msg>
bool QcCodeFailed(const Msg& msg, int id, ErrorInfo* err) {
  // Only code 1 counts as success; the service text is converted from UTF-8 to ANSI so errmsg
  // reads like the other error texts.
  if (msg.code() == 1) return false;
  std::string text = FormatString("code:%d, msg:%s, request_id:%d", msg.code(), ec::Utf8ToAnsi(msg.msg()).c_str(), id);
  SetErrorInfo(err, kErrMicroService, text.c_str());
  ZLOG_ERROR("{}", err->errmsg);
  return true;
}

// The QC voucher lists: page|rows echoed, finished when total <= 0, when the
// pages seen reach total, or without records.
template <typename S, typename Msg>
void QcPagedList(TraderCommonImpl* session, const zor::Htpp& htpp, const MsPagedSink<S>& sink) {
  const int id = htpp.seqno();
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  Msg msg;
  if (!ParseServiceAnswer(htpp, &rsp, &msg, &err) || QcCodeFailed(msg, id, &err))
    return CloseList(session, &err, id, sink);
  // A total of 0 or below finishes without reading inner_param.
  bool finished = msg.total() <= 0;
  std::string next;
  if (!finished) {
    int64_t page = 0, rows = 0;
    if (!ParsePageAndSize(rsp.inner_param(), &page, &rows)) {
      SetErrorInfo(&err, kErrBadPacket, "parse inner_param failed");
      ZLOG_ERROR("parse inner_param failed, inner_param:{}", rsp.inner_param());
      return CloseList(session, &err, id, sink);
    }
    next = std::to_string(SaturatingAdd(page, 1));
    // Page 2 of 50 rows with total 100 gives 100 >= 100, finished; with total 120 the next
    // position is "3".
    finished = SaturatingMul(page, rows) >= msg.total();
  }
  // An empty data list finishes even when total and page say more remain, so an empty page always
  // closes the list.
  if (msg.data_size() == 0) finished = true;
  DeliverWholePage<S>(session, msg.data(), finished, next, id, sink);
}

// The lists walked by the records' nextqueryindex.
enum class IndexWalk {
  kPageIndex,       // the last record's index with every record
  kPageIndexRates,  // the same; an empty last index finishes the query
  kOwnIndex,        // each record's own index
};

// Walks a list whose records carry nextqueryindex: after the frame and list parse, each record's
// step comes from IndexStep, and its position is the page's last index or its own according to
// walk. The position reaches both the struct, through the three-argument Convert, and the position
// text of the call.
template <typename S, typename List>
void WalkByIndex(TraderCommonImpl* session, const zor::Htpp& htpp, IndexWalk walk, const MsPagedSink<S>& sink) {
  const int id = htpp.seqno();
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  List list;
  if (ParseMsRsp(htpp, &rsp, &err) != 0 || ParseListFirst(rsp, &list, &err) != 0)
    return CloseList(session, &err, id, sink);
  const auto& records = list.responselistfirst();
  const int n = records.size();
  // The last record's index serves as the position of every record in the two page modes.
  const std::string page_pos = records.Get(n - 1).nextqueryindex();
  using Rec = std::decay_t<decltype(records.Get(0))>;
  auto pos = [&](const Rec& r) -> const std::string& {
    // kOwnIndex gives each record its own nextqueryindex; both page modes give every record
    // page_pos.
    return walk == IndexWalk::kOwnIndex ? r.nextqueryindex() : page_pos;
  };
  DeliverPage<S>(
      AnswerHead{session}, records, false,
      [&](const Rec& r, int i) {
        // The step sees whether the record has an index, that index read in 64 bits, and the
        // record's totalnum.
        PageStep step = IndexStep(!r.nextqueryindex().empty(), DecimalValue(r.nextqueryindex()), r.totalnum());
        // Only the last record of a spot-rate page can finish the query by an empty index;
        // elsewhere an empty index goes by IndexStep alone.
        if (walk == IndexWalk::kPageIndexRates && i == n - 1 && r.nextqueryindex().empty()) step.finishes = true;
        return step;
      },
      [&](const Rec& r, int, S* out) { Convert(r, pos(r), out); },
      [&](const Rec& r, int, const S&) { return pos(r).c_str(); }, PagedCalls(sink, id));
}

// The first record of a list answer, or the failure, in one call.
template <typename S, typename List, typename Fill>
void FirstRecord(TraderCommonImpl* session, const zor::Htpp& htpp, const MsSingleSink<S>& sink, Fill fill) {
  const int id = htpp.seqno();
  // The single sink takes no last flag or position, so both are dropped.
  auto call = [&sink, id](S* s, ErrorInfo* e, bool, const char*) { sink(s, e, id); };
  List list;
  // When ParseMsList returns false nothing more is sent from here.
  if (!ParseMsList<S>(session, htpp, &list, call)) return;
  ListState state;
  // The first-record ending matches the single sink, which expects one result.
  state.ending = Ending::kFirstRecord;
  DeliverRecords<S>(AnswerHead{session}, state, list.responselistfirst(), fill, [](int, const S&) { return ""; },
                    call);
}

}  // namespace

// ================================================================ Qyt subscription orders

void OnMsQytSubscribeOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                           const MsSingleSink<QytSubscribeOrderRsp>& sink) {
  QytSingle<QytSubscribeOrderRsp, microservice::QytSubscribeOrderResponse>(
      session, htpp, sink, [](const microservice::QytSubscribeOrderResponse& m, QytSubscribeOrderRsp* o) {
        // Only the entrust number from the answer's data goes into the response.
        CopyText(o->entrustNo, m.data().entrustno().c_str());
      });
}

void OnMsQueryQytSubscribeOrderList(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QytSubscribeOrderRecord>& sink) {
  QytPagedList<QytSubscribeOrderRecord, microservice::QueryQytSubscribeOrderListResponse>(session, htpp, sink);
}

void OnMsCancelQytSubscribeOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                                 const MsSingleSink<CancelQytSubscribeOrderRsp>& sink) {
  QytSingle<CancelQytSubscribeOrderRsp, microservice::CancelQytSubscribeOrderResponse>(
      session, htpp, sink,
      [](const microservice::CancelQytSubscribeOrderResponse& m, CancelQytSubscribeOrderRsp* o) {
        // Cancel and pre-judge answers bring text data, copied with CopyAnsi; the order answers
        // bring an entrust number.
        CopyAnsi(o->data, m.data());
      });
}

void OnMsQueryQytSubscribeTradeList(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QytSubscribeTradeDetail>& sink) {
  QytPagedList<QytSubscribeTradeDetail, microservice::QueryQytSubscribeTradeListResponse>(session, htpp, sink);
}

// ================================================================ Qyt extension, forecast, direct

void OnMsQytExtensionPreJudge(TraderCommonImpl* session, const zor::Htpp& htpp,
                              const MsSingleSink<QytExtensionPreJudgeRsp>& sink) {
  QytSingle<QytExtensionPreJudgeRsp, microservice::QytExtensionPreJudgeResponse>(
      session, htpp, sink, [](const microservice::QytExtensionPreJudgeResponse& m, QytExtensionPreJudgeRsp* o) {
        CopyAnsi(o->data, m.data());
      });
}

void OnMsQytExtensionOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                           const MsSingleSink<QytExtensionOrderRsp>& sink) {
  QytSingle<QytExtensionOrderRsp, microservice::QytExtensionOrderResponse>(
      session, htpp, sink, [](const microservice::QytExtensionOrderResponse& m, QytExtensionOrderRsp* o) {
        CopyText(o->entrustNo, m.data().entrustno().c_str());
      });
}

void OnMsQueryQytExtensionOrderList(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QytExtensionOrderRecord>& sink) {
  // Extension order lists page by a fixed 100 rows, and inner_param carries only the page number.
  const int id = htpp.seqno();
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  microservice::QueryQytExtensionOrderListResponse msg;
  if (!ParseServiceAnswer(htpp, &rsp, &msg, &err)) return CloseList(session, &err, id, sink);
  const int n = msg.data_size();
  // A page of fewer than 100 records is the last, an empty one included.
  bool finished = n < 100;
  std::string next;
  if (n > 0) {
    // A page the answer does not bring back cannot be continued: sending the
    // caller to page 1 again would repeat the list forever.
    const std::string& inner = rsp.inner_param();
    const char* s = inner.c_str();
    char* end = nullptr;
    // strtoll reads the leading number; end == s means no digits at all, which closes the list
    // with kErrBadPacket.
    const long long page = strtoll(s, &end, 10);
    if (end == s) {
      FormatErrorInfo(&err, kErrBadPacket, "parse inner_param failed, request_id:%d", id);
      ZLOG_ERROR("{}, inner_param:{}", err.errmsg, inner);
      return CloseList(session, &err, id, sink);
    }
    next = std::to_string(SaturatingAdd(page, 1));
    // Page 2 with totalcount 200 gives 200 >= 200, so even a full page of 100 is the last.
    if (SaturatingMul(page, 100) >= msg.totalcount()) finished = true;
  }
  using Rec = microservice::QytExtensionOrderRecord;
  DeliverPage<QytExtensionOrderRecord>(
      AnswerHead{session}, msg.data(), finished, [](const Rec&, int) { return PageStep{}; },
      [&next](const Rec& r, int, QytExtensionOrderRecord* out) {
        // The next page's number goes into the struct before Convert, which does not write
        // pos_str.
        CopyText(out->pos_str, next.c_str());
        Convert(r, out);
      },
      [&next](const Rec&, int, const QytExtensionOrderRecord&) { return next.c_str(); }, PagedCalls(sink, id));
}

void OnMsCancelQytExtensionOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                                 const MsSingleSink<CancelQytExtensionOrderRsp>& sink) {
  QytSingle<CancelQytExtensionOrderRsp, microservice::CancelQytExtensionOrderResponse>(
      session, htpp, sink,
      [](const microservice::CancelQytExtensionOrderResponse& m, CancelQytExtensionOrderRsp* o) {
        CopyAnsi(o->data, m.data());
      });
}

void OnMsQytForecastOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                          const MsSingleSink<QytForecastOrderRsp>& sink) {
  QytSingle<QytForecastOrderRsp, microservice::QytForecastOrderResponse>(
      session, htpp, sink, [](const microservice::QytForecastOrderResponse& m, QytForecastOrderRsp* o) {
        CopyText(o->entrustNo, m.data().entrustno().c_str());
      });
}

void OnMsQytDirectOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                        const MsSingleSink<QytDirectOrderRsp>& sink) {
  QytSingle<QytDirectOrderRsp, microservice::QytDirectOrderResponse>(
      session, htpp, sink, [](const microservice::QytDirectOrderResponse& m, QytDirectOrderRsp* o) {
        CopyText(o->entrustNo, m.data().entrustno().c_str());
      });
}

// ================================================================ QC queries

void OnMsQCQueryVoucher(TraderCommonImpl* session, const zor::Htpp& htpp,
                        const MsPagedSink<QueryVoucherRspDetail>& sink) {
  // Voucher lists use the QC paging, result-code check included.
  QcPagedList<QueryVoucherRspDetail, microservice::QCQueryVoucherResponse>(session, htpp, sink);
}

void OnMsQCQueryVoucherSummary(TraderCommonImpl* session, const zor::Htpp& htpp,
                               const MsPagedSink<QueryVoucherSummaryRspDetail>& sink) {
  // Summaries page the same way as vouchers.
  QcPagedList<QueryVoucherSummaryRspDetail, microservice::QCQueryVoucherSummaryResponse>(session, htpp, sink);
}

void OnMsQCQueryAppointmentContract(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QQueryAppointmentContractRspDetail>& sink) {
  const int id = htpp.seqno();
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  microservice::QCQueryAppointmentContractResponse msg;
  if (!ParseServiceAnswer(htpp, &rsp, &msg, &err) || QcCodeFailed(msg, id, &err))
    return CloseList(session, &err, id, sink);
  // Here inner_param holds the number of rows asked for; a value of 0 or below closes the list
  // with kErrBadPacket.
  const int64_t asked = DecimalValue(rsp.inner_param());
  if (asked <= 0) {
    SetErrorInfo(&err, kErrBadPacket, "parse inner_param failed");
    ZLOG_ERROR("parse inner_param failed, inner_param:{}", rsp.inner_param());
    return CloseList(session, &err, id, sink);
  }
  const int n = msg.data_size();
  using Rec = microservice::QQueryAppointmentContractRspDeatil;
  using S = QQueryAppointmentContractRspDetail;
  // The page is the last when it is empty or shorter than asked: asked 50 and got 30 finishes; got
  // 50 and another page follows from lastindex.
  DeliverPage<S>(
      AnswerHead{session}, msg.data(), n == 0 || n < asked, [](const Rec&, int) { return PageStep{}; },
      [](const Rec& r, int, S* out) { Convert(r, out); },
      // The position as the struct holds it, so that it fits back into the request.
      [](const Rec&, int, const S& out) { return out.lastindex; }, PagedCalls(sink, id));
}

// ================================================================ Hong Kong connect

void OnMsQueryHKYesterdaySettleSpotRate(TraderCommonImpl* session, const zor::Htpp& htpp,
                                        const MsPagedSink<HKYesterdaySettleSpotRateRecord>& sink) {
  // Spot rates give every record the page's last index and finish on an empty index in the last
  // record.
  WalkByIndex<HKYesterdaySettleSpotRateRecord, microservice::QueryHKYesterdaySettleSpotRateResponse>(
      session, htpp, IndexWalk::kPageIndexRates, sink);
}

void OnMsQueryHGTNoticeInforn(TraderCommonImpl* session, const zor::Htpp& htpp,
                              const MsPagedSink<HGTNoticeInfornDetail>& sink) {
  // HGT notices continue from each record's own index.
  WalkByIndex<HGTNoticeInfornDetail, microservice::QueryHGTNoticeInfornResponse>(session, htpp,
                                                                                IndexWalk::kOwnIndex, sink);
}

void OnMsQueryHKCompanyHisBehavior(TraderCommonImpl* session, const zor::Htpp& htpp,
                                   const MsPagedSink<HKCompanyHisBehaviorRecord>& sink) {
  WalkByIndex<HKCompanyHisBehaviorRecord, microservice::QueryHKCompanyHisBehaviorResponse>(
      session, htpp, IndexWalk::kPageIndex, sink);
}

void OnMsQueryHKRegisDateRightsQty(TraderCommonImpl* session, const zor::Htpp& htpp,
                                   const MsPagedSink<HKRegisDateRightsQtyRecord>& sink) {
  WalkByIndex<HKRegisDateRightsQtyRecord, microservice::QueryHKRegisDateRightsQtyResponse>(
      session, htpp, IndexWalk::kPageIndex, sink);
}

// ================================================================ fund confirmation, IPO deductions

void OnMsQueryFundConfirmInfo(TraderCommonImpl* session, const zor::Htpp& htpp,
                              const MsPagedSink<FundConfirmInfoDetail>& sink) {
  const int id = htpp.seqno();
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  microservice::QueryFundConfirmInfoResponse list;
  // No paging numbers are read here; the records come from responselistfirst, and only a negative
  // index stops the walk.
  if (ParseMsRsp(htpp, &rsp, &err) != 0 || ParseListFirst(rsp, &list, &err) != 0)
    return CloseList(session, &err, id, sink);
  using Rec = std::decay_t<decltype(list.responselistfirst(0))>;
  DeliverPage<FundConfirmInfoDetail>(
      AnswerHead{session}, list.responselistfirst(), false,
      [](const Rec& r, int) {
        // A negative index (read in 64 bits) ends the walk before this record; only that closes it.
        PageStep step;
        // An index of "-1" stops the walk before that record; an empty or non-negative index lets
        // it through.
        step.stop_before = !r.nextqueryindex().empty() && DecimalValue(r.nextqueryindex()) < 0;
        return step;
      },
      [](const Rec& r, int, FundConfirmInfoDetail* out) { Convert(r, out); },
      [](const Rec& r, int, const FundConfirmInfoDetail&) { return r.nextqueryindex().c_str(); },
      PagedCalls(sink, id));
}

void OnMsQueryIPOLotteryDeductSeq(TraderCommonImpl* session, const zor::Htpp& htpp,
                                  const MsPagedSink<IPOLotteryDeductSeqDetail>& sink) {
  // IPO deduction records page by the last record's index, like the company-action list.
  WalkByIndex<IPOLotteryDeductSeqDetail, microservice::QueryIPOLotteryDeductSeqResponse>(
      session, htpp, IndexWalk::kPageIndex, sink);
}

void OnMsSetIPOLotteryDeductSeq(TraderCommonImpl* session, const zor::Htpp& htpp,
                                const MsSingleSink<SetIPOLotteryDeductSeqRsp>& sink) {
  FirstRecord<SetIPOLotteryDeductSeqRsp, microservice::SetIPOLotteryDeductSeqResponse>(
      session, htpp, sink, [](const microservice::IPOLotteryDeductSeqRecord& r, SetIPOLotteryDeductSeqRsp* o) {
        // Only the first record's message and code reach the response.
        CopyAnsi(o->msg, r.msg());
        o->msgcode = r.msgcode();
      });
}

// ================================================================ total assets, risk assessment

void OnMsQueryTotalAssetDetail(TraderCommonImpl* session, const zor::Htpp& htpp,
                               const MsSingleSink<QueryTotalAssetDetailRsp>& sink) {
  // Total assets use the first record only, through the full Convert.
  FirstRecord<QueryTotalAssetDetailRsp, microservice::QueryTotalAssetDetailResponse>(
      session, htpp, sink,
      [](const microservice::TotalAssetDetail& r, QueryTotalAssetDetailRsp* o) { Convert(r, o); });
}

void OnMsQueryCustRiskAssessmentInfo(TraderCommonImpl* session, const zor::Htpp& htpp,
                                     const MsLastSink<CustRiskAssessmentInfoRecord>& sink) {
  using S = CustRiskAssessmentInfoRecord;
  const int id = htpp.seqno();
  // This sink takes the last flag but no position.
  auto call = [&sink, id](S* s, ErrorInfo* e, bool is_last, const char*) { sink(s, e, id, is_last); };
  microservice::QueryCustRiskAssessmentInfoResponse list;
  // When ParseMsList returns false nothing more is sent from here.
  if (!ParseMsList<S>(session, htpp, &list, call)) return;
  // Every record goes out unmarked: the closing call is always the last.
  ListState state;
  state.ending = Ending::kClosing;
  DeliverRecords<S>(
      AnswerHead{session}, state, list.responselistfirst(),
      [](const microservice::CustRiskAssessmentInfoRecord& r, S* out) { Convert(r, out); },
      [](int, const S&) { return ""; }, call);
}

}  // namespace ZOR
