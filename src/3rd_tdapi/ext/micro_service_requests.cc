/*
 * Builds and sends the microservice requests of a trading session: Qyt subscription, extension,
 * forecast and direct orders and their lists, QC voucher and contract queries, Hong Kong connect
 * queries, fund confirmation, IPO deduction order, total asset detail and risk assessment. Every
 * public call follows the same path: PrepareMsReq sets up the envelope `ms`, the request fields
 * are checked, a content message is filled, and one of the finishers serializes it into `ms` and
 * hands it to SendMsReq with the message type and request id. Qyt calls also attach a
 * QytAdminCommonReqParam block, the header calls add fix_param instead, and the QC calls send the
 * content alone. Any failing step returns its nonzero code before anything is sent.
 */
#include "3rd_tdapi/ext/micro_service_requests.h"

#include <cinttypes>
#include <limits>
#include <vector>

#include "3rd_tdapi/ext/ext_text.h"
#include "3rd_tdapi/microservice/ms_frame.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/transport/logger.h"
#include "ec/text.h"

namespace ZOR {

// Turns a paging position text into a page number, 1 for an empty text; the result also feeds an
// int32 field elsewhere, so values above the int32 maximum are refused.
int MsPageOfPosStr(const std::string& pos_str, int64_t* page) {
  // DecimalValue does the parsing; an empty text never reaches it and counts as page 1.
  const int64_t value = pos_str.empty() ? 1 : DecimalValue(pos_str);
  // Only the upper bound raises an error; small and negative values are folded into page 1 below.
  if (value > std::numeric_limits<int32_t>::max())
    return RaiseError(kErrInvalidParam, "Invalid param, pos_str:%s", pos_str.c_str());
  *page = value < 2 ? 1 : value;
  // On success *page is always at least 1 and at most the int32 maximum, which is why callers may
  // narrow it to int32.
  return 0;
}

namespace {

// Appends the pieces of text between `delim` (empty ones included) to a
// repeated string field; nothing for an empty text.
template <typename Repeated>
void AppendPieces(const std::string& text, char delim, Repeated* out) {
  // Returning here leaves the repeated field untouched, so an empty list text sends no element at
  // all rather than one empty element.
  if (text.empty()) return;
  std::vector<std::string> pieces;
  ec::SplitString(text, delim, pieces);
  // Each piece is moved into the new element, so `pieces` ends up holding moved-from strings that
  // are dropped with the vector.
  for (std::string& p : pieces) *out->Add() = std::move(p);
}

// A rate in 1/10000 as the service's two-decimal text, whole (no cut).
std::string RateText(int64_t rate) { return FormatString("%.02f", static_cast<double>(rate) / 10000.0); }

// Formats a yyyymmdd integer as dashed text by splitting its digits: 12345678 gives 1234, 56 and
// 78, so "1234-56-78"; the parts are not checked as a calendar date.
std::string DashedDate(int32_t date) {
  // `date / 100 % 100` takes the middle two digits and `date % 100` the last two; the year is
  // whatever is left above four digits.
  return FormatString("%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
}

// The secuid of the session's account of a market ("" when it holds none).
std::string SecuidOfMarket(TraderCommonImpl* session, const std::string& market_name) {
  // Starts empty so that a failing lookup and an account the session lacks both give the same
  // empty text.
  std::string secuid;
  // GetMarketCode maps the market name to the code GetSecuid takes; the clear() discards anything
  // a failed lookup may have written.
  if (session->GetSecuid(GetMarketCode(market_name.c_str()), &secuid) != 0) secuid.clear();
  return secuid;
}

// A printable character for an error text: NUL shows as a blank.
char Shown(char c) { return c == '\0' ? ' ' : c; }

// The 90-day window of the Qyt list queries.
int CheckNinetyDays(int32_t begin_date, int32_t end_date) {
  // The begin date may not lie before the date ShiftDateDays derives from end_date and 90; the
  // order of begin and end themselves is checked separately by CheckDateRange in the callers.
  if (begin_date < ShiftDateDays(end_date, 90))
    return RaiseError(kErrInvalidParam, "Invalid param, begin_date:%d between end_date:%d must not more than 90 days",
                      begin_date, end_date);
  // Zero means the range is accepted, matching the return convention of the other checks.
  return 0;
}

// ---- the Qyt calls: content, then the common block, then send ----

struct QytTexts {
  // A printf format taking the request id; FinishQyt formats it only when the content fails to
  // serialize.
  const char* content;  // failure text of the content's serialization
  // Likewise formatted with the request id, used when the common block fails to serialize into
  // qyt_common_param.
  const char* block;    // of the common block's
};
// The subscription, forecast and direct calls use one text for both failures, so their errors do
// not say which part failed.
constexpr QytTexts kQytPlain{"Serialize failed, request_id:%d", "Serialize failed, request_id:%d"};
// The extension calls name the failing part, the request content or the qyt_comm block, in their
// error texts.
constexpr QytTexts kQytExtension{"Serialize requestcontent failed, request_id:%d",
                                 "Serialize qyt_comm failed, request_id:%d"};

// Shared tail of every Qyt call: the content must be serialized into `ms` before the block, and
// both must succeed before SendMsReq sees `ms`.
int FinishQyt(TraderCommonImpl* session, microservice::MicroServiceCommReq& ms,
              const google::protobuf::MessageLite& content, const microservice::QytAdminCommonReqParam& block,
              const QytTexts& texts, int32_t msgtype, int request_id) {
  // PutMsContent receives the already formatted failure text, so its message carries the request
  // id.
  if (int rc = PutMsContent(content, ms, FormatString(texts.content, request_id))) return rc;
  OwnProtobufWork own;  // a runtime complaint here is the library's
  // The block is serialized straight into the envelope's qyt_common_param field, replacing
  // whatever it held.
  if (!block.SerializeToString(ms.mutable_qyt_common_param()))
    return RaiseError(kErrPackFailed, "%s", FormatString(texts.block, request_id).c_str());
  // Whatever SendMsReq returns is passed back unchanged to the public caller.
  return SendMsReq(session, ms, msgtype, request_id);
}

// ---- the calls with a header: content, then fix_param, then send ----

int FinishWithHeader(TraderCommonImpl* session, microservice::MicroServiceCommReq& ms,
                     const google::protobuf::MessageLite& content, const std::string& failure, int32_t msgtype,
                     int request_id) {
  // Same order as FinishQyt, but here the failure text arrives already formatted by the caller.
  if (int rc = PutMsContent(content, ms, failure)) return rc;
  // fix_param is added only after the content is in place, and its result is not checked, so
  // sending goes ahead regardless.
  PutMsFixParam(session, ms, false, true);
  // The message type chosen by the caller decides how the envelope is dispatched; this helper adds
  // nothing type-specific.
  return SendMsReq(session, ms, msgtype, request_id);
}

// The fields that the subscription and forecast orders share.
template <typename Content, typename Req>
void FillQytOrderHead(TraderCommonImpl* session, const Req& req, const std::vector<std::string>& parts,
                      const microservice::QytAdminCommonReqParam& block, Content* content) {
  // The business account is copied from the block, so FillQytCommonParam must run before this
  // helper or an empty value is sent.
  content->set_xy_busin_account(block.busin_account());
  // parts comes from a successful CheckSymbol: parts[0] is the market name used to find the stock
  // account and parts[1] the code; with fewer than two parts these indexes would run out of range.
  content->set_stockaccount(SecuidOfMarket(session, parts[0]));
  // Single characters of the request go out as one-character UTF-8 texts through Utf8Char.
  content->set_clienttype(Utf8Char(req.clientType));
  content->set_limittype(Utf8Char(req.limitType));
  content->set_stockcode(Utf8Text(parts[1]));
  content->set_amount(req.amount);
  // validEndTimeStr is a date number turned into dashed text by FormatDate.
  content->set_validendtimestr(FormatDate(req.validEndTimeStr, '-'));
}

// Copies the shared term fields; the two rates go out as two-decimal text while the amounts and
// time limits keep their numeric types.
template <typename Content, typename Req>
void FillQytTerms(const Req& req, Content* content) {
  content->set_minamount(req.minAmount);
  content->set_timelimit(req.timeLimit);
  content->set_mintimelimit(req.minTimeLimit);
  // Both rates are in units of 1/10000, so an adminRate of 2500 is sent as "0.25".
  content->set_adminrate(RateText(req.adminRate));
  content->set_rate(RateText(req.rate));
}

// Order list and trade list of the subscriptions. set_dates(content, begin, end).
template <typename Req, typename Content, typename SetDates>
int SendQytSubscribeList(TraderCommonImpl* session, Req* req, int request_id, const char* function_id,
                         int32_t msgtype, SetDates set_dates) {
  // Both subscription list queries share every check and field, differing only in the function id,
  // message type and which pair of date fields set_dates fills.
  microservice::MicroServiceCommReq ms;
  // PrepareMsReq comes first so that a session or envelope failure stops the call before any field
  // is validated.
  if (int rc = PrepareMsReq(session, request_id, function_id, kTarSysQyt, ms, req)) return rc;
  // The dates are int64 in the request; a value beyond int32 is no date.
  if (req->begin_date < std::numeric_limits<int32_t>::min() || req->begin_date > std::numeric_limits<int32_t>::max())
    return RaiseError(kErrInvalidParam, "Invalid param, begin_date:%lld", static_cast<long long>(req->begin_date));
  // Checked apart from begin_date so that the error names whichever date is out of range.
  if (req->end_date < std::numeric_limits<int32_t>::min() || req->end_date > std::numeric_limits<int32_t>::max())
    return RaiseError(kErrInvalidParam, "Invalid param, end_date:%lld", static_cast<long long>(req->end_date));
  // The narrowing casts are lossless here because both values were just bounded to the int32
  // range.
  const int32_t begin = static_cast<int32_t>(req->begin_date);
  const int32_t end = static_cast<int32_t>(req->end_date);
  // The range order is checked before the 90-day window so a reversed range reports the order
  // error first.
  if (int rc = CheckDateRange(begin, end)) return rc;
  if (int rc = CheckNinetyDays(begin, end)) return rc;
  int64_t page = 1;
  // pos_str carries the page number; an empty one means the first page.
  if (int rc = MsPageOfPosStr(RawField(req->pos_str), &page)) return rc;
  microservice::QytAdminCommonReqParam block;
  FillQytCommonParam(session, &block);
  Content content;
  // pageno is the int64 page itself, not its text.
  content.set_pageno(page);
  // The page size is fixed at 100 rows; the inner_param below repeats it and must stay in step.
  content.set_pagesize(100);
  // The dates go out dashed; set_dates picks the entrust-time or deal-time fields of the concrete
  // Content.
  set_dates(&content, FormatDate(begin, '-'), FormatDate(end, '-'));
  content.set_keywords(Utf8Field(req->keyWords));
  content.set_entrustno(Utf8Field(req->entrustNo));
  // The comma list of statuses becomes one repeated element per piece, or none for an empty list.
  AppendPieces(Utf8Field(req->entrustStatusList), ',', content.mutable_entruststatuslist());
  // inner_param holds "page|size", so page 3 gives "3|100".
  ms.set_inner_param(std::to_string(page) + "|100");
  // The subscription lists take the plain failure texts.
  return FinishQyt(session, ms, content, block, kQytPlain, msgtype, request_id);
}

// The QC customer id: the last 12 digits of the session's customer id.
std::string QcCustId(TraderCommonImpl* session) {
  std::string cust_id;
  CopyCustId(session, &cust_id);
  return Last12Digits(cust_id);
}

int CheckQcType(int16_t qc_type) {
  if (qc_type < 1 || qc_type > 4) return RaiseError(kErrInvalidParam, "Invalid qc_type, should [1 to 4]");
  return 0;
}

// vc_type (vctype) and locktype of a voucher kind 1 to 4.
const char* VoucherKindType(int16_t qc_type) {
  static const char* const kTypes[] = {"", "-1", "3", "2"};
  return kTypes[qc_type - 1];
}
const char* VoucherLockType(int16_t qc_type) {
  static const char* const kLocks[] = {"1", "0", "-1", "-1"};
  return kLocks[qc_type - 1];
}

std::string Markets(const std::string& names) {
  std::string codes;
  MarketsToMsCodes(names.c_str(), &codes, ",");
  return codes;
}

// Checks of the three Hong Kong list queries that page by index.
int CheckHKList(int32_t query_num, const std::string& markets) {
  if (int rc = CheckQueryNum(query_num, 500)) return rc;
  return CheckJzqsMultiMarketList(markets.c_str(), false, ',');
}

}  // namespace

// ================================================================ Qyt subscription orders

int MsQytSubscribeOrder(TraderCommonImpl* session, QytSubscribeOrderReq* req, int request_id) {
  // Each Qyt order call builds a fresh envelope; nothing is kept between calls.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QYT1001", kTarSysQyt, ms, req)) return rc;
  std::vector<std::string> parts;
  // The symbol must split into market and code parts before the order head is filled from them.
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  microservice::QytAdminCommonReqParam block;
  // The block is filled before the head because FillQytOrderHead copies its business account.
  FillQytCommonParam(session, &block);
  microservice::QytSubscribeOrderRequest content;
  FillQytOrderHead(session, *req, parts, block, &content);
  FillQytTerms(*req, &content);
  // Only the subscription order carries entype, converted to its text by QytEnTypeToText.
  content.set_entype(QytEnTypeToText(req->enType));
  // The message type constant tells SendMsReq which request this is.
  return FinishQyt(session, ms, content, block, kQytPlain, microservice::kQytSubscribeOrderRequest, request_id);
}

// Chooses the order-list content and sets its entrust-time fields; all checks and paging live in
// SendQytSubscribeList.
int MsQueryQytSubscribeOrderList(TraderCommonImpl* session, QueryQytSubscribeOrderListReq* req, int request_id) {
  return SendQytSubscribeList<QueryQytSubscribeOrderListReq, microservice::QueryQytSubscribeOrderListRequest>(
      session, req, request_id, "QYT1002", microservice::kQueryQytSubscribeOrderListRequest,
      [](microservice::QueryQytSubscribeOrderListRequest* c, const std::string& b, const std::string& e) {
        // The lambda receives dashed begin and end texts already formatted by the shared helper.
        c->set_satrtentrusttime(b);
        c->set_endentrusttime(e);
      });
}

// The cancel sends the entrust numbers as the caller wrote them, with no check that they are
// present.
int MsCancelQytSubscribeOrder(TraderCommonImpl* session, CancelQytSubscribeOrderReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QYT1003", kTarSysQyt, ms, req)) return rc;
  microservice::QytAdminCommonReqParam block;
  FillQytCommonParam(session, &block);
  microservice::CancelQytSubscribeOrderRequest content;
  // entrustNos is passed on as one UTF-8 text, not split into pieces.
  content.set_entrustnos(Utf8Field(req->entrustNos));
  return FinishQyt(session, ms, content, block, kQytPlain, microservice::kCancelQytSubscribeOrderRequest,
                   request_id);
}

// Same shape as the order list, but the dates fill the deal-time fields of the trade-list content.
int MsQueryQytSubscribeTradeList(TraderCommonImpl* session, QueryQytSubscribeTradeListReq* req, int request_id) {
  return SendQytSubscribeList<QueryQytSubscribeTradeListReq, microservice::QueryQytSubscribeTradeListRequest>(
      session, req, request_id, "QYT2001", microservice::kQueryQytSubscribeTradeListRequest,
      [](microservice::QueryQytSubscribeTradeListRequest* c, const std::string& b, const std::string& e) {
        // Begin then end, as the shared helper passes them.
        c->set_satrtdealtime(b);
        c->set_enddealtime(e);
      });
}

// ================================================================ Qyt extension, forecast, direct

int MsQytExtensionPreJudge(TraderCommonImpl* session, QytExtensionPreJudgeReq* req, int request_id) {
  // The extension pre-judge needs a symbol, a sequence number and two positive dates, and fills no
  // order head.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QYT3001", kTarSysQyt, ms, req)) return rc;
  std::vector<std::string> parts;
  // Only parts[1], the stock code, is used; the market part is checked but not sent.
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  // Copied once so the emptiness check and the content both use the same text.
  const std::string sno = RawField(req->sno);
  // An empty sequence number is refused before the session block is built.
  if (sno.empty()) return RaiseError(kErrInvalidParam, "Invalid param, sno:%s must not be empty ", sno.c_str());
  // Both dates must be positive; a zero or negative value in either rejects the call.
  if (req->sys_date <= 0 || req->old_end_date <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, sys_date:%d and old_end_date:%d must more than 0 ",
                      req->sys_date, req->old_end_date);
  // The block is built only after every field check has passed.
  microservice::QytAdminCommonReqParam block;
  FillQytCommonParam(session, &block);
  microservice::QytExtensionPreJudgeRequest content;
  content.set_stockcode(Utf8Text(parts[1]));
  // The dates keep their integer form here, while the extension order sends them as text.
  content.set_sysdate(req->sys_date);
  content.set_sno(Utf8Text(sno));
  content.set_oldenddate(req->old_end_date);
  // The extension calls use the texts that tell content and block failures apart.
  return FinishQyt(session, ms, content, block, kQytExtension, microservice::kQytExtensionPreJudgeRequest,
                   request_id);
}

// The extension order checks every field against its allowed set before filling anything, so a
// rejected call never touches the session's account data.
int MsQytExtensionOrder(TraderCommonImpl* session, QytExtensionOrderReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // Same function family as the pre-judge, with the full set of order fields.
  if (int rc = PrepareMsReq(session, request_id, "QYT3002", kTarSysQyt, ms, req)) return rc;
  std::vector<std::string> parts;
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  // A sequence number is required, as for the pre-judge.
  const std::string sno = RawField(req->sno);
  if (sno.empty()) return RaiseError(kErrInvalidParam, "Invalid param, sno:%s must not be empty ", sno.c_str());
  // All three dates must be positive; the new end date is sent dashed, the other two as plain
  // digits.
  if (req->sys_date <= 0 || req->old_end_date <= 0 || req->new_end_date <= 0)
    return RaiseError(kErrInvalidParam,
                      "Invalid param, sys_date:%d, old_end_date:%d, new_end_date:%d must more than 0 ",
                      req->sys_date, req->old_end_date, req->new_end_date);
  // The quantity must be positive; it is sent unchanged as the amount.
  if (req->qty <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, qty:%" PRId64 " must more than 0 ", req->qty);
  // Rates in 1/10000 may be zero but not negative.
  if (req->admin_rate < 0 || req->fee_rate < 0)
    return RaiseError(kErrInvalidParam,
                      "Invalid param, admin_rate:%" PRId64 " and fee_rate:%" PRId64 " cann't less than 0 ",
                      req->admin_rate, req->fee_rate);
  // Only the characters '0' and '1' are accepted; Shown keeps a NUL readable in the error text.
  if (req->cust_type != '0' && req->cust_type != '1')
    return RaiseError(kErrInvalidParam, "Invalid param, cust_type:%c not in [%c,%c] range", Shown(req->cust_type),
                      '0', '1');
  // directed_type is limited to 1 or 2 and later sent as isdx text.
  if (req->directed_type != 1 && req->directed_type != 2)
    return RaiseError(kErrInvalidParam, "Invalid param, directed_type:%d not in [%d,%d] range", req->directed_type,
                      1, 2);
  // wy_status is limited to 0 or 1 and later sent as wystatus text.
  if (req->wy_status != 0 && req->wy_status != 1)
    return RaiseError(kErrInvalidParam, "Invalid param, wy_status:%d not in [%d,%d] range", req->wy_status, 0, 1);
  microservice::QytAdminCommonReqParam block;
  // The block must be filled here because the business account below is read from it.
  FillQytCommonParam(session, &block);
  microservice::QytExtensionOrderRequest content;
  content.set_xy_busin_account(block.busin_account());
  // The stock account is the session's secuid for the symbol's market, or empty when it has none.
  content.set_stockaccount(SecuidOfMarket(session, parts[0]));
  content.set_clienttype(Utf8Char(req->cust_type));
  content.set_stockcode(Utf8Text(parts[1]));
  // sys_date and old_end_date go out as decimal digit text, unlike the integers of the pre-judge.
  content.set_sysdate(std::to_string(req->sys_date));
  content.set_oldenddate(std::to_string(req->old_end_date));
  content.set_sno(Utf8Text(sno));
  // Same scaling as RateText: an admin_rate of 1500 is sent as "0.15".
  content.set_adminrate(FormatString("%.2lf", static_cast<double>(req->admin_rate) / 10000.0));
  content.set_rate(FormatString("%.2lf", static_cast<double>(req->fee_rate) / 10000.0));
  content.set_isdx(std::to_string(req->directed_type));
  content.set_wystatus(std::to_string(req->wy_status));
  // qty was checked positive above, so the amount is never zero.
  content.set_amount(req->qty);
  // new_end_date is the only date of this request sent with dashes.
  content.set_newenddatestr(DashedDate(req->new_end_date));
  return FinishQyt(session, ms, content, block, kQytExtension, microservice::kQytExtensionOrderRequest,
                   request_id);
}

// The extension order list checks its dates and statuses, then pages with the caller's pos_str
// text as the page number.
int MsQueryQytExtensionOrderList(TraderCommonImpl* session, QueryQytExtensionOrderListReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QYT3003", kTarSysQyt, ms, req)) return rc;
  // Unlike the subscription lists, the dates are already int32 fields, so no narrowing check is
  // needed.
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  const std::string statuses = RawField(req->entrustStatusList);
  // The raw status list is validated as a comma list before the date window, so a bad list is
  // reported ahead of a too-wide window.
  if (int rc = CheckSItemList(statuses.c_str(), true, ',')) return rc;
  // The 90-day window applies here too.
  if (int rc = CheckNinetyDays(req->begin_date, req->end_date)) return rc;
  microservice::QytAdminCommonReqParam block;
  FillQytCommonParam(session, &block);
  microservice::QueryQytExtensionOrderListRequest content;
  const std::string pos = Utf8Field(req->pos_str);
  // pos_str is used as the page text itself, not parsed: empty means "1", anything else is sent as
  // given.
  const std::string page = pos.empty() ? std::string("1") : pos;
  content.set_pageno(page);
  // Page size and page number are text fields in this content, unlike the numeric ones of the
  // subscription lists.
  content.set_pagesize("100");
  content.set_satrtentrusttime(DashedDate(req->begin_date));
  content.set_endentrusttime(DashedDate(req->end_date));
  // keywords is set only when the caller gave one, leaving the field unset rather than empty
  // otherwise.
  if (req->keyWords[0] != '\0') content.set_keywords(Utf8Field(req->keyWords));
  // The statuses, already validated in raw form, are converted to UTF-8 and split at commas.
  AppendPieces(Utf8Text(statuses), ',', content.mutable_entruststatuslist());
  // Here inner_param holds only the page text, without the "|100" size.
  ms.set_inner_param(page);
  return FinishQyt(session, ms, content, block, kQytExtension, microservice::kQueryQytExtensionOrderListRequest,
                   request_id);
}

// Cancels one extension order by its id; an empty id is refused.
int MsCancelQytExtensionOrder(TraderCommonImpl* session, CancelQytExtensionOrderReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QYT3004", kTarSysQyt, ms, req)) return rc;
  // The id is read once and reused for the check and the content.
  const std::string order_id = RawField(req->order_id);
  if (order_id.empty())
    return RaiseError(kErrInvalidParam, "Invalid param, order_id:%s must not be empty ", order_id.c_str());
  microservice::QytAdminCommonReqParam block;
  FillQytCommonParam(session, &block);
  microservice::CancelQytExtensionOrderRequest content;
  // The single order id goes into the plural entrustnos field.
  content.set_entrustnos(Utf8Text(order_id));
  return FinishQyt(session, ms, content, block, kQytExtension, microservice::kCancelQytExtensionOrderRequest,
                   request_id);
}

// The forecast order is the subscription order without entype: the same head and terms.
int MsQytForecastOrder(TraderCommonImpl* session, QytForecastOrderReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QYT1006", kTarSysQyt, ms, req)) return rc;
  std::vector<std::string> parts;
  // The split symbol supplies the market for the stock account and the stock code.
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  microservice::QytAdminCommonReqParam block;
  FillQytCommonParam(session, &block);
  microservice::QytForecastOrderRequest content;
  FillQytOrderHead(session, *req, parts, block, &content);
  // The terms include both rates, each sent as two-decimal text.
  FillQytTerms(*req, &content);
  return FinishQyt(session, ms, content, block, kQytPlain, microservice::kQytForecastOrderRequest, request_id);
}

// The direct order shares the order head but sends only the time limit and rate of the terms, plus
// the two ids below.
int MsQytDirectOrder(TraderCommonImpl* session, QytDirectOrderReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QYT1007", kTarSysQyt, ms, req)) return rc;
  std::vector<std::string> parts;
  if (int rc = CheckSymbol(RawField(req->symbol).c_str(), &parts, true)) return rc;
  microservice::QytAdminCommonReqParam block;
  FillQytCommonParam(session, &block);
  // The head is filled after the block so that its business account copy is set.
  microservice::QytDirectOrderRequest content;
  FillQytOrderHead(session, *req, parts, block, &content);
  content.set_timelimit(req->timeLimit);
  // The rate is scaled like the others: 1/10000 units to two-decimal text.
  content.set_rate(RateText(req->rate));
  // Both ids are passed through as UTF-8 with no check.
  content.set_qdid(Utf8Field(req->qdId));
  content.set_dxzrtid(Utf8Field(req->dxzrtid));
  return FinishQyt(session, ms, content, block, kQytPlain, microservice::kQytDirectOrderRequest, request_id);
}

// ================================================================ QC queries

int MsQCQueryVoucher(TraderCommonImpl* session, QCQueryVoucherReq* req, int request_id) {
  // The QC queries carry no common block and no fix_param; only the content is put into the
  // envelope.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "QC0020", kTarSysQyt, ms, req)) return rc;
  // qc_type must be 1 to 4 before it is used to index the kind and lock tables.
  if (int rc = CheckQcType(req->qc_type)) return rc;
  int64_t page = 1;
  // The page number is bounded by MsPageOfPosStr, so the int32 cast below cannot lose digits.
  if (int rc = MsPageOfPosStr(RawField(req->pos_str), &page)) return rc;
  microservice::QCQueryVoucherRequest content;
  content.set_functionid("650020");
  // businessinfo is created inside the content on first access and filled in place.
  microservice::QueryVoucherReqDetail* info = content.mutable_businessinfo();
  info->set_pag(static_cast<int32_t>(page));
  // 100 rows per page, repeated in the inner_param text.
  info->set_rownum(100);
  // The customer id is cut to its last 12 digits by QcCustId.
  info->set_custid(QcCustId(session));
  info->set_qc_id("-1");
  // With qc_type 3 the tables give vc_type "3" and locktype "-1".
  info->set_vc_type(VoucherKindType(req->qc_type));
  info->set_locktype(VoucherLockType(req->qc_type));
  // The stock codes are split at '|' into one repeated element each; none for an empty text.
  AppendPieces(Utf8Field(req->stkcodes), '|', info->mutable_stkcodes());
  // Same "page|100" paging text as the Qyt subscription lists.
  ms.set_inner_param(std::to_string(page) + "|100");
  // Serialization failure stops the call before anything is sent.
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, request_id:%d", request_id))) return rc;
  return SendMsReq(session, ms, microservice::kQCQueryVoucherRequest, request_id);
}

// The summary query pages like the voucher query but filters by one market and one stock code.
int MsQCQueryVoucherSummary(TraderCommonImpl* session, QCQueryVoucherSummaryReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // The function id differs from the voucher query, but the target system is the same.
  if (int rc = PrepareMsReq(session, request_id, "QC0021", kTarSysQyt, ms, req)) return rc;
  if (int rc = CheckQcType(req->qc_type)) return rc;
  int64_t page = 1;
  // Paging follows the same rules as the voucher query.
  if (int rc = MsPageOfPosStr(RawField(req->pos_str), &page)) return rc;
  const std::string market = RawField(req->market);
  // A name outside the market table would go out as no market, which asks for all of them.
  if (int rc = CheckMarket(market.c_str(), false)) return rc;
  microservice::QCQueryVoucherSummaryRequest content;
  content.set_functionid("650021");
  microservice::QueryVoucherSummaryReqDeatil* info = content.mutable_businessinfo();
  // The cast is lossless because the page is capped at the int32 maximum.
  info->set_pag(static_cast<int32_t>(page));
  info->set_rownum(100);
  info->set_custid(QcCustId(session));
  // This content names the field vctype where the voucher query has vc_type; both take the same
  // table value.
  info->set_vctype(VoucherKindType(req->qc_type));
  info->set_locktype(VoucherLockType(req->qc_type));
  // The market name, checked above, is sent as its microservice code.
  info->set_market(MarketNameToMsCode(market.c_str()));
  info->set_stkcode(Utf8Field(req->stkcode));
  ms.set_inner_param(std::to_string(page) + "|100");
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, request_id:%d", request_id))) return rc;
  return SendMsReq(session, ms, microservice::kQCQueryVoucherSummaryRequest, request_id);
}

// The contract query pages by last index and row count, up to 200 rows.
int MsQCQueryAppointmentContract(TraderCommonImpl* session, QCQueryAppointmentContractReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "KHD0001", kTarSysQyt, ms, req)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 200)) return rc;
  // hy_status must be one of the characters '1', '2' or '3'.
  if (req->hy_status != '1' && req->hy_status != '2' && req->hy_status != '3')
    return RaiseError(kErrInvalidParam, "Invalid param, hy_status:%c", Shown(req->hy_status));
  microservice::QCQueryAppointmentContractRequest content;
  microservice::QQueryAppointmentContractReqDetail* info = content.mutable_businessinfo();
  // query_num, checked against 200 above, is the row count.
  info->set_rownum(req->query_num);
  // lastindex is passed through as the paging position.
  info->set_lastindex(Utf8Field(req->lastindex));
  info->set_custid(QcCustId(session));
  info->set_stkcode(Utf8Field(req->stkcode));
  info->set_hystatus(Utf8Char(req->hy_status));
  // Here inner_param is the row count alone, not a "page|size" pair.
  ms.set_inner_param(std::to_string(req->query_num));
  if (int rc = PutMsContent(content, ms, FormatString("Serialize failed, request_id:%d", request_id))) return rc;
  return SendMsReq(session, ms, microservice::kQCQueryAppointmentContractRequest, request_id);
}

