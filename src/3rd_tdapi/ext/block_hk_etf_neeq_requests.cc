// Request builders of the block-trade, Hong Kong, ETF and IPO, tender-offer
// and NEEQ operations: checks in their fixed order, then the mapping of the
// caller's struct onto the request message.
#include "3rd_tdapi/ext/block_hk_etf_neeq_requests.h"

#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/validators.h"
#include "ec/text.h"

namespace ZOR {

namespace {

// A request's secuid into *out: the kept original for a copy the library
// handed out; 14001 when that copy stands for several accounts.
template <size_t N>
int SecuidText(const RequestEnv& env, const char (&field)[N], std::string* out) {
    // SessionEnv binds RequestEnv's passed_back to the session's PassedBackText under
    // KeptKind::kSecuid, which writes the text into *out. Its return code is this function's, so a
    // nonzero value makes the calling builder stop with it.
    return env.passed_back("secuid", field, FieldLen(field), out);
}

// Side values of biz_common.OrderSide the checks name.
constexpr int kSideAhfptBid = 28;
constexpr int kSideAhfptAsk = 29;
// 43 to 50 is one closed range. IsBlockSide accepts all of it, BuildQueryBlockMarketData checks a
// nonzero side against it, and 45 and 46 inside it are the sides for which CheckBlockOrder asks
// for contact details.
constexpr int kSideBidConfirm = 43;
constexpr int kSideBlockIntentBid = 45;
constexpr int kSideBlockIntentAsk = 46;
constexpr int kSideBlockMatchingAsk = 50;
// 41 and 42 bound the sides BuildTenderOfferOrder accepts.
constexpr int kSideTenderOffer = 41;
constexpr int kSideDisTenderOffer = 42;
// 96 and 97 bound the sides BuildETFOfflineSubscribe accepts.
constexpr int kSideEtfOfflineCash = 96;
constexpr int kSideEtfOfflineStock = 97;
// Every block order goes out with this order type; only the price comes from the caller.
constexpr int kOrderTypeLimit = 1;
// kMarketSzhk is compared with a market code and kHkReportCancel with a report_type; they share
// the value 13 but are not interchangeable.
constexpr int kMarketSzhk = 13;
constexpr int kHkReportCancel = 13;
// CheckQueryNum applies this limit in the block pre-order, block market data, Hong Kong action,
// tender-offer info, NEEQ IPO result and tender-offer user queries. The two ETF queries, the
// transfer-shares query and the NEEQ shares query send their counts without it.
constexpr int kMaxQueryNum = 500;

// CheckSymbol of a bounded symbol; on success parts = {market text, code}.
template <size_t N>
int CheckSymbolField(const char (&symbol)[N], std::vector<std::string>* parts, bool required) {
    // With required false an empty symbol can pass. That is why the builders that pass false test
    // parts.size() == 2 before the parts are read.
    return CheckSymbol(RawField(symbol).c_str(), parts, required);
}

template <size_t N>
int CheckMarketField(const char (&market)[N], bool required) {
    // This only checks; MarketCodeOf gives the code that is sent.
    return CheckMarket(RawField(market).c_str(), required);
}

template <size_t N>
int MarketCodeOf(const char (&market)[N]) {
    // GetMarketCode yields 0 for a market it does not know. BuildQueryBlockPreOrder treats that as
    // a refusal, and BuildQueryTenderOfferUser treats it as no market.
    return GetMarketCode(RawField(market).c_str());
}

// market and code of a message from the two parts of a checked symbol.
template <typename Msg>
void SetInstrument(Msg* msg, const std::vector<std::string>& parts) {
    // Reads parts[0] and parts[1] without a size check, so parts must hold both. Call it only
    // after a required CheckSymbolField, a size test, or the split in FillNeeqDetail. Messages
    // whose code field is stk_code or etf_code set the two fields inline instead.
    msg->set_market(GetMarketCode(parts[0].c_str()));
    msg->set_code(Utf8Text(parts[1]));
}

bool IsBlockSide(int side) {
    // 28, 29 and 43 through 50 pass: 47 is a block side, while 30 and 51 are not.
    return side == kSideAhfptBid || side == kSideAhfptAsk ||
           (side >= kSideBidConfirm && side <= kSideBlockMatchingAsk);
}

// The block order detail both block orders share.
template <typename Req>
void FillBlockDetail(const Req& req, const std::vector<std::string>& parts,
                     biz_adapter::OrderDetailReq* detail) {
    // Both the pre-order and the order use this. Only BuildBlockOrder adds cl_order_id and
    // policy_id to the detail afterwards.
    SetInstrument(detail, parts);
    detail->set_side(req.side);  // sign- or zero-extended by its type
    detail->set_order_type(kOrderTypeLimit);
    detail->set_price(static_cast<int64_t>(req.price));
    detail->set_qty(static_cast<int64_t>(req.volume));
}

template <typename Req, typename Msg>
void FillBlockFields(const Req& req, Msg* msg) {
    // restrict_flag goes out as a one-character text through Utf8Char. The two contact texts are
    // sent for every side, but only sides 45 and 46 were required to fill them.
    msg->set_promise_sno(Utf8Field(req.promise_sno));
    msg->set_target_pbu_id(Utf8Field(req.target_pbu_id));
    msg->set_restrict_flag(Utf8Char(req.restrict_flag));
    msg->set_contactor(Utf8Field(req.contactor));
    msg->set_contactor_info(Utf8Field(req.contactor_info));
}

// The detail of a NEEQ order, after a passed CheckOrderItem; 0 or the
// refusal of the caller's secuid.
template <typename Req>
int FillNeeqDetail(const Req& req, const RequestEnv& env,
                   biz_adapter_boost::NEEQOrderDetailReq* detail) {
    // The symbol is split here instead of checked, because CheckOrderItem has already passed it.
    // SetInstrument still reads parts[0] and parts[1], so this rests on that earlier check.
    std::vector<std::string> parts;
    ec::SplitString(RawField(req.symbol), '.', parts);
    SetInstrument(detail, parts);
    detail->set_side(req.side);
    detail->set_order_type(req.order_type);
    detail->set_price(req.price);
    detail->set_qty(req.volume);
    detail->set_cl_order_id(Utf8Field(req.cl_order_id));
    // Each build draws a new UUID, so sending the same struct twice gives two different order_uuid
    // values.
    detail->set_order_uuid(env.new_uuid());
    // A secuid given by the caller goes through SecuidText. An empty one takes the session's
    // account for the market just set on the detail, which is why the instrument is set first.
    // With no account for that market the secuid stays empty.
    if (req.secuid[0] != '\0') {
        if (int rc = SecuidText(env, req.secuid, detail->mutable_secuid())) return rc;
    } else {
        detail->set_secuid(env.secuid_of(detail->market()));
    }
    detail->set_policy_id(req.policy_id);
    return 0;
}

template <typename Req, typename Msg>
int BuildNeeqOrder(Req* req, Msg* msg, const RequestEnv& env) {
    // CheckOrderItem runs before anything is written. A later secuid refusal leaves msg partly
    // filled, but RunOperation then returns without sending it.
    if (int rc = CheckOrderItem(req, 0)) return rc;
    return FillNeeqDetail(*req, env, msg->mutable_detail());
}

template <typename Req, typename Msg>
int BuildNeeqTransactionOrder(Req* req, Msg* msg, const RequestEnv& env) {
    // The transfer fields are added only after the base order has built. The transaction, delist
    // transaction and block-trade NEEQ orders all go through here.
    if (int rc = BuildNeeqOrder(req, msg, env)) return rc;
    msg->set_target_pbu_id(Utf8Field(req->target_pbu_id));
    msg->set_target_account_id(Utf8Field(req->target_account_id));
    msg->set_promise_sno(Utf8Field(req->promise_sno));
    return 0;
}

// Side in the closed range [low, high], else 14001 with the range text.
int CheckSideRange(const char* prefix, int side, int low, int high) {
    // With low 96 and high 97, side 95 is refused as "Invalid order, side:95 < 96 or side:95 >
    // 97"; both bounds are included.
    if (side >= low && side <= high) return 0;
    return RaiseError(kErrInvalidParam, "%s, side:%d < %d or side:%d > %d", prefix, side, low,
                      side, high);
}

int CheckPositiveVolume(int64_t volume) {
    // 0 and any negative volume fail; the value is printed as a long long whatever its type.
    if (volume > 0) return 0;
    return RaiseError(kErrInvalidParam, "Invalid order, volume:%lld",
                      static_cast<long long>(volume));
}

}  // namespace

// ------------------------------------------------------------ block trades

template <typename Req>
int CheckBlockOrder(const Req* req) {
    // The checks run in a fixed order: side, restrict_flag, then either the contact texts or
    // volume and price. For sides 45 and 46 the contact check decides alone, so volume and price
    // are not checked for them.
    ClearLastError();
    // The unsigned side of BlockOrderReq prints as its 16-bit value.
    const int side = req->side;
    // Side 30 fails with "side:30 not in [28,29,43-50]".
    if (!IsBlockSide(side))
        return RaiseError(kErrInvalidParam, "Invalid param, side:%d not in [%d,%d,%d-%d]", side,
                          kSideAhfptBid, kSideAhfptAsk, kSideBidConfirm, kSideBlockMatchingAsk);
    // restrict_flag must be the character '0' or '1'; any other byte, a zero byte included, fails.
    if (req->restrict_flag != '0' && req->restrict_flag != '1')
        return RaiseError(kErrInvalidParam, "Invalid param, restrict_flag:%c", req->restrict_flag);
    // Both texts must be non-empty; if either is empty the order is refused and both are printed.
    if (side == kSideBlockIntentBid || side == kSideBlockIntentAsk) {
        if (req->contactor[0] != '\0' && req->contactor_info[0] != '\0') return 0;
        return RaiseError(kErrInvalidParam, "Invalid param, empty contactor:%s or contactor_info:%s",
                          RawField(req->contactor).c_str(), RawField(req->contactor_info).c_str());
    }
    // Unsigned volume and price of BlockOrderReq: only 0 fails.
    if (!(req->volume > 0))
        return RaiseError(kErrInvalidParam, "Invalid param, volume:%lld",
                          static_cast<long long>(req->volume));
    // Price, like volume, fails only when it is not above zero.
    if (!(req->price > 0))
        return RaiseError(kErrInvalidParam, "Invalid param, price:%lld",
                          static_cast<long long>(req->price));
    return 0;
}

// The template is defined in this file, so these two instances are the only ones other files can
// link against.
template int CheckBlockOrder<BlockPreOrderReq>(const BlockPreOrderReq*);
template int CheckBlockOrder<BlockOrderReq>(const BlockOrderReq*);

// The symbol is checked before CheckBlockOrder, so a bad symbol is reported even when the side is
// also wrong. RequestEnv goes unused, since a pre-order carries no secuid or UUID.
int BuildBlockPreOrder(BlockPreOrderReq* req, biz_adapter_block::BlockPreOrderRequest* msg,
                       const RequestEnv&) {
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    if (int rc = CheckBlockOrder(req)) return rc;
    FillBlockDetail(*req, parts, msg->mutable_detail());
    FillBlockFields(*req, msg);
    return 0;
}

// Same checks as the pre-order. The order adds cl_order_id and policy_id to the detail and
// price_property to the message.
int BuildBlockOrder(BlockOrderReq* req, biz_adapter_block::BlockOrderRequest* msg,
                    const RequestEnv&) {
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    if (int rc = CheckBlockOrder(req)) return rc;
    biz_adapter::OrderDetailReq* detail = msg->mutable_detail();
    FillBlockDetail(*req, parts, detail);
    detail->set_cl_order_id(Utf8Field(req->cl_order_id));
    detail->set_policy_id(req->policy_id);
    msg->set_price_property(req->price_property);
    FillBlockFields(*req, msg);
    return 0;
}

int BuildQueryBlockPreOrder(QueryBlockPreOrderReq* req,
                            biz_adapter_block::QueryBlockPreOrderRequest* msg, const RequestEnv&) {
    // Checks go in order: query_num up to 500, the date range when both dates are above 0,
    // apply_status below 6, then the market name. A begin_date of 0 skips the range check and
    // leaves begin_date out.
    if (int rc = CheckQueryNum(req->query_num, kMaxQueryNum)) return rc;
    if (req->begin_date > 0 && req->end_date > 0) {
        if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
    }
    // apply_status 0 passes and is left out, 1 to 5 are sent, and 6 and above are refused.
    if (req->apply_status >= 6)
        return RaiseError(kErrInvalidParam, "Invalid param, apply_status:%d", req->apply_status);
    const std::string market = RawField(req->market);
    // An empty market is allowed and left out; a name GetMarketCode does not know gives 0 and is
    // refused.
    if (!market.empty() && GetMarketCode(market.c_str()) == 0)
        return RaiseError(kErrInvalidParam, "Invalid param, market:%s", market.c_str());
    if (req->begin_date > 0) msg->set_begin_date(req->begin_date);
    if (req->end_date > 0) msg->set_end_date(req->end_date);
    if (!market.empty()) msg->set_market(GetMarketCode(market.c_str()));
    if (req->code[0] != '\0') msg->set_code(Utf8Field(req->code));
    if (req->apply_status > 0) msg->set_apply_status(req->apply_status);
    // query_num and pos_str always go out, even when zero or empty.
    msg->set_query_num(req->query_num);
    msg->set_pos_str(Utf8Field(req->pos_str));
    return 0;
}

int BuildCancelBlockPreOrder(CancelBlockPreOrderReq* req,
                             biz_adapter_block::CancelBlockPreOrderRequest* msg,
                             const RequestEnv&) {
    // apply_date must be above 0; apply_sno is sent as given, empty or not.
    if (req->apply_date <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, apply_date:%d", req->apply_date);
    msg->set_apply_date(req->apply_date);
    msg->set_apply_sno(Utf8Field(req->apply_sno));
    return 0;
}

int BuildQueryBlockPreOrderDeptRights(QueryBlockPreOrderDeptRightsReq* req,
                                      biz_adapter_block::QueryBlockPreOrderDeptRightsRequest* msg,
                                      const RequestEnv&) {
    // No checks: get_all is sent as the caller set it.
    msg->set_get_all(req->get_all);
    return 0;
}

int BuildCancelBlockOrder(CancelBlockOrderReq* req,
                          biz_adapter_block::CancelBlockOrderRequest* msg, const RequestEnv&) {
    // Only order_id is required; cl_order_id and cl_cancel_id may go out empty. The refusal prints
    // order_id as an empty text.
    if (req->order_id[0] == '\0')
        return RaiseError(kErrInvalidParam, "Invalid param, order_id:%s", "");
    biz_adapter::CancelDetailReq* detail = msg->mutable_detail();
    detail->set_counter_id(Utf8Field(req->order_id));
    detail->set_cl_order_id(Utf8Field(req->cl_order_id));
    detail->set_cl_cancel_id(Utf8Field(req->cl_cancel_id));
    return 0;
}

int BuildQueryBlockMarketData(QueryBlockMarketDataReq* req,
                              biz_adapter_block::QueryBlockMarketDataRequest* msg,
                              const RequestEnv&) {
    // return_num is checked first. Side 0 skips the range check and is still sent as 0; any other
    // side must lie in 43 to 50.
    if (int rc = CheckQueryNum(req->return_num, kMaxQueryNum)) return rc;
    if (req->side != 0) {
        if (int rc = CheckSideRange("Invalid param", req->side, kSideBidConfirm,
                                    kSideBlockMatchingAsk))
            return rc;
    }
    std::vector<std::string> parts;
    // The symbol is optional, but once given it must be valid; an empty one leaves market and code
    // out.
    if (req->symbol[0] != '\0') {
        if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
        SetInstrument(msg, parts);
    }
    msg->set_side(req->side);
    msg->set_promise_sno(Utf8Field(req->promise_sno));
    msg->set_return_num(req->return_num);
    msg->set_pos_str(Utf8Field(req->pos_str));
    return 0;
}

// ------------------------------------------------------- Hong Kong actions

int BuildHKCompanyBusinessApply(HKCompanyBusinessApplyReq* req,
                                biz_adapter_hkex::HKCompanyBusinessApplyRequest* msg,
                                const RequestEnv&) {
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    // The market code comes from the symbol's first part and feeds only the SZHK cancel check
    // below.
    const int market = GetMarketCode(parts[0].c_str());
    // A cancelling declaration on SZHK names what it cancels and how much.
    if (market == kMarketSzhk && req->report_type == kHkReportCancel &&
        (req->cancel_accept_sno[0] == '\0' || req->report_num <= 0))
        return RaiseError(kErrInvalidParam,
                          "Invalid order, cancel_accept_sno not be empty or report_num must more "
                          "than 0 ");
    // business_type is printed as a number, so '>' shows as 62 and 'S' as 83. Both are refused
    // before anything is written to msg.
    if (req->business_type == '>' || req->business_type == 'S')
        return RaiseError(kErrInvalidParam, "Invalid order, not supported HKBusinessType:%d",
                          req->business_type);
    // Fields are written only after every check has passed.
    SetInstrument(msg, parts);
    msg->set_gxdm(Utf8Field(req->gxdm));
    msg->set_business_type(req->business_type);
    msg->set_report_type(req->report_type);
    msg->set_report_num(req->report_num);
    msg->set_cancel_accept_sno(Utf8Field(req->cancel_accept_sno));
    return 0;
}

int BuildHKStockVote(HKStockVoteReq* req, biz_adapter_hkex::HKStockVoteRequest* msg,
                     const RequestEnv&) {
    // Beyond the symbol nothing is checked; business_type, report_type and isin go out as given.
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    SetInstrument(msg, parts);
    msg->set_note_proposal(Utf8Field(req->note_proposal));
    msg->set_voting_proposal(Utf8Field(req->voting_proposal));
    msg->set_business_type(req->business_type);
    msg->set_report_type(req->report_type);
    // The struct's counts are scaled by 100; integer division toward zero.
    msg->set_affirmative_votes(req->affirmative_votes / 100);
    // Any remainder is dropped: 12399 goes out as 123, and 99 as 0.
    msg->set_negative_votes(req->negative_votes / 100);
    msg->set_abstention_votes(req->abstention_votes / 100);
    msg->set_isin(Utf8Field(req->isin));
    return 0;
}

int BuildQueryHKCorporateActionAndVote(QueryHKCorporateActionAndVoteReq* req,
                                       biz_adapter_hkex::QueryHKCorporateActionAndVoteRequest* msg,
                                       const RequestEnv&) {
    // The market name is required and return_num is held to the limit; the code, the types,
    // apply_sno and apply_date go out unchecked.
    if (int rc = CheckMarketField(req->market, true)) return rc;
    if (int rc = CheckQueryNum(req->return_num, kMaxQueryNum)) return rc;
    msg->set_market(MarketCodeOf(req->market));
    msg->set_stk_code(Utf8Field(req->stk_code));
    msg->set_business_type(req->business_type);
    msg->set_report_type(req->report_type);
    msg->set_apply_sno(Utf8Field(req->apply_sno));
    msg->set_apply_date(req->apply_date);
    msg->set_pos_str(Utf8Field(req->pos_str));
    msg->set_return_num(req->return_num);
    return 0;
}

// ------------------------------------------------------------- ETF and IPO

int BuildETFOfflineSubscribe(ETFOfflineSubscribeReq* req,
                             biz_adapter_boost::ETFOfflineSubscribeRequest* msg,
                             const RequestEnv& env) {
    // Checks in order: the optional symbol, side 96 or 97, qty above 0, then the optional
    // component market.
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, false)) return rc;
    if (int rc = CheckSideRange("Invalid order", req->side, kSideEtfOfflineCash,
                                kSideEtfOfflineStock))
        return rc;
    if (int rc = CheckPositiveVolume(req->qty)) return rc;
    // An unknown component market would go out as 0 (no market at all).
    if (int rc = CheckMarketField(req->stk_market, false)) return rc;
    biz_adapter_boost::ETFOfflineSubscribeDetailReq* detail = msg->mutable_detail();
    // Without a symbol the detail's market stays 0, and the secuid look-up below then asks the
    // session for market 0.
    if (parts.size() == 2) SetInstrument(detail, parts);
    detail->set_stk_market(MarketCodeOf(req->stk_market));
    detail->set_stk_code(Utf8Field(req->stk_code));
    detail->set_cl_order_id(Utf8Field(req->cl_order_id));
    detail->set_side(req->side);
    detail->set_price(req->price);
    detail->set_qty(req->qty);
    detail->set_policy_id(req->policy_id);
    // Each build draws a new UUID, and the secuid always comes from the session; this request
    // takes no secuid from the caller.
    detail->set_order_uuid(env.new_uuid());
    detail->set_secuid(env.secuid_of(detail->market()));
    return 0;
}

