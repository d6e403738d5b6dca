// Account statement queries (fund, position and credit-debt statements of
// the back end's statement service, paged by the position text it returns)
// and the total trade list, an ordinary business request.
#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {
namespace {

// Shared by the three statement requests, whose contents all have these setters: customer type
// "00", the caller's position text as the start, the page size and the direction as one UTF-8
// character. The position is passed through as text, unlike the voting queries, which read it as a
// number.
template <typename Content>
void FillStatementPaging(Content* content, const std::string& pos_str, int32_t query_num, char qry_direct) {
  content->set_ciftype("00");
  content->set_queryindex(pos_str);
  content->set_querynum(query_num);
  content->set_qrydirect(Utf8Char(qry_direct));
}

}  // namespace

// Cash statement: up to 500 records a page, account fields without a branch, then the content is
// placed before the fix parameters and the request goes out. Each check returns its nonzero code
// at once, so a refused request sends nothing.
int TraderApiImpl::QueryMSCash(QueryMSCashReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201437", kTarSysAccount, ms, req)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  microservice::QueryMSCashRequest content;
  FillMsCommon(&_session, &content, nullptr, content.mutable_fundid());
  FillStatementPaging(&content, Utf8Field(req->pos_str), req->query_num, req->qry_direct);
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, request_id:%d", request_id))) return rc;
  // Added only after PutMsContent has placed the serialized content in ms.
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryMSCashRequest, request_id);
}

// Same steps as QueryMSCash; only the function number, the content type and the message type
// differ.
int TraderApiImpl::QueryMSPositions(QueryMSPositionsReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201438", kTarSysAccount, ms, req)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  microservice::QueryMSPositionsRequest content;
  FillMsCommon(&_session, &content, nullptr, content.mutable_fundid());
  FillStatementPaging(&content, Utf8Field(req->pos_str), req->query_num, req->qry_direct);
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, request_id:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryMSPositionsRequest, request_id);
}

// Credit-debt statement: besides the paging it checks a date range and a comma-separated market
// list, and it also fills the branch. The fix parameters are built here rather than by
// PutMsFixParam, because the content needs the shareholder account from them.
int TraderApiImpl::QueryMSCreditDebtsFlow(QueryMSCreditDebtsFlowReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "400000201435", kTarSysAccount, ms, req)) return rc;
  std::string market = RawField(req->market);
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  if (int rc = CheckJzqsMultiMarketList(market.c_str(), false, ',')) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  microservice::QueryMSCreditDebtsFlowRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  FillStatementPaging(&content, Utf8Field(req->pos_str), req->query_num, req->qry_direct);
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  // Each market name in the comma list becomes the back end's code, joined with ",";
  // MarketsToMsCodes is not told to reject unknown names, which is why CheckJzqsMultiMarketList
  // runs first.
  MarketsToMsCodes(market.c_str(), content.mutable_market(), ",");
  content.set_stkcode(Utf8Field(req->stkcode));
  biz_common::FixParam fix;
  FillMsFixParam(&_session, &fix);
  // The login's shareholder account is used only when FillMsCommon left secuid empty, so a value
  // already filled in is kept.
  if (content.secuid().empty()) content.set_secuid(fix.secuid());
  OwnProtobufWork own;  // a runtime complaint here is the library's
  ms.set_fix_param(fix.SerializeAsString());
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, request_id:%d", request_id))) return rc;
  return SendMsReq(&_session, ms, microservice::kQueryMSCreditDebtsFlowRequest, request_id);
}