// ================================================================ Hong Kong connect

int MsQueryHKYesterdaySettleSpotRate(TraderCommonImpl* session, QueryHKYesterdaySettleSpotRateReq* req,
                                     int request_id) {
  // The Hong Kong queries go to the account system and finish with fix_param rather than a Qyt
  // block.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "400000201201", kTarSysAccount, ms, req)) return rc;
  const std::string markets = RawField(req->jzqsMultiMarketList);
  // The row count may not exceed 500 and the market list is checked as a comma list.
  if (int rc = CheckHKList(req->query_num, markets)) return rc;
  microservice::QueryHKYesterdaySettleSpotRateRequest content;
  // FillMsCommon is given null for the branch and fund id fields, which this content does not
  // carry.
  FillMsCommon(session, &content, nullptr, nullptr);
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  // The checked comma list of market names is sent as a comma list of microservice codes.
  content.set_market(Markets(markets));
  // The base currency goes out as the text CurrencyTypeToText gives.
  content.set_bcurcode(CurrencyTypeToText(req->bcurcode));
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                          microservice::kQueryHKYesterdaySettleSpotRateRequest, request_id);
}

// The notice query takes one market and several code filters; query_num is passed on without a
// limit check.
int MsQueryHGTNoticeInforn(TraderCommonImpl* session, QueryHGTNoticeInfornReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "400000201431", kTarSysAccount, ms, req)) return rc;
  // append_date may be zero, only a negative value is refused; it is then sent as sbdate.
  if (req->append_date < 0)
    return RaiseError(kErrInvalidParam, "Invalid param, append_date:%d must more than 0 ", req->append_date);
  const std::string market = RawField(req->market);
  // The single market name must be known before it is mapped to its code.
  if (int rc = CheckMarket(market.c_str(), false)) return rc;
  microservice::QueryHGTNoticeInfornRequest content;
  FillMsCommon(session, &content, nullptr, nullptr);
  content.set_ciftype(Utf8Field(req->ciftype));
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  content.set_market(MarketNameToMsCode(market.c_str()));
  content.set_gxdm(Utf8Field(req->gxdm));
  content.set_zqdm(Utf8Field(req->zqdm));
  // The business and notice types are mapped through their own code tables.
  content.set_ywlx(HGTBusinessTypeToCode(req->ywlx));
  content.set_tzlb(HGTNoticeTypeToCode(req->tzlb));
  content.set_sbdate(req->append_date);
  // qrydirect is fixed at "0" for this query; the caller cannot choose it.
  content.set_qrydirect("0");
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                          microservice::kQueryHGTNoticeInfornRequest, request_id);
}