int BuildQueryETFStkSubscribeAbleQty(QueryETFStkSubscribeAbleQtyReq* req,
                                     biz_adapter::QueryETFStkSubscribeAbleQtyRequest* msg,
                                     const RequestEnv&) {
    // The ETF's code goes to etf_code; qry_num is sent without the 500 limit.
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    msg->set_market(GetMarketCode(parts[0].c_str()));
    msg->set_etf_code(Utf8Text(parts[1]));
    msg->set_pos_str(Utf8Field(req->pos_str));
    msg->set_qry_num(req->qry_num);
    return 0;
}

int BuildQueryETFSubscribeInfo(QueryETFSubscribeInfoReq* req,
                               biz_adapter::QueryETFSubscribeInfoRequest* msg, const RequestEnv&) {
    // No checks; only the paging fields are sent.
    msg->set_pos_str(Utf8Field(req->pos_str));
    msg->set_qry_num(req->qry_num);
    return 0;
}

int BuildIPOLotteryAbandon(IPOLotteryAbandonReq* req, biz_adapter::IPOLotteryAbandonRequest* msg,
                           const RequestEnv&) {
    // The market field is checked before the symbol, so a bad market is reported first.
    if (int rc = CheckMarketField(req->market, true)) return rc;
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    // The market goes by the symbol; the market field is only checked.
    SetInstrument(msg, parts);
    return 0;
}