// Not a micro-service call: no PrepareMsReq and no function number, just CheckRequest and a
// business message sent by SendReq. ClearLastError comes first, so an earlier call's error does
// not stick to this one.
int TraderApiImpl::QueryTradeListTotal(QueryTradeListTotalReq* req, int request_id) {
  ClearLastError();
  if (int rc = CheckRequest(&_session, req, request_id)) return rc;
  // An unknown name must not go out as 0, which asks for every market.
  const std::string market = RawField(req->market);
  if (int rc = CheckMarket(market.c_str(), false)) return rc;
  biz_adapter::QueryTradeListTotalRequest msg;
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->qry_num);
  // GetMarketCode is reached only after CheckMarket has accepted the name.
  msg.set_market(GetMarketCode(market.c_str()));
  msg.set_code(Utf8Field(req->code));
  msg.set_counter_id(Utf8Field(req->counter_id));
  return SendReq(&_session, msg, biz_adapter::kQueryTradeListTotalRequest, request_id);
}

// ---------------------------------------------------------------- answers

namespace {

// Shared answer path of the three statements. The whole page carries the position of its last
// record, which is where the next page starts. If ParseMsList returns false, nothing more is done
// here.
template <typename Struct, typename ListMsg, typename Fill, typename Callback>
void OnStatementAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Fill fill, Callback callback) {
  auto call = AnswerCalls(api->spi(), callback, htpp.seqno());
  ListMsg list;
  if (!ParseMsList<Struct>(&api->session(), htpp, &list, call)) return;
  const auto& records = list.responselistfirst();
  // Taken once from the last record, not from each record in turn.
  const std::string pos = records.Get(records.size() - 1).nextqueryindex();
  using Rec = typename std::decay<decltype(records.Get(0))>::type;
  DeliverPage<Struct>(
      AnswerHead{&api->session()}, records, false,
      // The statement records give their position as text: empty is no position.
      [](const Rec& r, int) {
        // The position is text, read by DecimalValue: "1234" gives 1234, and an empty text counts
        // as no position at all. A non-numeric text gives 0 but still counts as a position.
        return IndexStep(!r.nextqueryindex().empty(), DecimalValue(r.nextqueryindex()), r.totalnum());
      },
      [&](const Rec& r, int, Struct* out) {
        // The record's own position is replaced by the page's, so every delivered record shows the
        // same place to continue from. fill runs after this and does not touch nextqueryindex.
        CopyText(out->nextqueryindex, pos.c_str());
        fill(r, out);
      },
      [&](const Rec&, int, const Struct&) { return pos.c_str(); }, call);
}

}  // namespace

// Code-like fields go through CopyText and free texts (settbody, subjectname) through CopyAnsi.
// Currency texts the table does not know give its default, never an error.
void TraderApiImpl::OnQueryMSCashResponse(const zor::Htpp& htpp) {
  OnStatementAnswer<MSCashRecord, microservice::QueryMSCashResponse>(
      this, htpp,
      [](const microservice::MSCashRecord& r, MSCashRecord* o) {
        o->busidate = r.busidate();
        CopyText(o->custid, r.custid().c_str());
        CopyText(o->fundunit, r.fundunit().c_str());
        o->currency_type = CurrencyTypeFromText(r.moneytype());
        CopyText(o->subjectcode, r.subjectcode().c_str());
        CopyAnsi(o->settbody, r.settbody());
        CopyText(o->orgid, r.orgid().c_str());
        CopyText(o->brhid, r.brhid().c_str());
        CopyText(o->trdsysid, r.trdsysid().c_str());
        CopyText(o->coreid, r.coreid().c_str());
        CopyText(o->fundid, r.fundid().c_str());
        CopyAnsi(o->subjectname, r.subjectname());
        o->startbal = r.startbal();
        o->endbal = r.endbal();
        o->fundrealcommit = r.fundrealcommit();
        o->awardamt = r.awardamt();
        o->punishamt = r.punishamt();
        o->totalnum = r.totalnum();
      },
      &TraderSpi::OnQueryMSCashRsp);
}