// Like the other Hong Kong list queries, but this content also takes branch, fund and stock
// account.
int MsQueryHKCompanyHisBehavior(TraderCommonImpl* session, QueryHKCompanyHisBehaviorReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "400000201415", kTarSysAccount, ms, req)) return rc;
  const std::string markets = RawField(req->jzqsMultiMarketList);
  if (int rc = CheckHKList(req->query_num, markets)) return rc;
  microservice::QueryHKCompanyHisBehaviorRequest content;
  // The content's own brhid and fundid fields are handed to FillMsCommon, where most calls here
  // pass null.
  FillMsCommon(session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  // Markets are sent as a code list, while the secuid below is looked up from the raw names.
  content.set_market(Markets(markets));
  // The whole list taken as one market name: a list of one market names its account.
  content.set_secuid(SecuidOfMarket(session, markets));
  content.set_stkcode(Utf8Field(req->stkcode));
  // ywdate and sbbh are passed through unchecked.
  content.set_ywdate(req->ywdate);
  content.set_sbbh(req->sbbh);
  content.set_ywlx(HKBusinessTypeToCode(req->ywlx));
  // The business and declare types go through their own code mappings.
  content.set_sblx(HKDeclareTypeToCode(req->sblx));
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                          microservice::kQueryHKCompanyHisBehaviorRequest, request_id);
}