// ------------------------------------------------- tender offers and NEEQ

int BuildTenderOfferOrder(TenderOfferOrderReq* req,
                          biz_adapter_boost::TenderOfferOrderRequest* msg, const RequestEnv& env) {
    // The symbol is optional, the side must be 41 or 42 and the volume above 0; no price is set on
    // the detail.
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, false)) return rc;
    if (int rc = CheckSideRange("Invalid order", req->side, kSideTenderOffer, kSideDisTenderOffer))
        return rc;
    if (int rc = CheckPositiveVolume(req->volume)) return rc;
    msg->set_tenderer(Utf8Field(req->tenderer));
    biz_adapter_boost::TenderOfferOrderDetailReq* detail = msg->mutable_detail();
    if (parts.size() == 2) SetInstrument(detail, parts);
    detail->set_qty(req->volume);
    detail->set_side(req->side);
    detail->set_cl_order_id(Utf8Field(req->cl_order_id));
    detail->set_order_uuid(env.new_uuid());
    // The secuid is the session's account for the detail's market, so an empty symbol asks for
    // market 0.
    detail->set_secuid(env.secuid_of(detail->market()));
    detail->set_policy_id(req->policy_id);
    return 0;
}

int BuildQueryTenderOfferInfo(QueryTenderOfferInfoReq* req,
                              biz_adapter_boost::QueryTenderOfferInfoRequest* msg,
                              const RequestEnv&) {
    std::vector<std::string> parts;
    // The symbol is required and return_num is limited to 500; the code goes to stk_code.
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    if (int rc = CheckQueryNum(req->return_num, kMaxQueryNum)) return rc;
    msg->set_market(GetMarketCode(parts[0].c_str()));
    msg->set_stk_code(Utf8Text(parts[1]));
    msg->set_pos_str(Utf8Field(req->pos_str));
    msg->set_return_num(req->return_num);
    return 0;
}

