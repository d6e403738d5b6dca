// History and statement queries of the back end's history service: orders,
// transaction flow, delivery and statement orders, exchange lists, new-issue
// allotment numbers and winning lots, Hong Kong connect orders, and the day's
// fund movements. All but the last page through their results.
#include <cstdlib>

#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/microservice/ms_numbers.h"
#include "3rd_tdapi/trader/trader_api_impl.h"

namespace ZOR {
namespace {

// The two flags PutMsFixParam takes after the message, in the order of its parameters.
struct FixPlace {
  bool inner;
  bool fix;
};

// Serialize, then the header where the operation's row puts it, then send.
int FinishHistory(TraderCommonImpl* session, microservice::MicroServiceCommReq& ms,
                  const google::protobuf::MessageLite& content, const std::string& failure, FixPlace place,
                  int32_t msgtype, int request_id) {
  if (int rc = PutMsContent(content, ms, failure)) return rc;
  // With both flags false, PutMsFixParam is not called at all; QueryDayAdversInquire is the only
  // operation here that passes {false, false}.
  if (place.inner || place.fix) PutMsFixParam(session, ms, place.inner, place.fix);
  // A failure in serialization returns its code, and nothing is sent.
  return SendMsReq(session, ms, msgtype, request_id);
}

// Converts the comma-separated market names to back-end codes joined with commas; every caller
// runs CheckJzqsMultiMarketList on the same text first.
std::string Markets(const std::string& names) {
  std::string codes;
  MarketsToMsCodes(names.c_str(), &codes, ",");
  return codes;
}

// The credit digit as a character; any value a peer sends keeps its low byte
// (computed unsigned: '0' plus a huge digit must not overflow).
char CreditChar(int64_t digit) {
  // The add wraps in uint64_t, then the low byte is kept: digit 1 gives '1', and 258 gives 306,
  // whose low byte 50 is '2'.
  return static_cast<char>(static_cast<unsigned char>(static_cast<uint64_t>(digit) + '0'));
}

}  // namespace

// ---------------------------------------------------------------- operations

int TraderApiImpl::QueryDayAdversInquire(QueryDayAdversInquireReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // Only the session check runs; there are no paging fields, and PutMsFixParam is skipped.
  if (int rc = PrepareMsReq(&_session, request_id, "200080410762", kTarSysBank, ms, req)) return rc;
  microservice::QueryDayAdversInquireRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed,seqno:%d", request_id), {false, false},
                       microservice::kQueryDayAdversInquireRequest, request_id);
}