// No dates or totals are copied here. MsSymbol joins the market and stock code into one symbol.
void TraderApiImpl::OnQueryMSPositionsResponse(const zor::Htpp& htpp) {
  OnStatementAnswer<MSPositionsRecord, microservice::QueryMSPositionsResponse>(
      this, htpp,
      [](const microservice::MSPositionsRecord& r, MSPositionsRecord* o) {
        CopyText(o->custid, r.custid().c_str());
        CopyText(o->fundunit, r.fundunit().c_str());
        CopyText(o->stkholdunit, r.stkholdunit().c_str());
        CopyText(o->secuid, r.secuid().c_str());
        CopyText(o->mainseat, r.mainseat().c_str());
        MsSymbol(o->symbol, r.market(), r.stkcode(), true);
        CopyText(o->stkid, r.stkid().c_str());
        CopyText(o->subjectcode, r.subjectcode().c_str());
        CopyAnsi(o->settbody, r.settbody());
        CopyText(o->trdsysid, r.trdsysid().c_str());
        CopyText(o->coreid, r.coreid().c_str());
        CopyText(o->schemeid, r.schemeid().c_str());
        CopyAnsi(o->subjectname, r.subjectname());
        CopyText(o->tacode, r.tacode().c_str());
        CopyText(o->transacct, r.transacct().c_str());
        CopyText(o->taacct, r.taacct().c_str());
        CopyText(o->linkstkid, r.linkstkid().c_str());
        CopyText(o->extchar, r.extchar().c_str());
        CopyAnsi(o->extstr, r.extstr());
      },
      &TraderSpi::OnQueryMSPositionsRsp);
}

// Flags such as creditdebtstype, direct and paykind take the first byte of the text, or ' ' when
// the text is empty.
void TraderApiImpl::OnQueryMSCreditDebtsFlowResponse(const zor::Htpp& htpp) {
  OnStatementAnswer<MSCreditDebtsFlowRecord, microservice::QueryMSCreditDebtsFlowResponse>(
      this, htpp,
      [](const microservice::MSCreditDebtsFlowRecord& r, MSCreditDebtsFlowRecord* o) {
        o->busidate = r.busidate();
        o->operdate = r.operdate();
        o->sysdate = r.sysdate();
        CopyText(o->logno, r.logno().c_str());
        CopyText(o->custid, r.custid().c_str());
        o->creditdebtstype = FirstByte(r.creditdebtstype(), ' ');
        // Only a text reading as exactly 1 gives 1. "", "0", "2" or a non-number all give 0.
        o->lifekind = DecimalValue(r.lifekind()) == 1 ? 1 : 0;
        o->direct = FirstByte(r.direct(), ' ');
        o->paykind = FirstByte(r.paykind(), ' ');
        o->fundeffect = r.fundeffect();
        o->fundbal = r.fundbal();
        o->stkeffect = r.stkeffect();
        o->stkbal = r.stkbal();
        o->reladate = r.reladate();
        CopyText(o->relasno, r.relasno().c_str());
        MsSymbol(o->symbol, r.market(), r.stkcode(), true);
        CopyAnsi(o->remark, r.remark());
        o->bizdate = r.bizdate();
        CopyText(o->logassetsno, r.logassetsno().c_str());
        o->totalnum = r.totalnum();
      },
      &TraderSpi::OnQueryMSCreditDebtsFlowRsp);
}

// A paged list; a refusal keeps the answer's position.
void TraderApiImpl::OnQueryTradeListTotalResponse(const zor::Htpp& htpp) {
  using Rsp = biz_adapter::QueryTradeListTotalResponse;
  // Paged list; failure_pos makes a refusal keep the answer's position, so the caller can retry
  // the same page.
  ListRule rule;
  rule.ending = Ending::kPaged;
  rule.failure_pos = true;
  DeliverList<Rsp, TradeDetail>(&_session, spi(), htpp, &TraderSpi::OnQueryTradeListTotalRsp, rule,
                                [](const Rsp& r) -> const auto& { return r.details(); },
                                [](const biz_adapter::MatchPushDetail& in, TradeDetail* out) { FillTradeDetail(in, out); },
                                AnswerPos{});
}

}  // namespace ZOR