int BuildQueryTransferSharesInvestorLimitedStock(
    QueryTransferSharesInvestorLimitedStockReq* req,
    biz_adapter_boost::QueryTransferSharesInvestorLimitedStockRequest* msg, const RequestEnv& env) {
    // The market name is required. The secuid goes through SecuidText even when empty, and a
    // refusal there ends the build after the other fields have been written.
    if (int rc = CheckMarketField(req->market, true)) return rc;
    msg->set_market(MarketCodeOf(req->market));
    msg->set_stk_code(Utf8Field(req->stk_code));
    msg->set_pos_str(Utf8Field(req->pos_str));
    msg->set_return_num(req->return_num);
    if (int rc = SecuidText(env, req->secuid, msg->mutable_secuid())) return rc;
    return 0;
}

int BuildQueryPreOffereeUsableOrderQty(QueryPreOffereeUsableOrderQtyReq* req,
                                       biz_adapter_boost::QueryPreOffereeUsableOrderQtyRequest* msg,
                                       const RequestEnv&) {
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts, true)) return rc;
    // side and share_nature go out unchecked.
    msg->set_market(GetMarketCode(parts[0].c_str()));
    msg->set_stk_code(Utf8Text(parts[1]));
    msg->set_side(req->side);
    msg->set_share_nature(req->share_nature);
    return 0;
}