int TraderApiImpl::QueryHisOrderList(QueryHisOrderListReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // Checks stop at the first failure, in this order: session, query count against 500, date range,
  // direction, market list. The answer is paged by OnHistoryPage.
  if (int rc = PrepareMsReq(&_session, request_id, "400000201426", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  microservice::QueryHisOrderListRequest content;
  // brhid is left out of this request; only fundid is filled.
  FillMsCommon(&_session, &content, nullptr, content.mutable_fundid());
  content.set_ciftype("00");
  // pos_str is sent as a number here, while the delivery and statement queries send it as text.
  content.set_queryindex(DecimalValue(RawField(req->pos_str)));
  content.set_querynum(req->query_num);
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  content.set_market(Markets(market));
  content.set_stkcode(Utf8Field(req->stkcode));
  content.set_orderid(Utf8Field(req->orderid));
  content.set_orderdate(req->orderdate);
  content.set_qrydirect(Utf8Char(req->qry_direct));
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                       {true, true}, microservice::kQueryHisOrderListRequest, request_id);
}

int TraderApiImpl::QueryHisTranList(QueryHisTranListReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // Same checks and order as the order list; here brhid is filled, and queryindex is pos_str
  // parsed as a number.
  if (int rc = PrepareMsReq(&_session, request_id, "400000201400", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  microservice::QueryHisTranListRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_ciftype("00");
  content.set_queryindex(DecimalValue(RawField(req->pos_str)));
  content.set_querynum(req->query_num);
  content.set_market(Markets(market));
  content.set_stkcode(Utf8Field(req->stkcode));
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  content.set_qrydirect(Utf8Char(req->qry_direct));
  // The failure text here carries no request id, unlike its siblings.
  return FinishHistory(&_session, ms, content, "Serialize failed", {true, true},
                       microservice::kQueryHisTranListRequest, request_id);
}

int TraderApiImpl::QueryMarkDeliveOrder(QueryMarkDeliveOrderReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // Checks as in the order list; the answer goes through OnHistoryPage with the shared settlement
  // fields.
  if (int rc = PrepareMsReq(&_session, request_id, "400000201401", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  microservice::QueryMarkDeliveOrderRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_ciftype("00");
  // queryindex here is the raw pos_str, converted to UTF-8 text.
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  content.set_market(Markets(market));
  content.set_qrydirect(Utf8Char(req->qry_direct));
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  content.set_stkcode(Utf8Field(req->stkcode));
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                       {true, true}, microservice::kQueryMarkDeliveOrderRequest, request_id);
}

int TraderApiImpl::QueryStateOrder(QueryStateOrderReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201402", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  // The only history query here with a currency check, run last; curcode carries the result.
  if (int rc = CheckCurrencyType(req->currency_type)) return rc;
  microservice::QueryStateOrderRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_ciftype("00");
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  content.set_market(Markets(market));
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  content.set_qrydirect(Utf8Char(req->qry_direct));
  content.set_stkcode(Utf8Field(req->stkcode));
  content.set_curcode(CurrencyTypeToText(req->currency_type));
  // Only the first flag is set, so only the inner part goes into the header.
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed, seqno:%d", request_id),
                       {true, false}, microservice::kQueryStateOrderRequest, request_id);
}

int TraderApiImpl::QueryExchangeListsNew(QueryExchangeListsNewReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201428", kTarSysAccount, ms, req)) return rc;
  // No market list here; count, direction and date range are checked in this order.
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  microservice::QueryExchangeListsNewRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  content.set_qrydirect(Utf8Char(req->qry_direct));
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                       {false, true}, microservice::kQueryExchangeListsNewRequest, request_id);
}

namespace {

template <typename Req, typename Content>
int FillLotQuery(TraderCommonImpl* session, Req* req, Content* content) {
  // Shared by the new-issue lot queries. query_num is narrowed to its low 32 bits for
  // CheckQueryNum, while content gets req->query_num as it stands. The order is count, dates,
  // direction, then the common fields and the secuid.
  int32_t query_num = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(req->query_num)));
  if (int rc = CheckQueryNum(query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  FillMsCommon(session, content, nullptr, content->mutable_fundid());
  content->set_ciftype("00");
  // queryindex comes from the request's own numeric field, not from a pos_str.
  content->set_queryindex(req->queryindex);
  content->set_querynum(req->query_num);
  content->set_stkcode(Utf8Field(req->stkcode));
  // secuid comes through PassedBackField under kSecuid; a nonzero code ends the build with nothing
  // sent.
  if (int rc = session->PassedBackField(KeptKind::kSecuid, "secuid", req->secuid, content->mutable_secuid()))
    return rc;
  content->set_begindate(req->begin_date);
  content->set_enddate(req->end_date);
  content->set_qrydirect(Utf8Char(req->qry_direct));
  return 0;
}

}  // namespace

int TraderApiImpl::QueryPHXX(QueryPHXXReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201409", kTarSysAccount, ms, req)) return rc;
  microservice::QueryPHXXRequest content;
  if (int rc = FillLotQuery(&_session, req, &content)) return rc;
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed, seqno:%d", request_id), {true, true},
                       microservice::kQueryPHXXRequest, request_id);
}

int TraderApiImpl::QueryZQXX(QueryZQXXReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // Checks in order: session, count, dates, direction, market list; then FillLotQuery repeats the
  // first three before its secuid.
  if (int rc = PrepareMsReq(&_session, request_id, "400000201410", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  microservice::QueryZQXXRequest content;
  // The market list is checked last, after the common checks.
  int32_t query_num = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(req->query_num)));
  if (int rc = CheckQueryNum(query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  // FillLotQuery does not set the market, so it goes in after the fill.
  if (int rc = FillLotQuery(&_session, req, &content)) return rc;
  content.set_market(Markets(market));
  // Only the first flag is set here, while the other lot query sets both.
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed, seqno:%d", request_id), {true, false},
                       microservice::kQueryZQXXRequest, request_id);
}

int TraderApiImpl::QueryHKHisOrderList(QueryHKHisOrderListReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201417", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  microservice::QueryHKHisOrderListRequest content;
  FillMsCommon(&_session, &content, nullptr, content.mutable_fundid());
  content.set_ciftype("00");
  std::string pos = RawField(req->pos_str);
  // pos_str is sent twice: parsed as a number in queryindex, and as UTF-8 text in pos_str.
  content.set_queryindex(DecimalValue(pos));
  content.set_pos_str(Utf8Text(pos));
  content.set_querynum(req->query_num);
  // The begin date goes into startdate, and qry_direct goes into qryflag below.
  content.set_startdate(req->begin_date);
  content.set_enddate(req->end_date);
  content.set_market(Markets(market));
  // secuid is filled after the market, so its failure comes after every other check.
  if (int rc = _session.PassedBackField(KeptKind::kSecuid, "secuid", req->secuid, content.mutable_secuid()))
    return rc;
  content.set_stkcode(Utf8Field(req->stkcode));
  content.set_ordersno(Utf8Field(req->ordersno));
  content.set_bankcode(Utf8Field(req->bankcode));
  content.set_qryflag(Utf8Char(req->qry_direct));
  return FinishHistory(&_session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                       {false, true}, microservice::kQueryHKHisOrderListRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

// How OnHistoryPage picks the page position: the last record's posstr when present, else its
// nextqueryindex; or always the nextqueryindex.
enum class PagePos { kPosstrOrNext, kNextAlways };

// The paging rule of the history answers, whose records carry a numeric
// nextqueryindex and totalnum.
template <typename Struct, typename ListMsg, typename Fill, typename Callback>
void OnHistoryPage(TraderApiImpl* api, const zor::Htpp& htpp, PagePos mode, Fill fill, Callback callback) {
  // Parses the answer, takes the paging position once from the last record, and hands it both to
  // each record's fill and as the extra argument of each callback. IndexStep gets each record's
  // nextqueryindex and totalnum, marked present.
  auto call = AnswerCalls(api->spi(), callback, htpp.seqno());
  ListMsg list;
  if (!ParseMsList<Struct>(&api->session(), htpp, &list, call)) return;
  const auto& records = list.responselistfirst();
  const auto& last = records.Get(records.size() - 1);
  using Rec = typename std::decay<decltype(last)>::type;
  std::string pos;
  // HK records always use nextqueryindex, chosen by type at compile time whatever mode is passed;
  // the else branch, which reads posstr, is compiled only for the other record types.
  if constexpr (std::is_same<Rec, microservice::HKHisOrderRecord>::value) {
    pos = std::to_string(last.nextqueryindex());
  } else {
    // With the last record's posstr empty and nextqueryindex 120, pos is "120"; with posstr "A1"
    // under kPosstrOrNext, pos is "A1".
    pos = mode == PagePos::kPosstrOrNext && !last.posstr().empty() ? last.posstr()
                                                                   : std::to_string(last.nextqueryindex());
  }
  DeliverPage<Struct>(
      AnswerHead{&api->session()}, records, false,
      [](const Rec& r, int) { return IndexStep(true, r.nextqueryindex(), r.totalnum()); },
      [&](const Rec& r, int, Struct* out) { fill(r, pos, out); },
      [&](const Rec&, int, const Struct&) { return pos.c_str(); }, call);
}

}  // namespace

void TraderApiImpl::OnQueryDayAdversInquireResponse(const zor::Htpp& htpp) {
  // These records are delivered without paging, and each callback gets an empty position.
  auto call = AnswerCalls(spi(), &TraderSpi::OnQueryDayAdversInquireRsp, htpp.seqno());
  microservice::QueryDayAdversInquireResponse list;
  if (!ParseMsList<DayAdversInquireDetail>(&_session, htpp, &list, call)) return;
  DeliverRecords<DayAdversInquireDetail>(
      AnswerHead{&_session}, ListState{}, list.responselistfirst(),
      [](const microservice::DayAdversInquire& r, DayAdversInquireDetail* out) {
        out->sysdate = r.sysdate();
        out->operdate = r.operdate();
        out->opertime = Times10(r.opertime());
        CopyAnsi(out->bankname, r.bankname());
        CopyText(out->digestid, r.digestid().c_str());
        out->currency_type = CurrencyTypeFromText(r.moneytype());
        out->fundeffect = r.fundeffect();
        CopyAnsi(out->remark, r.remark());
      },
      [](int, const DayAdversInquireDetail&) { return ""; }, call);
}

void TraderApiImpl::OnQueryHisOrderListResponse(const zor::Htpp& htpp) {
  OnHistoryPage<LSWTCXDetail, microservice::QueryHisOrderListResponse>(
      this, htpp, PagePos::kPosstrOrNext,
      [](const microservice::LSWTCXDetail& r, const std::string&, LSWTCXDetail* o) {
        MsSymbol(o->symbol, r.market(), r.stkcode(), false);
        o->operdate = r.operdate();
        o->orderdate = r.orderdate();
        CopyText(o->trdflowid, r.trdflowid().c_str());
        CopyText(o->custid, r.custid().c_str());
        o->currency_type = static_cast<int16_t>(CurrencyTypeFromText(r.moneytype()));
        CopyText(o->secuid, r.secuid().c_str());
        // Side comes from bsflag with the record's credit digit as a character; order_type comes
        // from bsflag2.
        o->side = static_cast<int16_t>(BsFlagToOrderSide(r.bsflag().c_str(), CreditChar(r.creditdigestid())));
        CopyText(o->orderid, r.orderid().c_str());
        CopyAnsi(o->stkname, r.stkname());
        o->orderprice = r.orderprice();
        o->orderqty = r.orderqty();
        o->opertime = Times10(r.opertime());
        o->orderfrzamt = r.orderfrzamt();
        o->matchqty = r.matchqty();
        o->matchprice = r.matchprice();
        o->matchamt = r.matchamt();
        o->cancelqty = r.cancelqty();
        o->order_status = OrderStatusFromCode(r.orderstatus());
        CopyText(o->seat, r.seat().c_str());
        o->operway = FirstByte(r.operway());
        o->cancelflag = static_cast<int16_t>(CancelFlagFromCode(r.cancelflag()));
        o->extqty1 = r.extqty1();
        CopyAnsi(o->remark, r.remark());
        o->totalnum = Low32(r.totalnum());
        o->order_type = static_cast<int16_t>(BsFlagToOrderType(r.bsflag2().c_str()));
      },
      &TraderSpi::OnQueryHisOrderListRsp);
}

void TraderApiImpl::OnQueryDetailHisTranListResponse(const zor::Htpp& htpp) {
  OnHistoryPage<HisTranListDetail, microservice::QueryDetailHisTranListResponse>(
      this, htpp, PagePos::kPosstrOrNext,
      [](const microservice::HisTranListDetail& r, const std::string&, HisTranListDetail* o) {
        MsSymbol(o->symbol, r.market(), r.stkcode(), false);
        CopyText(o->busiflowid, r.busiflowid().c_str());
        CopyText(o->custid, r.custid().c_str());
        o->currency_type = CurrencyTypeFromText(r.moneytype());
        CopyText(o->secuid, r.secuid().c_str());
        CopyText(o->mainseat, r.mainseat().c_str());
        CopyText(o->trdseat, r.trdseat().c_str());
        o->stkproperty = static_cast<int16_t>(StkPropertyFromCode(r.stkproperty()));
        CopyText(o->busitype, r.busitype().c_str());
        CopyAnsi(o->businame, r.businame());
        CopyAnsi(o->stkname, r.stkname());
        o->orderdate = r.orderdate();
        CopyText(o->applycode, r.applycode().c_str());
        CopyText(o->matchcode, DecimalText(r.matchcode()).c_str());
        CopyText(o->matchtime, DecimalText(Times10(r.matchtime())).c_str());
        o->matchamt = r.matchamt();
        o->matchqty = r.matchqty();
        o->matchprice = r.matchprice();
        o->orderqty = r.orderqty();
        o->orderprice = r.orderprice();
        o->intramt = r.intramt();
        CopyText(o->stktype, r.stktype().c_str());
        // This record has no credit digit, so '0' is passed.
        o->side = static_cast<int16_t>(BsFlagToOrderSide(r.bsflag().c_str(), '0'));
        o->operdate = r.operdate();
        o->matchdate = r.matchdate();
        o->stkbal = r.stkbal();
        o->totalnum = Low32(r.totalnum());
        o->order_type = static_cast<int16_t>(BsFlagToOrderType(r.bsflag2().c_str()));
      },
      &TraderSpi::OnQueryHisTranListRsp);
}

namespace {

// The fields that the delivery orders and the statement orders share.
template <typename Rec, typename Out>
void FillSettlementHead(const Rec& r, Out* o) {
  // Both record types expose these fields under the same names, so one template fills them; side
  // here comes from bsflag2, with '0' as the credit digit.
  MsSymbol(o->symbol, r.market(), r.stkcode(), true);
  o->bizdate = r.bizdate();
  CopyText(o->sno, r.sno().c_str());
  CopyText(o->busitype, r.busitype().c_str());
  CopyAnsi(o->businame, r.businame());
  o->currency_type = CurrencyTypeFromText(r.moneytype());
  CopyAnsi(o->stkname, r.stkname());
  CopyText(o->secuid, r.secuid().c_str());
  CopyText(o->mainseat, r.mainseat().c_str());
  CopyText(o->tacode, r.tacode().c_str());
  CopyText(o->transacct, r.transacct().c_str());
  CopyText(o->taacct, r.taacct().c_str());
  o->orderdate = r.orderdate();
  o->side = static_cast<int16_t>(BsFlagToOrderSide(r.bsflag2().c_str(), '0'));
  CopyText(o->applycode, r.applycode().c_str());
  o->orderqty = r.orderqty();
  o->orderprice = r.orderprice();
  o->matchqty = r.matchqty();
  o->matchprice = r.matchprice();
  o->matchamt = r.matchamt();
  o->fundeffect = r.fundeffect();
  o->fundbal = r.fundbal();
  o->stkeffect = r.stkeffect();
  o->stkbal = r.stkbal();
  o->totalnum = Low32(r.totalnum());
}

}  // namespace

void TraderApiImpl::OnQueryMarkDeliveOrderResponse(const zor::Htpp& htpp) {
  // The settlement fields, plus the delivery order's times at full width and its fee columns.
  OnHistoryPage<MarkDeliveOrderDetail, microservice::QueryMarkDeliveOrderResponse>(
      this, htpp, PagePos::kPosstrOrNext,
      [](const microservice::MarkDeliveOrder& r, const std::string&, MarkDeliveOrderDetail* o) {
        FillSettlementHead(r, o);
        o->ordertime = Times10(r.ordertime());
        o->matchtime = Times10(r.matchtime());
        o->feeseat = r.feeseat();
        o->feeyjf = r.feeyjf();
        o->feeyhs = r.feeyhs();
        o->feejsf = r.feejsf();
        o->feeghf = r.feeghf();
        o->feezgf = r.feezgf();
        o->feesxf = r.feesxf();
        o->feeqsf = r.feeqsf();
        o->feejggf = r.feejggf();
        o->feeother = r.feeother();
        o->feejsxf = r.feejsxf();
        o->feejygf = r.feejygf();
        o->feefront = r.feefront();
        o->clearexchrate = r.clearexchrate();
      },
      &TraderSpi::OnQueryMarkDeliveOrderRsp);
}

void TraderApiImpl::OnQueryStateOrderResponse(const zor::Htpp& htpp) {
  OnHistoryPage<StateOrderDetail, microservice::QueryStateOrderResponse>(
      this, htpp, PagePos::kPosstrOrNext,
      [](const microservice::StateOrder& r, const std::string&, StateOrderDetail* o) {
        FillSettlementHead(r, o);
        o->cleardate = r.cleardate();
        // The statement's times go through Low32 after Times10, unlike the delivery order's.
        o->ordertime = Low32(Times10(r.ordertime()));
        o->matchtime = Low32(Times10(r.matchtime()));
      },
      &TraderSpi::OnQueryStateOrderRsp);
}

void TraderApiImpl::OnQueryExchangeListsNewResponse(const zor::Htpp& htpp) {
  // This answer does not use OnHistoryPage, because its nextqueryindex is text; the page is
  // delivered here with its own IndexStep.
  auto call = AnswerCalls(spi(), &TraderSpi::OnQueryExchangeListsNewRsp, htpp.seqno());
  microservice::QueryExchangeListsNewResponse list;
  if (!ParseMsList<ExchangeListsNewRecord>(&_session, htpp, &list, call)) return;
  using Rec = microservice::ExchangeListsNewRecord;
  const auto& records = list.responselistfirst();
  const std::string pos = records.Get(records.size() - 1).nextqueryindex();
  DeliverPage<ExchangeListsNewRecord>(
      AnswerHead{&_session}, records, false,
      [](const Rec& r, int) {
        // A record's index counts as present only when its text is non-empty, and its value is
        // DecimalValue of that text.
        return IndexStep(!r.nextqueryindex().empty(), DecimalValue(r.nextqueryindex()), r.totalnum());
      },
      [&pos](const Rec& r, int, ExchangeListsNewRecord* o) {
        // Every record gets the page position, the last record's nextqueryindex, not its own.
        CopyText(o->nextqueryindex, pos.c_str());
        o->cleardate = r.cleardate();
        o->bizdate = r.bizdate();
        o->orderdate = r.orderdate();
        o->ordertime = Times10(r.ordertime());
        // busitype is text on the wire; strtol gives 0 when the text starts with no digits.
        o->busitype = static_cast<int32_t>(strtol(r.busitype().c_str(), nullptr, 10));
        CopyAnsi(o->businame, r.businame());
        o->currency_type = CurrencyTypeFromText(r.moneytype());
        MsSymbol(o->symbol, r.market(), r.stkcode(), true);
        CopyText(o->secuid, r.secuid().c_str());
        CopyAnsi(o->custname, r.custname());
        CopyText(o->applycode, r.applycode().c_str());
        CopyText(o->sno, r.sno().c_str());
        CopyAnsi(o->stkname, r.stkname());
        // bsflag2 wins when non-empty, otherwise bsflag; the HK order list prefers the other way
        // round.
        const std::string& flag = r.bsflag2().empty() ? r.bsflag() : r.bsflag2();
        o->side = static_cast<int16_t>(BsFlagToOrderSide(flag.c_str(), '0'));
        o->matchtime = Times10(r.matchtime());
        CopyText(o->matchcode, r.matchcode().c_str());
        o->matchtimes = r.matchtimes();
        o->matchqty = r.matchqty();
        o->matchprice = r.matchprice();
        o->matchamt = r.matchamt();
        o->fundeffect = r.fundeffect();
        o->feeyhs = r.feeyhs();
        o->feejsxf = r.feejsxf();
        o->feesxf = r.feesxf();
        o->feeghf = r.feeghf();
        o->feeqsf = r.feeqsf();
        o->feejygf = r.feejygf();
        o->feefront = r.feefront();
        o->feejsf = r.feejsf();
        o->feezgf = r.feezgf();
        o->feeother = r.feeother();
        o->fundbal = r.fundbal();
        o->stkbal = r.stkbal();
        o->orderqty = r.orderqty();
        o->orderprice = r.orderprice();
        o->sourcetype = FirstByte(r.sourcetype(), ' ');
        CopyText(o->bankcode, r.bankcode().c_str());
        CopyText(o->bankid, r.bankid().c_str());
        // ordersno when present, otherwise orderid.
        CopyText(o->orderid, (r.ordersno().empty() ? r.orderid() : r.ordersno()).c_str());
      },
      [&pos](const Rec&, int, const ExchangeListsNewRecord&) { return pos.c_str(); }, call);
}

void TraderApiImpl::OnQueryPHXXResponse(const zor::Htpp& htpp) {
  OnHistoryPage<PHXXDetail, microservice::QueryPHXXResponse>(
      this, htpp, PagePos::kPosstrOrNext,
      [](const microservice::PHXXDetail& r, const std::string&, PHXXDetail* o) {
        o->busidate = r.busidate();
        // The market is copied as the name converted from the back-end code.
        CopyText(o->market, MsMarketCodeToName(r.market()));
        CopyText(o->secuid, r.secuid().c_str());
        CopyAnsi(o->stkname, r.stkname());
        CopyText(o->stkcode, r.stkcode().c_str());
        o->matchqty = r.matchqty();
        CopyText(o->mateno, r.mateno().c_str());
        o->currency_type = static_cast<int16_t>(CurrencyTypeFromText(r.moneytype()));
        CopyText(o->busitype, r.busitype().c_str());
        CopyText(o->linkstkcode, r.linkstkcode().c_str());
        o->nextqueryindex = r.nextqueryindex();
        o->totalnum = r.totalnum();
        o->issuestktype = FirstByte(r.issuestktype(), ' ');
        o->orderdate = r.orderdate();
      },
      &TraderSpi::OnQueryPHXXRsp);
}

void TraderApiImpl::OnQueryZQXXResponse(const zor::Htpp& htpp) {
  OnHistoryPage<ZQXXDetail, microservice::QueryZQXXResponse>(
      this, htpp, PagePos::kPosstrOrNext,
      [](const microservice::ZQXXDetail& r, const std::string&, ZQXXDetail* o) {
        o->busidate = r.busidate();
        CopyText(o->market, MsMarketCodeToName(r.market()));
        CopyText(o->secuid, r.secuid().c_str());
        CopyAnsi(o->stkname, r.stkname());
        CopyText(o->stkcode, r.stkcode().c_str());
        CopyText(o->stktype, r.stktype().c_str());
        o->hitqty = r.hitqty();
        o->matchprice = r.matchprice();
        o->orderdate = r.orderdate();
        CopyText(o->orderid, r.orderid().c_str());
        CopyText(o->mateno, r.mateno().c_str());
        o->currency_type = static_cast<int16_t>(CurrencyTypeFromText(r.moneytype()));
        CopyText(o->busitype, r.busitype().c_str());
        o->nextqueryindex = r.nextqueryindex();
        o->totalnum = r.totalnum();
        o->issuestktype = FirstByte(r.issuestktype(), ' ');
      },
      &TraderSpi::OnQueryZQXXRsp);
}

void TraderApiImpl::OnQueryHKHisOrderListResponse(const zor::Htpp& htpp) {
  // kNextAlways is passed here, and the HK record type forces that choice in OnHistoryPage as
  // well.
  OnHistoryPage<HKHisOrderRecord, microservice::QueryHKHisOrderListResponse>(
      this, htpp, PagePos::kNextAlways,
      [](const microservice::HKHisOrderRecord& r, const std::string& pos, HKHisOrderRecord* o) {
        CopyText(o->cust_branchid, r.brhid().c_str());
        o->sysdate = r.sysdate();
        CopyText(o->sno, r.sno().c_str());
        CopyText(o->orderid, r.orderid().c_str());
        o->order_status = OrderStatusFromCode(r.orderstatus());
        o->currency_type = static_cast<int16_t>(CurrencyTypeFromText(r.moneytype()));
        MsSymbol(o->symbol, r.market(), r.stkcode(), false);
        CopyText(o->secuid, r.secuid().c_str());
        o->orderqty = r.orderqty();
        o->orderprice = r.orderprice();
        o->orderamt = r.orderamt();
        o->trdfee = r.trdfee();
        o->settfee = r.settfee();
        o->netprice = r.netprice();
        o->returnrate = r.returnrate();
        o->totalbondintr = r.totalbondintr();
        o->settdays = r.settdays();
        o->endorderdate = r.endorderdate();
        o->settdate = r.settdate();
        // settmode, pricetype and matchtype are text on the wire, read as base-10 integers; text
        // with no leading digits gives 0.
        o->settmode = static_cast<int16_t>(strtol(r.settmode().c_str(), nullptr, 10));
        o->pricetype = static_cast<int16_t>(strtol(r.pricetype().c_str(), nullptr, 10));
        o->matchtype = static_cast<int16_t>(strtol(r.matchtype().c_str(), nullptr, 10));
        CopyAnsi(o->stkname, r.stkname());
        o->operdate = r.operdate();
        o->opertime = Times10(r.opertime());
        o->matchprice = r.matchprice();
        o->matchqty = r.matchqty();
        o->cancelqty = r.cancelqty();
        // bsflag first, and bsflag2 only when bsflag is empty.
        const std::string& flag = r.bsflag().empty() ? r.bsflag2() : r.bsflag();
        o->side = static_cast<int16_t>(BsFlagToOrderSide(flag.c_str(), '0'));
        CopyText(o->contractsno, r.contractsno().c_str());
        o->referrate = ScaledDecimal(r.referrate(), 8);
        // Each record's pos_str holds the page position, the last record's nextqueryindex.
        CopyText(o->pos_str, pos.c_str());
        o->totalnum = Low32(r.totalnum());
        CopyText(o->mainseat, r.mainseat().c_str());
        o->matchamt = r.matchamt();
        CopyAnsi(o->remark, r.remark());
        o->reporttime = Times10(r.reporttime());
        CopyText(o->custid, r.custid().c_str());
        CopyAnsi(o->custname, r.custname());
      },
      &TraderSpi::OnQueryHKHisOrderListRsp);
}

}  // namespace ZOR