// Same checks and account fields as the company behaviour query, with fewer filters.
int MsQueryHKRegisDateRightsQty(TraderCommonImpl* session, QueryHKRegisDateRightsQtyReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "400000201416", kTarSysAccount, ms, req)) return rc;
  const std::string markets = RawField(req->jzqsMultiMarketList);
  // At most 500 rows and a valid comma list of markets.
  if (int rc = CheckHKList(req->query_num, markets)) return rc;
  microservice::QueryHKRegisDateRightsQtyRequest content;
  // brhid and fundid are filled through FillMsCommon, as in the behaviour query.
  FillMsCommon(session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  content.set_market(Markets(markets));
  // The raw list is looked up as one market name, so a list of several markets sends an empty
  // secuid.
  content.set_secuid(SecuidOfMarket(session, markets));
  content.set_stkcode(Utf8Field(req->stkcode));
  // Only the business type filter applies to this query.
  content.set_ywlx(HKBusinessTypeToCode(req->ywlx));
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                          microservice::kQueryHKRegisDateRightsQtyRequest, request_id);
}

// ================================================================ fund confirmation, IPO deductions

int MsQueryFundConfirmInfo(TraderCommonImpl* session, QueryFundConfirmInfoReq* req, int request_id) {
  // The fund confirmation query checks only its row count and date range; the remaining filters
  // pass through.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "400000201720", kTarSysAccount, ms, req)) return rc;
  // Up to 500 rows per query.
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  // Begin and end dates must satisfy CheckDateRange before they are sent.
  if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
  microservice::QueryFundConfirmInfoRequest content;
  // cifatype is fixed at "00" and set before the common fields are filled.
  content.set_cifatype("00");
  FillMsCommon(session, &content, nullptr, nullptr);
  content.set_queryindex(Utf8Field(req->pos_str));
  content.set_querynum(req->query_num);
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  // tacode is numeric in the request and sent as decimal text.
  content.set_tacode(std::to_string(req->tacode));
  content.set_taacct(Utf8Field(req->taacct));
  content.set_transacct(Utf8Field(req->transacct));
  content.set_ofcode(Utf8Field(req->ofcode));
  // shareclass 2, 3 and 4 map to "0", "1" and "2"; any other value, 0 included, sends a single
  // blank.
  switch (req->shareclass) {
    case 2: content.set_shareclass("0"); break;
    case 3: content.set_shareclass("1"); break;
    case 4: content.set_shareclass("2"); break;
    default: content.set_shareclass(" "); break;
  }
  // qry_direct and tsbztype are single characters sent as one-character text.
  content.set_qrydirect(Utf8Char(req->qry_direct));
  content.set_tsbztype(Utf8Char(req->tsbztype));
  content.set_tsbz(Utf8Field(req->tsbz));
  // orderdate and matchdate keep their numeric form; their serial numbers are texts.
  content.set_orderdate(req->orderdate);
  content.set_ordersno(Utf8Field(req->ordersno));
  content.set_matchdate(req->matchdate);
  content.set_matchsno(Utf8Field(req->matchsno));
  // This failure text labels the id as seqno, as the asset and risk calls do.
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, seqno:%d", request_id),
                          microservice::kQueryFundConfirmInfoRequest, request_id);
}