int BuildNEEQOrder(NEEQOrderReq* req, biz_adapter_boost::NEEQOrderRequest* msg,
                   const RequestEnv& env) {
    // The plain and delist NEEQ orders add nothing to BuildNeeqOrder.
    return BuildNeeqOrder(req, msg, env);
}

int BuildNEEQDelistOrder(NEEQDelistOrderReq* req, biz_adapter_boost::NEEQDelistOrderRequest* msg,
                         const RequestEnv& env) {
    return BuildNeeqOrder(req, msg, env);
}

int BuildNEEQTransactionOrder(NEEQTransactionOrderReq* req,
                              biz_adapter_boost::NEEQTransactionOrderRequest* msg,
                              const RequestEnv& env) {
    // Transaction, delist transaction and block-trade NEEQ orders share one builder that adds the
    // transfer fields.
    return BuildNeeqTransactionOrder(req, msg, env);
}

int BuildNEEQDelistTransactionOrder(NEEQDelistTransactionOrderReq* req,
                                    biz_adapter_boost::NEEQDelistTransactionOrderRequest* msg,
                                    const RequestEnv& env) {
    return BuildNeeqTransactionOrder(req, msg, env);
}

int BuildNEEQBlockTradeOrder(NEEQBlockTradeOrderReq* req,
                             biz_adapter_boost::NEEQBlockTradeOrderRequest* msg,
                             const RequestEnv& env) {
    return BuildNeeqTransactionOrder(req, msg, env);
}

