/*
 * Turns each bond-family request struct from the caller into its biz_adapter_bond protobuf
 * message. A builder returns the first failing check's code; when every check passes, it copies
 * the fields across, with text going through the UTF-8 field helpers. Requests that carry a symbol
 * split it into a market number and a code through SplitSymbol or SplitOptionalSymbol. Builders
 * that take the session then look up the shareholder account for that market and draw a fresh
 * dashed UUID. The two negotiated-repurchase cancels share FillCancelDetail, and the negotiated
 * order and reject share QuoteStatus. No state is kept between calls.
 */
#include "3rd_tdapi/ext/bond_requests.h"

#include <string>
#include <vector>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/session/validators.h"
#include "ec/text.h"

namespace ZOR {
namespace {

namespace pb = biz_adapter_bond;

// The bond distribution side, the only one BondOrder takes.
constexpr int kSideBondDistribution = 56;
// CheckQueryNum's default maximum.
constexpr int32_t kDefaultQueryMax = 500;

// The instrument of a required symbol: market number and code. Refused with
// CheckSymbol's code and text.
int SplitSymbol(const std::string& symbol, int* market, std::string* code) {
    std::vector<std::string> parts;
    // The next two lines read parts[0] as the market name and parts[1] as the code, so they rely
    // on CheckSymbol having filled both whenever it returns 0.
    if (int rc = CheckSymbol(symbol.c_str(), &parts, true)) return rc;
    *market = GetMarketCode(parts[0].c_str());
    *code = Utf8Text(parts[1]);
    return 0;
}

// An optional symbol: empty leaves market and code unset (market 0, code "").
int SplitOptionalSymbol(const std::string& symbol, int* market, std::string* code) {
    *market = 0;
    // Both outputs are reset before the empty test, so an empty symbol never leaves a code from an
    // earlier use of the same string.
    code->clear();
    // An empty symbol is not an error: the query then goes out with market 0 and an empty code.
    if (symbol.empty()) return 0;
    // A non-empty symbol must pass the same check as a required one, so a malformed symbol is
    // refused rather than dropped.
    return SplitSymbol(symbol, market, code);
}

// A market name that may be empty; a name outside the table is refused,
// never sent as 0 (which would widen the query to every market).
int OptionalMarket(const std::string& name, int* market) {
    // CheckMarket runs before the lookup, so GetMarketCode only ever sees a name the check
    // accepted.
    if (int rc = CheckMarket(name.c_str(), false)) return rc;
    *market = GetMarketCode(name.c_str());
    return 0;
}

// The quote status text of a negotiated repurchase: a digit goes as that
// digit, NUL leaves the field unset, anything else is refused.
int QuoteStatus(char c, std::string* out) {
    // NUL is tested first because it lies outside '0'..'9' and would otherwise be refused by the
    // range test below.
    if (c == '\0') {
        out->clear();
        return 0;
    }
    // Any other byte fails here, letters included; the text prints its numeric value, so 'A' reads
    // quotestatus:65.
    if (c < '0' || c > '9')
        return RaiseError(kErrInvalidParam, "Invalid param, quotestatus:%d", static_cast<int>(c));
    // A one-character text, so '3' is sent as "3".
    out->assign(1, c);
    return 0;
}

// The session's shareholder account of a market; "" when the login named none.
std::string SecuidOf(TraderCommonImpl* session, int market) {
    std::string secuid;
    // The return code of GetSecuid is not looked at, so a lookup that finds nothing still lets the
    // builder go on with an empty secuid.
    session->GetSecuid(market, &secuid);
    return secuid;
}

// Works for any cancel struct that has these five fields. No field is checked, so an empty
// counter_id goes out as an empty string, and each call draws a new cancel UUID.
template <typename CancelStruct>
void FillCancelDetail(const CancelStruct& req, pb::BondCancelDetailReq* d) {
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_order_date(req.cl_order_date);
    d->set_cl_cancel_id(Utf8Field(req.cl_cancel_id));
    d->set_counter_id(Utf8Field(req.counter_id));
    d->set_counter_date(req.counter_date);
    d->set_cancel_uuid(NewDashedUuid());
}

}  // namespace

// ---- private placement bonds and the bond order ----

int BuildBondOrder(TraderCommonImpl* session, const BondOrderReq& req, const char* terminal_info,
                   pb::BondOrderRequest* out) {
    // Terminal info is checked before the symbol, so a request with both wrong reports the
    // terminal-info error.
    if (int rc = CheckTerminalInfo(terminal_info)) return rc;
    int market = 0;
    std::string code;
    if (int rc = SplitSymbol(RawField(req.symbol), &market, &code)) return rc;
    // The symbol check comes first, so an invalid symbol with a wrong side reports the symbol.
    if (req.side != kSideBondDistribution)
        return RaiseError(kErrInvalidParam, "Invalid order, side:%d not supported now ", req.side);
    // Volume must be at least 1; zero and negative volumes are refused.
    if (req.volume <= 0)
        return RaiseError(kErrInvalidParam, "Invalid order, volume:%lld",
                          static_cast<long long>(req.volume));
    // Only negative prices are refused, so a price of 0 passes.
    if (req.price < 0)
        return RaiseError(kErrInvalidParam, "Invalid order, price:%lld",
                          static_cast<long long>(req.price));
    out->mutable_fix_param()->set_terminal_info(Utf8Arg(terminal_info));
    pb::BondOrderDetailReq* d = out->mutable_detail();
    d->set_market(market);
    d->set_code(code);
    d->set_side(req.side);
    d->set_order_type(req.order_type);
    d->set_price(req.price);
    d->set_qty(req.volume);
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_order_date(req.cl_order_date);
    // A fresh UUID on every call, so building the same req twice yields two different order_uuid
    // values.
    d->set_order_uuid(NewDashedUuid());
    // The lookup comes only after every check has passed, so GetSecuid's reset of the thread's
    // ErrorInfo cannot wipe a refusal's text.
    d->set_secuid(SecuidOf(session, market));
    d->set_policy_id(req.policy_id);
    return 0;
}

// req is taken by pointer because CheckOrderItem may shorten cl_order_id. The check runs before
// any copy, so cl_order_id below is sent already cut.
int BuildNewPrivatePlacementBondOrder(TraderCommonImpl* session,
                                      NewPrivatePlacementBondOrderReq* req,
                                      pb::NewPrivatePlacementBondOrderRequest* out) {
    // No other check follows except the symbol split, and the fields below are copied as given.
    if (int rc = CheckOrderItem(req, 0)) return rc;
    out->set_pricetype(req->pricetype);
    out->set_extkind1(req->extkind1);
    out->set_seat_tar(Utf8Field(req->seat_tar));
    out->set_name_tar(Utf8Field(req->name_tar));
    out->set_tele_tar(Utf8Field(req->tele_tar));
    out->set_name_src(Utf8Field(req->name_src));
    out->set_tele_src(Utf8Field(req->tele_src));
    out->set_firmid(Utf8Field(req->firmid));
    out->set_jsdate(req->jsdate);
    out->set_jsspeed(Utf8Field(req->jsspeed));
    out->set_jsplace(Utf8Field(req->jsplace));
    out->set_firstjysno(Utf8Field(req->firstjysno));
    out->set_ptjysno(Utf8Field(req->ptjysno));
    out->set_xjdirection(req->xjdirection);
    out->set_custtype(req->custtype);
    pb::BondOrderDetailReq* d = out->mutable_detail();
    // The order check has accepted the symbol: market and code are known.
    int market = 0;
    std::string code;
    // If this split ever failed, `out` would already hold the fields set above; by the header's
    // convention it is then not sent.
    if (int rc = SplitSymbol(RawField(req->symbol), &market, &code)) return rc;
    d->set_market(market);
    d->set_code(code);
    d->set_side(req->side);
    d->set_order_type(req->order_type);
    d->set_price(req->price);
    d->set_qty(req->volume);
    d->set_cl_order_id(Utf8Field(req->cl_order_id));
    // Unlike BuildBondOrder, no cl_order_date is copied here and no terminal info is set.
    d->set_order_uuid(NewDashedUuid());
    d->set_secuid(SecuidOf(session, market));
    d->set_policy_id(req->policy_id);
    return 0;
}

int BuildNewPrivatePlacementBondCancelOrder(const NewPrivatePlacementBondCancelOrderReq& req,
                                            pb::NewPrivatePlacementBondCancelOrderRequest* out) {
    // Only the first byte is tested, so any non-empty order_id passes; the message always reports
    // length 0.
    if (req.order_id[0] == '\0')
        return RaiseError(kErrInvalidParam, "Invalid cancel_req, len(order_id):%zu", size_t{0});
    // The date must be positive; 0 and negative dates are refused.
    if (req.order_date <= 0)
        return RaiseError(kErrInvalidParam, "Invalid cancel_req, order_date:%d <= 0",
                          req.order_date);
    pb::BondCancelDetailReq* d = out->mutable_detail();
    // The order to cancel is named to the back end by counter_id and counter_date, taken from
    // order_id and order_date; no cl_order_date is sent.
    d->set_counter_id(Utf8Field(req.order_id));
    d->set_counter_date(req.order_date);
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_cancel_id(Utf8Field(req.cl_cancel_id));
    d->set_cancel_uuid(NewDashedUuid());
    return 0;
}

int BuildQueryNewPrivateBondAviCancelOrder(const QueryNewPrivateBondAviCancelOrderReq& req,
                                           pb::QueryNewPrivateBondAviCancelOrderRequest* out) {
    int market = 0;
    // The market is checked before the count, so a bad market name is reported even when the count
    // is also out of range.
    if (int rc = OptionalMarket(RawField(req.market), &market)) return rc;
    // count goes to CheckQueryNum with 500 as the maximum and is then sent unchanged.
    if (int rc = CheckQueryNum(req.count, kDefaultQueryMax)) return rc;
    out->set_ordersno(Utf8Field(req.ordersno));
    out->set_orderdate(req.orderdate);
    out->set_market(market);
    out->set_stkcode(Utf8Field(req.stkcode));
    out->set_pos_str(Utf8Field(req.pos_str));
    out->set_count(req.count);
    return 0;
}

int BuildQuerySolidChargeOrder(const QuerySolidChargeOrderReq& req,
                               pb::QuerySolidChargeOrderRequest* out) {
    int market = 0;
    // The same checks in the same order as the query above; this message has no order date.
    if (int rc = OptionalMarket(RawField(req.market), &market)) return rc;
    if (int rc = CheckQueryNum(req.count, kDefaultQueryMax)) return rc;
    out->set_ordersno(Utf8Field(req.ordersno));
    out->set_market(market);
    out->set_stkcode(Utf8Field(req.stkcode));
    out->set_pos_str(Utf8Field(req.pos_str));
    out->set_count(req.count);
    return 0;
}

// ---- negotiated repurchase ----

int BuildQueryQuotation(const QueryQuotationReq& req, pb::QueryQuotationRequest* out) {
    // No check: both fields go as given.
    out->set_orderside(req.orderside);
    out->set_oppdealperid(Utf8Field(req.oppdealperid));
    return 0;
}

int BuildQueryNegotiatedRepurchaseOrder(const QueryNegotiatedRepurchaseOrderReq& req,
                                        pb::QueryNegotiatedRepurchaseOrderRequest* out) {
    // Nothing is checked here, qrynum included, unlike the two private-placement queries that pass
    // their count through CheckQueryNum.
    out->set_begindate(req.begindate);
    out->set_enddate(req.enddate);
    out->set_ordersno(req.ordersno);
    out->set_orderside(req.orderside);
    out->set_stkcode(Utf8Field(req.stkcode));
    out->set_posstr(Utf8Field(req.posstr));
    out->set_qrynum(req.qrynum);
    return 0;
}

int BuildNegotiatedRepurchaseOrderCancel(const NegotiatedRepurchaseOrderCancelReq& req,
                                         pb::NegotiatedRepurchaseOrderCancelRequest* out) {
    // Every field of the cancel comes from FillCancelDetail; the outer request gets nothing else.
    FillCancelDetail(req, out->mutable_detail());
    return 0;
}

int BuildSZNegotiatedRepurchaseOrderCancel(const SZNegotiatedRepurchaseOrderCancelReq& req,
                                           pb::SZNegotiatedRepurchaseOrderCancelRequest* out) {
    // Filled exactly as the cancel above, only into the SZ request type.
    FillCancelDetail(req, out->mutable_detail());
    return 0;
}

int BuildNegotiatedRepurchaseReject(const NegotiatedRepurchaseRejectReq& req,
                                    pb::NegotiatedRepurchaseRejectRequest* out) {
    std::string quotestatus;
    // QuoteStatus is the only check and runs before `out` is touched, so a refused status leaves
    // the message empty.
    if (int rc = QuoteStatus(req.quotestatus, &quotestatus)) return rc;
    pb::NegotiatedRepurchaseRejectReq* d = out->mutable_detail();
    // No symbol split and no secuid lookup here: stkcode goes across as plain text.
    d->set_order_uuid(NewDashedUuid());
    d->set_orderside(req.orderside);
    d->set_side(req.side);
    d->set_matchdate(req.matchdate);
    d->set_matchid(req.matchid);
    d->set_stkcode(Utf8Field(req.stkcode));
    d->set_bankcode(Utf8Field(req.bankcode));
    d->set_quotestatus(quotestatus);
    d->set_quoterefid(Utf8Field(req.quoterefid));
    d->set_orderprice(req.orderprice);
    d->set_orderqty(req.orderqty);
    d->set_enddate(req.enddate);
    d->set_pledgerate(req.pledgerate);
    d->set_hgxztype(req.hgxztype);
    d->set_ghdays(req.ghdays);
    d->set_realdays(req.realdays);
    d->set_settleday1(req.settleday1);
    d->set_settleday2(req.settleday2);
    d->set_matchamt(req.matchamt);
    d->set_ghintr(req.ghintr);
    d->set_endamt(req.endamt);
    d->set_lastqty(req.lastqty);
    d->set_oppocomponycode(Utf8Field(req.oppocomponycode));
    d->set_oppocomponyname(Utf8Field(req.oppocomponyname));
    d->set_oppotradercode(Utf8Field(req.oppotradercode));
    d->set_pawneename(Utf8Field(req.pawneename));
    d->set_remark(Utf8Field(req.remark));
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_order_date(req.cl_order_date);
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    return 0;
}

int BuildQueryUnexpiredRepurchaseContract(const QueryUnexpiredRepurchaseContractReq& req,
                                          pb::QueryUnexpiredRepurchaseContractRequest* out) {
    int market = 0;
    // Only the market is checked; stkcode and status go as given.
    if (int rc = OptionalMarket(RawField(req.market), &market)) return rc;
    out->set_market(market);
    out->set_stkcode(Utf8Field(req.stkcode));
    out->set_status(req.status);
    return 0;
}

int BuildNegotiatedRepurchaseOrder(TraderCommonImpl* session,
                                   const NegotiatedRepurchaseOrderReq& req,
                                   pb::NegotiatedRepurchaseOrderRequest* out) {
    int market = 0;
    std::string code;
    // The symbol is required, and its code part is what fills stkcode below.
    if (int rc = SplitSymbol(RawField(req.symbol), &market, &code)) return rc;
    std::string quotestatus;
    // The symbol is checked before the quote status, so with both wrong the symbol's error is
    // reported.
    if (int rc = QuoteStatus(req.quotestatus, &quotestatus)) return rc;
    pb::NegotiatedRepurchaseOrderReq* d = out->mutable_detail();
    d->set_market(market);
    d->set_stkcode(code);
    // The account comes from the market parsed out of the symbol, so it matches the instrument's
    // market.
    d->set_secuid(SecuidOf(session, market));
    d->set_order_uuid(NewDashedUuid());
    d->set_orderside(req.orderside);
    d->set_orderprice(req.orderprice);
    d->set_orderqty(req.orderqty);
    d->set_bankcode(Utf8Field(req.bankcode));
    d->set_side(req.side);
    d->set_enddate(req.enddate);
    d->set_pledgerate(req.pledgerate);
    d->set_hgxztype(req.hgxztype);
    d->set_thedealerid(Utf8Field(req.thedealerid));
    d->set_thedealperid(Utf8Field(req.thedealperid));
    d->set_oppdealerid(Utf8Field(req.oppdealerid));
    d->set_oppdealname(Utf8Field(req.oppdealname));
    d->set_oppdealperid(Utf8Field(req.oppdealperid));
    d->set_oppdealpname(Utf8Field(req.oppdealpname));
    d->set_execid(req.execid);
    d->set_tradedate(req.tradedate);
    d->set_quotestatus(quotestatus);
    d->set_dqhgintr(req.dqhgintr);
    d->set_remark(Utf8Field(req.remark));
    d->set_ghdays(req.ghdays);
    d->set_realdays(req.realdays);
    d->set_settleday1(req.settleday1);
    d->set_settleday2(req.settleday2);
    d->set_matchamt(req.matchamt);
    d->set_ghintr(req.ghintr);
    d->set_endamt(req.endamt);
    d->set_lastqty(req.lastqty);
    d->set_quoterefid(Utf8Field(req.quoterefid));
    d->set_pawneename(Utf8Field(req.pawneename));
    d->set_orignseat(Utf8Field(req.orignseat));
    d->set_orignsecuid(Utf8Field(req.orignsecuid));
    d->set_acceptsubterm(req.acceptsubterm);
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_order_date(req.cl_order_date);
    return 0;
}

int BuildSZNegotiatedRepurchaseOrder(TraderCommonImpl* session,
                                     const SZNegotiatedRepurchaseOrderReq& req,
                                     pb::SZNegotiatedRepurchaseOrderRequest* out) {
    int market = 0;
    std::string code;
    // The symbol is the only check here; unlike the order above, no quote status is validated.
    if (int rc = SplitSymbol(RawField(req.symbol), &market, &code)) return rc;
    pb::SZNegotiatedRepurchaseOrderReq* d = out->mutable_detail();
    d->set_market(market);
    d->set_stkcode(code);
    // Drawn after the only check, so a refused request consumes no UUID.
    d->set_order_uuid(NewDashedUuid());
    d->set_secuid(SecuidOf(session, market));
    d->set_bankcode(Utf8Field(req.bankcode));
    d->set_side(req.side);
    d->set_stkprice(req.stkprice);
    d->set_ghdays(req.ghdays);
    d->set_orderamt(req.orderamt);
    d->set_orderside(req.orderside);
    d->set_stkqty(req.stkqty);
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    d->set_oppocomponycode(Utf8Field(req.oppocomponycode));
    d->set_oppotradercode(Utf8Field(req.oppotradercode));
    d->set_investorid(Utf8Field(req.investorid));
    d->set_oppoinvestorid(Utf8Field(req.oppoinvestorid));
    d->set_acceptsubterm(req.acceptsubterm);
    d->set_seat(Utf8Field(req.seat));
    d->set_secuname(Utf8Field(req.secuname));
    d->set_orderrestrictions(req.orderrestrictions);
    d->set_trdmatchid(Utf8Field(req.trdmatchid));
    d->set_quoterefid(Utf8Field(req.quoterefid));
    d->set_remark(Utf8Field(req.remark));
    d->set_stkprop(req.stkprop);
    d->set_newstkcode(Utf8Field(req.newstkcode));
    d->set_newstkqty(req.newstkqty);
    d->set_newstkprop(Utf8Field(req.newstkprop));
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_order_date(req.cl_order_date);
    d->set_changetype(req.changetype);
    return 0;
}

// ---- contract buy-back, pledge and bond reverse repurchase ----

int BuildQueryContractBuyBackUnsettledInfo(const QueryContractBuyBackUnsettledInfoReq& req,
                                           pb::QueryContractBuyBackUnsettledInfoRequest* out) {
    int market = 0;
    std::string code;
    // An empty symbol sends market 0 and an empty stkcode; a non-empty one must be a valid symbol.
    if (int rc = SplitOptionalSymbol(RawField(req.symbol), &market, &code)) return rc;
    out->set_market(market);
    out->set_stkcode(code);
    out->set_qrytype(req.qrytype);
    out->set_status(req.status);
    return 0;
}

int BuildQuerySZBondContractBuyBackTransmitTrade(
    const QuerySZBondContractBuyBackTransmitTradeReq& req,
    pb::QuerySZBondContractBuyBackTransmitTradeRequest* out) {
    // No check: every field is copied as given.
    out->set_trdtype(req.trdtype);
    out->set_stkcode(Utf8Field(req.stkcode));
    out->set_memberid(Utf8Field(req.memberid));
    out->set_tradercode(Utf8Field(req.tradercode));
    out->set_investorid(Utf8Field(req.investorid));
    out->set_changetype(req.changetype);
    return 0;
}

int BuildQuerySZBondContractBuyBackPledgeAvailableStk(
    const QuerySZBondContractBuyBackPledgeAvailableStkReq& req,
    pb::QuerySZBondContractBuyBackPledgeAvailableStkRequest* out) {
    int market = 0;
    std::string code;
    // Same optional-symbol rule as the unsettled-info query: empty means market 0 and no code.
    if (int rc = SplitOptionalSymbol(RawField(req.symbol), &market, &code)) return rc;
    out->set_market(market);
    out->set_stkcode(code);
    out->set_stkprop(req.stkprop);
    return 0;
}

int BuildQuerySZBondContractBuyBackPledgeMember(
    const QuerySZBondContractBuyBackPledgeMemberReq& req,
    pb::QuerySZBondContractBuyBackPledgeMemberRequest* out) {
    // Utf8Char turns a one-character code into a one-character text, NUL included.
    out->set_qrytype(Utf8Char(req.qrytype));
    out->set_memberid(Utf8Field(req.memberid));
    out->set_tradercode(Utf8Field(req.tradercode));
    out->set_isdefaulttrader(Utf8Char(req.isdefaulttrader));
    out->set_investorid(Utf8Field(req.investorid));
    out->set_investortype(req.investortype);
    return 0;
}

int BuildQuerySZBondContractBuyBackPledgeUnexpired(
    const QuerySZBondContractBuyBackPledgeUnexpiredReq& req,
    pb::QuerySZBondContractBuyBackPledgeUnexpiredRequest* out) {
    int market = 0;
    std::string code;
    // Optional symbol again; trdmatchid, status, bsstatus and contracttype are copied unchecked.
    if (int rc = SplitOptionalSymbol(RawField(req.symbol), &market, &code)) return rc;
    out->set_market(market);
    out->set_stkcode(code);
    out->set_trdmatchid(Utf8Field(req.trdmatchid));
    out->set_status(req.status);
    out->set_bsstatus(req.bsstatus);
    out->set_contracttype(req.contracttype);
    return 0;
}

int BuildQuerySZBondContractBuyBackPledgeStk(const QuerySZBondContractBuyBackPledgeStkReq& req,
                                             pb::QuerySZBondContractBuyBackPledgeStkRequest* out) {
    // No check: the match id and flags go as given.
    out->set_trdmatchid(Utf8Field(req.trdmatchid));
    out->set_orderdate(req.orderdate);
    out->set_shareproperty(req.shareproperty);
    out->set_status(req.status);
    return 0;
}

int BuildQueryBondContractBuyBackPledgeOccupyDays(
    const QueryBondContractBuyBackPledgeOccupyDaysReq& req,
    pb::QueryBondContractBuyBackPledgeOccupyDaysRequest* out) {
    int market = 0;
    // Only the market is checked; qry_num goes out without a CheckQueryNum limit.
    if (int rc = OptionalMarket(RawField(req.market), &market)) return rc;
    out->set_market(market);
    out->set_code(Utf8Field(req.code));
    out->set_pos_str(Utf8Field(req.pos_str));
    out->set_qry_num(req.qry_num);
    return 0;
}

int BuildQueryBondReverseTradeList(const QueryBondReverseTradeListReq& req,
                                   pb::QueryBondReverseTradeListRequest* out) {
    int market = 0;
    std::string code;
    // Optional symbol; the code part goes to `code`, not stkcode, in this message.
    if (int rc = SplitOptionalSymbol(RawField(req.symbol), &market, &code)) return rc;
    out->set_market(market);
    out->set_code(code);
    out->set_order_sno(Utf8Field(req.order_sno));
    // A one-character flag sent as a one-character text.
    out->set_query_flag(Utf8Char(req.query_flag));
    out->set_query_num(req.query_num);
    out->set_pos_str(Utf8Field(req.pos_str));
    return 0;
}

int BuildQueryUnexpiredBondReverseInfo(const QueryUnexpiredBondReverseInfoReq& req,
                                       pb::QueryUnexpiredBondReverseInfoRequest* out) {
    // No check on query_num or pos_str; both go as given.
    out->set_query_num(req.query_num);
    out->set_pos_str(Utf8Field(req.pos_str));
    return 0;
}

int BuildQueryBondPledgeAvailableDiscount(const QueryBondPledgeAvailableDiscountReq& req,
                                          pb::QueryBondPledgeAvailableDiscountRequest* out) {
    // The same paging pair as the query above, copied without checks.
    out->set_query_num(req.query_num);
    out->set_pos_str(Utf8Field(req.pos_str));
    return 0;
}

}  // namespace ZOR