// Reads the IPO lottery deduction order one page at a time, up to 500 rows.
int MsQueryIPOLotteryDeductSeq(TraderCommonImpl* session, QueryIPOLotteryDeductSeqReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "400000201407", kTarSysAccount, ms, req)) return rc;
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
  microservice::QueryIPOLotteryDeductSeqRequest content;
  // Only the fund id field is filled here by FillMsCommon; the branch pointer is null.
  FillMsCommon(session, &content, nullptr, content.mutable_fundid());
  content.set_queryindex(Utf8Field(req->pos_str));
  // Paging is by the pos_str index and the row count.
  content.set_querynum(req->query_num);
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                          microservice::kQueryIPOLotteryDeductSeqRequest, request_id);
}

// Sets one deduction order entry, identified by sequence number, business date and serial number.
int MsSetIPOLotteryDeductSeq(TraderCommonImpl* session, SetIPOLotteryDeductSeqReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "400000201408", kTarSysAccount, ms, req)) return rc;
  const std::string sno = RawField(req->sno);
  // An empty sequence number is refused before any date check.
  if (sno.empty()) return RaiseError(kErrInvalidParam, "Invalid param, sno must not be empty ");
  // busi_date must be positive, so zero is refused.
  if (req->busi_date <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, busi_date:%d must more than 0 ", req->busi_date);
  // serial_no may be zero; only a negative value is refused.
  if (req->serial_no < 0)
    return RaiseError(kErrInvalidParam, "Invalid param, serial_no:%d must more than 0 ", req->serial_no);
  microservice::SetIPOLotteryDeductSeqRequest content;
  FillMsCommon(session, &content, nullptr, nullptr);
  // busi_date is sent in the sysdate field.
  content.set_sysdate(req->busi_date);
  content.set_sno(Utf8Text(sno));
  content.set_serialno(req->serial_no);
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, request_id:%d", request_id),
                          microservice::kSetIPOLotteryDeductSeqRequest, request_id);
}