int BuildNEEQTenderOfferOrder(NEEQTenderOfferOrderReq* req,
                              biz_adapter_boost::NEEQTenderOfferOrderRequest* msg,
                              const RequestEnv& env) {
    // A tender-offer NEEQ order adds share_nature to the base order.
    if (int rc = BuildNeeqOrder(req, msg, env)) return rc;
    msg->set_share_nature(req->share_nature);
    return 0;
}

int BuildQueryNEEQSharesDetail(QueryNEEQSharesDetailReq* req,
                               biz_adapter_boost::QueryNEEQSharesDetailRequest* msg,
                               const RequestEnv& env) {
    std::vector<std::string> parts;
    // The symbol is optional, then qry_flag goes through CheckQryDirect. Market and code are sent
    // only when the symbol gave both parts.
    if (int rc = CheckSymbolField(req->symbol, &parts, false)) return rc;
    if (int rc = CheckQryDirect(req->qry_flag)) return rc;
    if (parts.size() == 2) {
        msg->set_market(GetMarketCode(parts[0].c_str()));
        msg->set_stk_code(Utf8Text(parts[1]));
    }
    msg->set_share_nature(req->share_nature);
    // A qry_flag of '1' goes out as 1; any other value CheckQryDirect lets through goes out as 0.
    msg->set_qry_flag(req->qry_flag == '1' ? 1 : 0);
    msg->set_pos_str(Utf8Field(req->pos_str));
    // A secuid refusal returns before return_num is set, and RunOperation then sends nothing.
    if (int rc = SecuidText(env, req->secuid, msg->mutable_secuid())) return rc;
    msg->set_return_num(req->return_num);
    return 0;
}

