// Checks and request mapping of the Shenzhen bond trading operations.
#include "3rd_tdapi/ext/sz_bond_requests.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/validators.h"
#include "ec/text.h"

namespace ZOR {
namespace {

// The query direction '0'/'1' as the number the back end takes.
int32_t Direction(char qryflag) { return qryflag - '0'; }

// ---- order checks ----

// CheckSymbol, then the market part (as written) must be Shenzhen. *code
// receives the part after the dot.
template <size_t N>
int CheckSZBondSymbol(const char (&symbol)[N], std::string* code) {
    // The fixed-size array is read into one std::string, so CheckSymbol and the market lookup
    // below both work on the same copy. Afterwards parts[0] is used as the market name and
    // parts[1] as the code.
    const std::string text = RawField(symbol);
    std::vector<std::string> parts;
    // A nonzero code from CheckSymbol goes back to the caller unchanged. parts is indexed only
    // after it returned 0, so this function depends on a successful CheckSymbol leaving at least
    // two parts in the vector.
    if (int rc = CheckSymbol(text.c_str(), &parts, true)) return rc;
    // The market part is compared by its number, not by its spelling. A well-formed symbol of any
    // market other than Shenzhen is refused here, and the refusal text names the market part as
    // the caller wrote it.
    if (GetMarketCode(parts[0].c_str()) != kSZBondMarket)
        return RaiseError(kErrInvalidParam, "Invalid order, market:%s not supported now ",
                          parts[0].c_str());
    *code = Utf8Text(parts[1]);
    return 0;
}

// A linear scan over the accepted values. For example, side 107 against {106, 107, 112, 113}
// returns 0, while side 108 falls through to the refusal. An empty list would refuse every side.
int CheckSide(int16_t side, std::initializer_list<int> accepted) {
    for (int s : accepted)
        if (side == s) return 0;
    return RaiseError(kErrInvalidParam, "Invalid order, side:%d not supported now ", side);
}

// Both bounds are inclusive. With CheckSideRange(side, 100, 105), the sides 100 and 105 pass,
// while 99 and 106 are refused.
int CheckSideRange(int16_t side, int low, int high) {
    if (side >= low && side <= high) return 0;
    return RaiseError(kErrInvalidParam, "Invalid order, side:%d not supported now ", side);
}

// Zero is refused as well as negatives, so every order that calls this carries at least one unit.
int CheckVolume(int64_t volume) {
    if (volume > 0) return 0;
    return RaiseError(kErrInvalidParam, "Invalid order, volume:%lld",
                      static_cast<long long>(volume));
}

// Unlike the volume check, a price of zero passes. Only negative prices are refused.
int CheckPrice(int64_t price) {
    if (price >= 0) return 0;
    return RaiseError(kErrInvalidParam, "Invalid order, price:%lld", static_cast<long long>(price));
}

// The caller's terminal information, checked, goes into fix_param in UTF-8.
template <typename Request>
void SetTerminalInfo(const char* terminal_info, Request* msg) {
    // Each builder calls this only after CheckTerminalInfo returned 0 and all of its other checks
    // passed.
    msg->mutable_fix_param()->set_terminal_info(Utf8Arg(terminal_info));
}

// The fields every order detail carries.
template <typename Req, typename Detail>
void SetOrderHead(const Req& req, const std::string& code, Detail* d) {
    // Every order detail gets the same head. The market is always kSZBondMarket, and the code is
    // the part after the dot, so a symbol "A.B" yields code "B". The side is copied unchanged, and
    // each builder checks it before calling this.
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_order_date(req.cl_order_date);
    d->set_market(kSZBondMarket);
    d->set_code(code);
    d->set_side(req.side);
}

// ---- query checks ----

// The market name must be Shenzhen; `what` opens the refusal text.
template <size_t N>
int CheckShenzhen(const char (&market)[N], const char* what) {
    // This refuses any name whose number differs from kSZBondMarket. So a market that
    // CheckMarketField let through as valid can still be refused here, as happens in
    // BuildQueryBondHisOrderExtInfo.
    const std::string name = RawField(market);
    if (GetMarketCode(name.c_str()) == kSZBondMarket) return 0;
    return RaiseError(kErrInvalidParam, "Invalid %s, market:%s not supported now ", what,
                      name.c_str());
}

template <size_t N>
int CheckMarketField(const char (&market)[N], bool required) {
    // required is passed through unchanged. With false, callers let the market be left out, and
    // MarketNumber then gives 0.
    return CheckMarket(RawField(market).c_str(), required);
}

// Market number of a checked (or empty) market name; empty gives 0.
template <size_t N>
int32_t MarketNumber(const char (&market)[N]) {
    // The same lookup as CheckShenzhen. After CheckShenzhen returned 0, this therefore yields
    // kSZBondMarket.
    return GetMarketCode(RawField(market).c_str());
}

// The bidding match type of the int32 request fields, checked whole: a value
// beyond int16 is no match type at all.
int CheckBiddingMatchType32(int32_t value, bool required) {
    // The range is tested before the cast. Without it, a value such as 40000 would wrap to -25536
    // and be judged as that number instead of being refused.
    if (value < INT16_MIN || value > INT16_MAX)
        return RaiseError(kErrInvalidParam, "Invalid BiddingMatchType value:%d ", value);
    return CheckBiddingMatchType(static_cast<int16_t>(value), required);
}

// Current and history order queries share their checks and most fields.
template <typename Req>
int CheckOrderQuery(const Req& req) {
    // The checks run in a fixed order, and the first failure decides the error: the market is
    // required, then it must be Shenzhen, then qrynum is checked against 500, then the query
    // direction.
    if (int rc = CheckMarketField(req.market, true)) return rc;
    if (int rc = CheckShenzhen(req.market, "query req")) return rc;
    if (int rc = CheckQueryNum(req.qrynum, 500)) return rc;
    return CheckQryDirect(req.qryflag);
}

template <typename Req, typename Msg>
void SetOrderQuery(const Req& req, Msg* msg) {
    // CheckOrderQuery already made sure the name maps to kSZBondMarket, so this writes that same
    // number.
    msg->set_market(MarketNumber(req.market));
    msg->set_ordersno(Utf8Field(req.ordersno));
    msg->set_bondside(Utf8Field(req.bondside));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_cancelflag(req.cancelflag);
    // The direction was checked beforehand, so the subtraction maps '0' to 0 and '1' to 1.
    msg->set_qryflag(Direction(req.qryflag));
    msg->set_posstr(Utf8Field(req.posstr));
    msg->set_qrynum(req.qrynum);
}

}  // namespace

// ================================================================= orders

int BuildSZBondQuotationOrder(const SZBondQuotationOrderReq& req,
                              biz_adapter_bond::SZBondQuotationOrderRequest* msg) {
    // Every check returns before msg is written, so a refused order leaves msg as the caller
    // passed it.
    std::string code;
    if (int rc = CheckSZBondSymbol(req.symbol, &code)) return rc;
    // Quotation orders accept exactly these four sides. Reply and inquiry orders take their own
    // lists below.
    if (int rc = CheckSide(req.side, {106, 107, 112, 113})) return rc;
    if (int rc = CheckVolume(req.volume)) return rc;
    if (int rc = CheckPrice(req.price)) return rc;
    // mutable_detail creates the detail sub-message on first use. All fields below go into it, not
    // into msg itself.
    auto* d = msg->mutable_detail();
    SetOrderHead(req, code, d);
    d->set_price(req.price);
    d->set_qty(req.volume);
    // Text fields go through Utf8Field. Numeric and flag fields are copied as they are.
    d->set_quotereqid(Utf8Field(req.quotereqid));
    d->set_remark(Utf8Field(req.remark));
    d->set_pretradeanonymity(req.pretradeanonymity);
    d->set_acceptsubterm(req.acceptsubterm);
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    d->set_originvestorid(Utf8Field(req.originvestorid));
    d->set_secuname(Utf8Field(req.secuname));
    d->set_oppocomponycode(Utf8Field(req.oppocomponycode));
    d->set_oppotradercode(Utf8Field(req.oppotradercode));
    d->set_oppoinvestorid(Utf8Field(req.oppoinvestorid));
    return 0;
}

int BuildSZBondQuotationReplyOrder(const SZBondQuotationReplyOrderReq& req,
                                   biz_adapter_bond::SZBondQuotationReplyOrderRequest* msg) {
    std::string code;
    if (int rc = CheckSZBondSymbol(req.symbol, &code)) return rc;
    // A reply order checks only its symbol and side. It sets neither price nor quantity, so volume
    // and price are not tested.
    if (int rc = CheckSide(req.side, {108, 109, 114, 115})) return rc;
    auto* d = msg->mutable_detail();
    SetOrderHead(req, code, d);
    d->set_noquotecount(req.noquotecount);
    d->set_noquotestr(Utf8Field(req.noquotestr));
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    d->set_originvestorid(Utf8Field(req.originvestorid));
    d->set_secuname(Utf8Field(req.secuname));
    return 0;
}

int BuildSZBondInquiryOrder(const SZBondInquiryOrderReq& req,
                            biz_adapter_bond::SZBondInquiryOrderRequest* msg) {
    std::string code;
    if (int rc = CheckSZBondSymbol(req.symbol, &code)) return rc;
    // An inquiry checks its volume but carries no price, so no price check is made.
    if (int rc = CheckSide(req.side, {110, 111})) return rc;
    if (int rc = CheckVolume(req.volume)) return rc;
    auto* d = msg->mutable_detail();
    SetOrderHead(req, code, d);
    d->set_qty(req.volume);
    d->set_remark(Utf8Field(req.remark));
    d->set_pretradeanonymity(req.pretradeanonymity);
    d->set_oppdatacount(req.oppdatacount);
    d->set_oppdatastr(Utf8Field(req.oppdatastr));
    d->set_linkman(Utf8Field(req.linkman));
    d->set_linkway(Utf8Field(req.linkway));
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    d->set_originvestorid(Utf8Field(req.originvestorid));
    d->set_secuname(Utf8Field(req.secuname));
    return 0;
}

int BuildSZBondNegotiatedTradeOrder(const SZBondNegotiatedTradeOrderReq& req,
                                    const char* terminal_info,
                                    biz_adapter_bond::SZBondNegotiatedTradeOrderRequest* msg) {
    // The terminal information is tested first. When it and the symbol are both bad, the terminal
    // error is the one reported.
    if (int rc = CheckTerminalInfo(terminal_info)) return rc;
    std::string code;
    if (int rc = CheckSZBondSymbol(req.symbol, &code)) return rc;
    // Negotiated trade orders take a range of sides instead of a list. This passes sides 100
    // through 105.
    if (int rc = CheckSideRange(req.side, 100, 105)) return rc;
    if (int rc = CheckVolume(req.volume)) return rc;
    if (int rc = CheckPrice(req.price)) return rc;
    // fix_param is written only once every check has passed, so a refused order leaves it
    // untouched.
    SetTerminalInfo(terminal_info, msg);
    auto* d = msg->mutable_detail();
    SetOrderHead(req, code, d);
    d->set_price(req.price);
    d->set_qty(req.volume);
    d->set_acceptsubterm(req.acceptsubterm);
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    d->set_oppocomponycode(Utf8Field(req.oppocomponycode));
    d->set_oppotradercode(Utf8Field(req.oppotradercode));
    d->set_originvestorid(Utf8Field(req.originvestorid));
    d->set_oppoinvestorid(Utf8Field(req.oppoinvestorid));
    d->set_seat(Utf8Field(req.seat));
    d->set_secuname(Utf8Field(req.secuname));
    d->set_quoterefid(Utf8Field(req.quoterefid));
    d->set_confirmid(Utf8Field(req.confirmid));
    d->set_remark(Utf8Field(req.remark));
    return 0;
}

int BuildSZBondAuctionsTradeSendOrder(const SZBondAuctionsTradeSendOrderReq& req,
                                      const char* terminal_info,
                                      biz_adapter_bond::SZBondAuctionsTradeSendOrderRequest* msg) {
    if (int rc = CheckTerminalInfo(terminal_info)) return rc;
    // Auction send orders must carry a valid bidding match type, and it is checked before the
    // symbol.
    if (int rc = CheckBiddingMatchType(req.bidexecinsttype, true)) return rc;
    std::string code;
    if (int rc = CheckSZBondSymbol(req.symbol, &code)) return rc;
    if (int rc = CheckSide(req.side, {116, 117})) return rc;
    if (int rc = CheckVolume(req.volume)) return rc;
    // Only side 116 needs a trade date. For example, tradedate 0 with side 116 is refused, while
    // side 117 goes on with any tradedate.
    if (req.side == 116 && req.tradedate <= 0)
        return RaiseError(kErrInvalidParam,
                          "Invalid order, when side:%d, the tradedate:%d must more than 0 ",
                          req.side, req.tradedate);
    // The field is read once into a string. That string serves the emptiness test below and is
    // sent at the detail through Utf8Text, instead of reading the field again through Utf8Field.
    const std::string secondary = RawField(req.secondaryorderid);
    // Side 117 needs a secondary order id. Since only empty values reach this error, the refusal
    // text prints an empty id.
    if (req.side == 117 && secondary.empty())
        return RaiseError(kErrInvalidParam,
                          "Invalid order, when side:%d, the secondaryorderid:%s must not empty ",
                          req.side, secondary.c_str());
    SetTerminalInfo(terminal_info, msg);
    auto* d = msg->mutable_detail();
    SetOrderHead(req, code, d);
    d->set_tradedate(req.tradedate);
    d->set_secondaryorderid(Utf8Text(secondary));
    d->set_bidexecinsttype(req.bidexecinsttype);
    // price, highlimitprice and minqty are sent without any check here, unlike the price of
    // quotation and negotiated orders.
    d->set_price(req.price);
    d->set_highlimitprice(req.highlimitprice);
    d->set_qty(req.volume);
    d->set_minqty(req.minqty);
    d->set_bankcode(Utf8Field(req.bankcode));
    d->set_remark(Utf8Field(req.remark));
    d->set_pretradeanonymity(req.pretradeanonymity);
    d->set_acceptsubterm(req.acceptsubterm);
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    d->set_originvestorid(Utf8Field(req.originvestorid));
    d->set_secuname(Utf8Field(req.secuname));
    return 0;
}

int BuildSZBondAuctionsTradeReplyOrder(
    const SZBondAuctionsTradeReplyOrderReq& req, const char* terminal_info,
    biz_adapter_bond::SZBondAuctionsTradeReplyOrderRequest* msg) {
    if (int rc = CheckTerminalInfo(terminal_info)) return rc;
    if (int rc = CheckBiddingMatchType(req.bidexecinsttype, true)) return rc;
    std::string code;
    if (int rc = CheckSZBondSymbol(req.symbol, &code)) return rc;
    // Only side 118 is accepted for an auction reply.
    if (int rc = CheckSide(req.side, {118})) return rc;
    if (int rc = CheckVolume(req.volume)) return rc;
    SetTerminalInfo(terminal_info, msg);
    auto* d = msg->mutable_detail();
    SetOrderHead(req, code, d);
    // Unlike the send order with side 117, an empty secondary order id is not refused here.
    d->set_secondaryorderid(Utf8Field(req.secondaryorderid));
    d->set_bidexecinsttype(req.bidexecinsttype);
    d->set_price(req.price);
    d->set_qty(req.volume);
    d->set_pretradeanonymity(req.pretradeanonymity);
    d->set_acceptsubterm(req.acceptsubterm);
    d->set_bankcode(Utf8Field(req.bankcode));
    d->set_remark(Utf8Field(req.remark));
    d->set_origcomponycode(Utf8Field(req.origcomponycode));
    d->set_origtradercode(Utf8Field(req.origtradercode));
    d->set_originvestorid(Utf8Field(req.originvestorid));
    d->set_secuname(Utf8Field(req.secuname));
    return 0;
}

// The cancel has no checks and cannot fail, so it returns nothing. cancel_uuid is supplied by the
// caller and is set without Utf8Field.
void BuildSZBondOrderCancel(const SZBondOrderCancelReq& req, const std::string& cancel_uuid,
                            biz_adapter_bond::SZBondOrderCancelRequest* msg) {
    auto* d = msg->mutable_detail();
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_cl_order_date(req.cl_order_date);
    d->set_cl_cancel_id(Utf8Field(req.cl_cancel_id));
    d->set_orderdate(req.orderdate);
    d->set_ordersno(Utf8Field(req.ordersno));
    d->set_cancel_uuid(cancel_uuid);
}

// ================================================= order and trade queries

int BuildQuerySZBondOrder(const QuerySZBondOrderReq& req,
                          biz_adapter_bond::QuerySZBondOrderRequest* msg) {
    // The current-order and extended-info queries share the same checks and fields, and differ
    // only in their message types.
    if (int rc = CheckOrderQuery(req)) return rc;
    SetOrderQuery(req, msg);
    return 0;
}

int BuildQuerySZBondOrderExtendInfo(const QuerySZBondOrderExtendInfoReq& req,
                                    biz_adapter_bond::QuerySZBondOrderExtendInfoRequest* msg) {
    if (int rc = CheckOrderQuery(req)) return rc;
    SetOrderQuery(req, msg);
    return 0;
}

int BuildQuerySZBondHisOrder(const QuerySZBondHisOrderReq& req,
                             biz_adapter_bond::QuerySZBondHisOrderRequest* msg) {
    if (int rc = CheckOrderQuery(req)) return rc;
    msg->set_begindate(req.begindate);  // not tested: the back end judges the range
    msg->set_enddate(req.enddate);
    // The setters write separate fields, so setting the dates before SetOrderQuery does not change
    // the message.
    SetOrderQuery(req, msg);
    return 0;
}

int BuildQueryBondHistoryTradingDetails(
    const QueryBondHistoryTradingDetailsReq& req,
    biz_adapter_bond::QueryBondHistoryTradingDetailsRequest* msg) {
    // The date range is checked only when both dates are positive. For example, begindate 0 skips
    // CheckDateRange whatever enddate holds.
    if (int rc = CheckQueryNum(req.count, 500)) return rc;
    if (req.begindate > 0 && req.enddate > 0) {
        if (int rc = CheckDateRange(req.begindate, req.enddate)) return rc;
    }
    // bsflag is an optional, comma-separated side list. The same string is checked here and sent
    // at set_bsflag.
    const std::string bsflag = RawField(req.bsflag);
    if (int rc = CheckMultiOrderSideList(bsflag.c_str(), false, ',')) return rc;
    // An unknown market name would go out as 0 and widen the query to every
    // market; a stray direction character would go out as a number.
    if (int rc = CheckMarketField(req.market, false)) return rc;
    // '\0' means the direction was left out. It skips the check and goes out as 0, the same number
    // that '0' maps to, so a missing flag and '0' cannot be told apart in the message.
    if (req.qryflag != '\0') {
        if (int rc = CheckQryDirect(req.qryflag)) return rc;
    }
    // After the optional check, an empty market gives 0 here.
    msg->set_market(MarketNumber(req.market));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_ordersno(Utf8Field(req.ordersno));
    msg->set_bsflag(Utf8Text(bsflag));
    msg->set_matchtype(req.matchtype);
    msg->set_bankcode(Utf8Field(req.bankcode));
    msg->set_qryflag(req.qryflag == '\0' ? 0 : Direction(req.qryflag));
    msg->set_matchsno(Utf8Field(req.matchsno));
    msg->set_begindate(req.begindate);
    msg->set_enddate(req.enddate);
    msg->set_poststr(Utf8Field(req.poststr));
    msg->set_count(req.count);
    return 0;
}

int BuildQueryBondHisOrderExtInfo(const QueryBondHisOrderExtInfoReq& req,
                                  biz_adapter_bond::QueryBondHisOrderExtInfoRequest* msg) {
    // The market is optional for CheckMarketField, but CheckShenzhen is then applied to the same
    // name. The message always carries kSZBondMarket.
    if (int rc = CheckMarketField(req.market, false)) return rc;
    if (int rc = CheckShenzhen(req.market, "order")) return rc;
    if (int rc = CheckQueryNum(req.qrynum, 500)) return rc;
    if (int rc = CheckQryDirect(req.qryflag)) return rc;
    // Here the date range is checked unconditionally, unlike the history trading query, which
    // checks it only when both dates are positive.
    if (int rc = CheckDateRange(req.begindate, req.enddate)) return rc;
    msg->set_market(kSZBondMarket);
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_begindate(req.begindate);
    msg->set_enddate(req.enddate);
    msg->set_ordersno(Utf8Field(req.ordersno));
    // bondside is a number in this request and goes out as its decimal text. For example, 1
    // becomes "1".
    msg->set_bondside(std::to_string(req.bondside));
    msg->set_cancelflag(req.cancelflag);
    msg->set_qryflag(Direction(req.qryflag));
    msg->set_posstr(Utf8Field(req.posstr));
    msg->set_qrynum(req.qrynum);
    return 0;
}

int BuildQuerySZBondNegotiatedTradeOrder(
    const QuerySZBondNegotiatedTradeOrderReq& req,
    biz_adapter_bond::QuerySZBondNegotiatedTradeOrderRequest* msg) {
    // After CheckBondApplyId passes, only 411 and 430 are kept. Any other id that check would
    // accept is still refused.
    if (int rc = CheckBondApplyId(req.applid, true)) return rc;
    if (req.applid != 411 && req.applid != 430)
        return RaiseError(kErrInvalidParam, "Invalid order, applyid:%d not supported now ",
                          req.applid);
    msg->set_applid(req.applid);
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_memberid(Utf8Field(req.memberid));
    msg->set_tradercode(Utf8Field(req.tradercode));
    msg->set_investorid(Utf8Field(req.investorid));
    msg->set_busiside(req.busiside);
    return 0;
}

int BuildQuerySZBondTradeList(const QuerySZBondTradeListReq& req,
                              biz_adapter_bond::QuerySZBondTradeListRequest* msg) {
    // Unlike the order queries, there is no Shenzhen test. A valid name of another market, or 0
    // for an empty one, goes out.
    if (int rc = CheckMarketField(req.market, false)) return rc;
    if (int rc = CheckQueryNum(req.count, 500)) return rc;
    if (int rc = CheckQryDirect(req.qryflag)) return rc;
    msg->set_market(MarketNumber(req.market));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_ordersno(Utf8Field(req.ordersno));
    // As in the history order extended-info query, the numeric bondside is sent as its decimal
    // text.
    msg->set_bondside(std::to_string(req.bondside));
    msg->set_matchtype(req.matchtype);
    msg->set_trddate(req.trddate);
    msg->set_matchsno(Utf8Field(req.matchsno));
    msg->set_qryflag(Direction(req.qryflag));
    msg->set_poststr(Utf8Field(req.poststr));
    msg->set_count(req.count);
    return 0;
}

// ================================= quotation, auction and reference queries

int BuildQuerySZBondMarketBidAppointment(
    const QuerySZBondMarketBidAppointmentReq& req,
    biz_adapter_bond::QuerySZBondMarketBidAppointmentRequest* msg) {
    // The market is required and must be Shenzhen. The bidding match type is optional and is
    // checked through the 32-bit wrapper, so out-of-range values are refused before narrowing.
    if (int rc = CheckMarketField(req.market, true)) return rc;
    if (int rc = CheckShenzhen(req.market, "query req")) return rc;
    if (int rc = CheckBiddingMatchType32(req.bidexecinsttype, false)) return rc;
    if (int rc = CheckQueryNum(req.qrynum, 500)) return rc;
    if (int rc = CheckQryDirect(req.qryflag)) return rc;
    // The constant is written directly, which is the number MarketNumber would give after
    // CheckShenzhen passed.
    msg->set_market(kSZBondMarket);
    msg->set_secondaryorderid(Utf8Field(req.secondaryorderid));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_tradebegindate(req.tradebegindate);
    msg->set_tradeenddate(req.tradeenddate);
    msg->set_bidexecinsttype(req.bidexecinsttype);
    msg->set_lowlimitprice(req.lowlimitprice);
    msg->set_highlimitprice(req.highlimitprice);
    msg->set_componycode(Utf8Field(req.componycode));
    msg->set_investortype(req.investortype);
    msg->set_qryflag(Direction(req.qryflag));
    msg->set_posstr(Utf8Field(req.posstr));
    msg->set_qrynum(req.qrynum);
    return 0;
}

int BuildQuerySZBondCustomerBidAppointment(
    const QuerySZBondCustomerBidAppointmentReq& req,
    biz_adapter_bond::QuerySZBondCustomerBidAppointmentRequest* msg) {
    if (int rc = CheckMarketField(req.market, true)) return rc;
    if (int rc = CheckShenzhen(req.market, "query req")) return rc;
    // This query has no paging fields, so no count or direction is checked or sent.
    if (int rc = CheckBiddingMatchType32(req.bidexecinsttype, false)) return rc;
    msg->set_market(kSZBondMarket);
    msg->set_bondside(Utf8Field(req.bondside));
    msg->set_secondaryorderid(Utf8Field(req.secondaryorderid));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_tradebegindate(req.tradebegindate);
    msg->set_tradeenddate(req.tradeenddate);
    msg->set_bidexecinsttype(req.bidexecinsttype);
    msg->set_lowlimitprice(req.lowlimitprice);
    msg->set_highlimitprice(req.highlimitprice);
    return 0;
}

int BuildQuerySZBondForwardInquiry(const QuerySZBondForwardInquiryReq& req,
                                   biz_adapter_bond::QuerySZBondForwardInquiryRequest* msg) {
    // Only the market is checked. The side, status and ids go to the back end as given.
    if (int rc = CheckMarketField(req.market, false)) return rc;
    msg->set_market(MarketNumber(req.market));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_applid(req.applid);
    msg->set_side(req.side);
    msg->set_seat(Utf8Field(req.seat));
    msg->set_clordid(Utf8Field(req.clordid));
    msg->set_quotereqid(Utf8Field(req.quotereqid));
    msg->set_status(req.status);
    msg->set_quoterequeststatus(req.quoterequeststatus);
    return 0;
}

int BuildQuerySZBondForwardQuotation(const QuerySZBondForwardQuotationReq& req,
                                     biz_adapter_bond::QuerySZBondForwardQuotationRequest* msg) {
    // As with the forward inquiry, only the market is checked, and an empty market goes out as 0.
    if (int rc = CheckMarketField(req.market, false)) return rc;
    msg->set_market(MarketNumber(req.market));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_applid(req.applid);
    msg->set_side(req.side);
    msg->set_quoteid(Utf8Field(req.quoteid));
    msg->set_seat(Utf8Field(req.seat));
    msg->set_clordid(Utf8Field(req.clordid));
    msg->set_status(req.status);
    msg->set_quotereqid(Utf8Field(req.quotereqid));
    return 0;
}

int BuildQuerySZBondPerOrderInfoOfClickDeal(
    const QuerySZBondPerOrderInfoOfClickDealReq& req,
    biz_adapter_bond::QuerySZBondPerOrderInfoOfClickDealRequest* msg) {
    // No checks are made, so this always returns 0. bsflag is copied without Utf8Field.
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_bsflag(req.bsflag);
    msg->set_quoteid(Utf8Field(req.quoteid));
    msg->set_memberid(Utf8Field(req.memberid));
    msg->set_tradecode(Utf8Field(req.tradecode));
    msg->set_pos_str(Utf8Field(req.pos_str));
    return 0;
}

int BuildQuerySZBondTradingBusinessReferenceInfo(
    const QuerySZBondTradingBusinessReferenceInfoReq& req,
    biz_adapter_bond::QuerySZBondTradingBusinessReferenceInfoRequest* msg) {
    if (int rc = CheckMarketField(req.market, true)) return rc;
    // The unsigned cast lets one comparison refuse everything outside 0 and 1. For example, -1
    // becomes 4294967295, which is greater than 1.
    if (static_cast<uint32_t>(req.busitype) > 1)
        return RaiseError(kErrInvalidParam, "req.busitype should be 0-1");
    // An empty security id is refused, although the refusal text names stkcode.
    if (FieldLen(req.securityid) == 0)
        return RaiseError(kErrInvalidParam, "req.stkcode are empty");
    msg->set_busitype(req.busitype);
    msg->set_securityid(Utf8Field(req.securityid));
    msg->set_market(MarketNumber(req.market));
    msg->set_tradingtype(req.tradingtype);
    return 0;
}

int BuildQueryBondAuctionsTradeHisAppointment(
    const QueryBondAuctionsTradeHisAppointmentReq& req,
    biz_adapter_bond::QueryBondAuctionsTradeHisAppointmentRequest* msg) {
    // Here the count and direction are checked before the Shenzhen test. A bad qrynum is therefore
    // reported even for a non-Shenzhen market.
    if (int rc = CheckMarketField(req.market, true)) return rc;
    if (int rc = CheckQueryNum(req.qrynum, 500)) return rc;
    if (int rc = CheckQryDirect(req.qryflag)) return rc;
    if (int rc = CheckShenzhen(req.market, "order")) return rc;
    msg->set_market(kSZBondMarket);
    msg->set_secondaryorderid(Utf8Field(req.secondaryorderid));
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_begindate(req.begindate);
    msg->set_enddate(req.enddate);
    msg->set_bidexecinsttype(req.bidexecinsttype);
    msg->set_lowlimitprice(req.lowlimitprice);
    msg->set_highlimitprice(req.highlimitprice);
    msg->set_qryflag(Direction(req.qryflag));
    msg->set_posstr(Utf8Field(req.posstr));
    msg->set_qrynum(req.qrynum);
    return 0;
}

int BuildQuerySZBondAuctionsTradeBidMarketOrder(
    const QuerySZBondAuctionsTradeBidMarketOrderReq& req,
    biz_adapter_bond::QuerySZBondAuctionsTradeBidMarketOrderRequest* msg) {
    // No checks are made. The three texts go out through Utf8Field, and this always returns 0.
    msg->set_stkcode(Utf8Field(req.stkcode));
    msg->set_secondaryorderid(Utf8Field(req.secondaryorderid));
    msg->set_pos_str(Utf8Field(req.pos_str));
    return 0;
}

}  // namespace ZOR