// ================================================================ total assets, risk assessment

int MsQueryTotalAssetDetail(TraderCommonImpl* session, QueryTotalAssetDetailReq* req, int request_id) {
  // The asset detail goes to the password system and needs the caller's account id to build the
  // fund id.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "W12006004", kTarSysPassword, ms, req)) return rc;
  const std::string account = RawField(req->account_id);
  // An empty account would ask for the fund id of account 0 of the organisation, not the caller's.
  if (account.empty()) return RaiseError(kErrInvalidParam, "Invalid param, account_id is empty");
  microservice::QueryTotalAssetDetailRequest content;
  // The common fields, including op_branch_no, must be filled first because the fund id below
  // reads it.
  FillTotalAssetDetailCommon(session, &content);
  // func_id repeats the function id given to PrepareMsReq.
  content.set_func_id("W12006004");
  // Account types 1, 3 and 4 set asset_prop to "0", "B" and "7"; any other type leaves asset_prop
  // unset.
  switch (req->account_type) {
    case 1: content.set_asset_prop("0"); break;
    case 3: content.set_asset_prop("B"); break;
    case 4: content.set_asset_prop("7"); break;
    default: break;
  }
  // FormatFundId combines the account id with the branch number just filled, and the result is
  // sent as UTF-8.
  content.set_cuacct_code(Utf8Text(FormatFundId(account.c_str(), content.op_branch_no().c_str())));
  return FinishWithHeader(session, ms, content,
                          FormatString("Serialize requestcontent failed, seqno:%d", request_id),
                          microservice::kQueryTotalAssetDetailRequest, request_id);
}

int MsQueryCustRiskAssessmentInfo(TraderCommonImpl* session, QueryCustRiskAssessmentInfoReq* req,
                                  int request_id) {
  // The risk assessment query only checks the paper type and fills the rest from the session.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(session, request_id, "300060115034", kTarSysRisk, ms, req)) return rc;
  // CheckPaperType must accept the paper type before it is sent as one-character text.
  if (int rc = CheckPaperType(req->paper_type, true)) return rc;
  microservice::QueryCustRiskAssessmentInfoRequest content;
  // The common filler must run first: op_entrust_way below copies operway from it.
  FillCustRiskAssessmentCommon(session, &content, nullptr);
  content.set_paper_type(Utf8Char(req->paper_type));
  // op_entrust_way always matches operway; setting it before the common fill would copy an unset
  // value.
  content.set_op_entrust_way(content.operway());
  return FinishWithHeader(session, ms, content, FormatString("Serialize failed, seqno:%d", request_id),
                          microservice::kQueryCustRiskAssessmentInfoRequest, request_id);
}

}  // namespace ZOR