int BuildQueryNEEQSubscriptionResultsOfIPO(
    QueryNEEQSubscriptionResultsOfIPOReq* req,
    biz_adapter_boost::QueryNEEQSubscriptionResultsOfIPORequest* msg, const RequestEnv& env) {
    // Three checks in order: market required, return_num up to 500, then qry_flag.
    if (int rc = CheckMarketField(req->market, true)) return rc;
    if (int rc = CheckQueryNum(req->return_num, kMaxQueryNum)) return rc;
    if (int rc = CheckQryDirect(req->qry_flag)) return rc;
    msg->set_market(MarketCodeOf(req->market));
    msg->set_stk_code(Utf8Field(req->stk_code));
    msg->set_underlying_code(Utf8Field(req->underlying_code));
    // order_date is widened to int64; ConvertNEEQSubscriptionResultsOfIPORecord narrows the
    // record's value back to 32 bits.
    msg->set_order_date(static_cast<int64_t>(req->order_date));
    msg->set_pos_str(Utf8Field(req->pos_str));
    msg->set_return_num(req->return_num);
    if (int rc = SecuidText(env, req->secuid, msg->mutable_secuid())) return rc;
    msg->set_qry_flag(req->qry_flag == '1' ? 1 : 0);
    return 0;
}

int BuildQueryTenderOfferUser(QueryTenderOfferUserReq* req,
                              biz_adapter_boost::QueryTenderOfferUserRequest* msg,
                              const RequestEnv&) {
    if (int rc = CheckQueryNum(req->qry_num, kMaxQueryNum)) return rc;
    // An unknown market name is refused: sent without a market the query
    // would cover every market.
    if (int rc = CheckMarketField(req->market, false)) return rc;
    // When MarketCodeOf gives 0, neither market nor code is sent, so a code given without a known
    // market is dropped.
    const int market = MarketCodeOf(req->market);
    if (market != 0) {
        msg->set_market(market);
        msg->set_code(Utf8Field(req->code));
    }
    // pos_str and qry_num always go out.
    msg->set_pos_str(Utf8Field(req->pos_str));
    msg->set_qry_num(req->qry_num);
    return 0;
}

}  // namespace ZOR
