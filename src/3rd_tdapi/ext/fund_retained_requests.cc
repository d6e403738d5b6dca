/*
 * Turns the caller's fixed-width request structs for fund orders and settings, fund queries, the
 * total-asset breakdown and retained-account queries into protobuf request messages. Each builder
 * first runs the checks it has, such as symbol split, market name, currency type, row count or
 * required fields, and returns the first nonzero code unchanged. It then copies fields: text
 * through Utf8Field or Utf8Char, numbers as they are. Templates in the anonymous namespace fill
 * the field blocks that several messages share, on whichever message, detail or top level, has the
 * same setters. RequestContext supplies the order UUID, the per-market shareholder account and the
 * passed-back account text.
 */
#include "3rd_tdapi/ext/fund_retained_requests.h"

#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/validators.h"
#include "ec/text.h"

namespace ZOR {
namespace fund_retained {
namespace {

// Upper bound handed to CheckQueryNum for every count or qry_num checked in this file; a request
// over it fails before any field of its message has been set, since each builder runs all its
// checks ahead of the setters.
constexpr int32_t kMaxQueryNum = 500;

// "market.code" that may be empty: market number and code, 0 and "" when
// empty. The symbol's check is the operation's.
struct Instrument {
    // Stays 0 unless SplitSymbol finds exactly two parts; callers then send that 0 as the
    // message's market and, in the dividend-method builder, also pass it to the
    // shareholder-account lookup.
    int32_t market = 0;
    std::string code;
};

// Takes the array by reference so its declared width N reaches RawField; when CheckSymbol fails,
// its code is returned as is and *out keeps whatever it held, which for a fresh Instrument is its
// defaults.
template <size_t N>
int SplitSymbol(const char (&symbol)[N], Instrument* out) {
    const std::string text = RawField(symbol);
    std::vector<std::string> parts;
    if (int rc = CheckSymbol(text.c_str(), &parts, false)) return rc;
    // Only a split into two parts fills the instrument: for "M.C" the parts are {"M", "C"}, market
    // becomes GetMarketCode("M") and code the UTF-8 of "C"; any other part count keeps the
    // defaults.
    if (parts.size() == 2) {
        out->market = GetMarketCode(parts[0].c_str());
        out->code = Utf8Text(parts[1]);
    }
    return 0;
}

// A market name that may be empty (every market, 0); an unknown name is
// refused rather than sent as 0, which would widen the query.
template <size_t N>
int MarketNumber(const char (&market)[N], int32_t* out) {
    const std::string name = RawField(market);
    // CheckMarket's code is returned unchanged and *out is then left as the caller set it, which
    // is 0 in every builder here.
    if (int rc = CheckMarket(name.c_str(), false)) return rc;
    *out = name.empty() ? 0 : GetMarketCode(name.c_str());
    return 0;
}

// The fund key block: ta_code, trans_account, ta_account, ofcode, share_class.
template <typename Req, typename Msg>
void SetFundKey(const Req& req, Msg* m) {
    // Shared by messages whose fund key has these five setters, applied either to the detail
    // sub-message (purchase, redeem, private offering) or to the message itself (transform, bonus
    // type, order and position queries); ta_code and share_class go over as numbers, the accounts
    // and fund code as UTF-8.
    m->set_ta_code(req.ta_code);
    m->set_trans_account(Utf8Field(req.trans_account));
    m->set_ta_account(Utf8Field(req.ta_account));
    m->set_ofcode(Utf8Field(req.ofcode));
    m->set_share_class(req.share_class);
}

// Used by purchase, redeem, private offering and transform; side, type, amount and quantity pass
// unchanged, with no text conversion.
template <typename Req, typename Msg>
void SetOrderAmounts(const Req& req, Msg* m) {
    m->set_order_side(req.order_side);
    m->set_order_type(req.order_type);
    m->set_order_amt(req.order_amt);
    m->set_fund_order_qty(req.fund_order_qty);
}

// The closing block of the purchase, redeem and private-offering details: pass_flag as a number,
// ctrl_kinds and the client order id as UTF-8.
template <typename Req, typename Msg>
void SetPassAndClientId(const Req& req, Msg* m) {
    m->set_pass_flag(req.pass_flag);
    m->set_ctrl_kinds(Utf8Field(req.ctrl_kinds));
    m->set_cl_order_id(Utf8Field(req.cl_order_id));
}

}  // namespace

// ---------------- fund orders and settings ----------------

int BuildFundReDeposit(const FundReDepositReq& req, const RequestContext&,
                       biz_adapter_boost::FundReDepositRequest* msg) {
    // Fills only the detail sub-message; the context is unused and nothing is checked, so this
    // builder always returns 0.
    auto* d = msg->mutable_detail();
    d->set_agent_id(req.agent_id);
    d->set_ta_code(req.ta_code);
    d->set_ta_account(Utf8Field(req.ta_account));
    d->set_trans_account(Utf8Field(req.trans_account));
    d->set_security_id(Utf8Field(req.security_id));
    d->set_other_dbt_id(Utf8Field(req.other_dbt_id));
    d->set_other_org_id(Utf8Field(req.other_org_id));
    d->set_other_trans_account(Utf8Field(req.other_trans_account));
    d->set_order_qty(req.order_qty);
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    return 0;
}

int BuildSZLOFDividendMethodSet(const SZLOFDividendMethodSetReq& req, const RequestContext& ctx,
                                biz_adapter_boost::SZLOFDividendMethodSetRequest* msg) {
    // The symbol is split before anything is written because its market number feeds both the
    // detail and the shareholder-account lookup; a failed split returns with the message
    // untouched.
    Instrument ins;
    if (int rc = SplitSymbol(req.symbol, &ins)) return rc;
    auto* d = msg->mutable_detail();
    d->set_market(ins.market);
    d->set_code(ins.code);
    // The dividend method goes on the outer message, not on the detail.
    msg->set_divid_method(req.divid_method);
    d->set_order_uuid(ctx.order_uuid());
    // The account is looked up for the split market number; an empty result is sent as it is.
    d->set_secuid(ctx.secuid(ins.market));
    return 0;
}

int BuildPrivateOfferingPurchase(const PrivateOfferingPurchaseReq& req, const RequestContext& ctx,
                                 biz_adapter_boost::PrivateOfferingPurchaseRequest* msg) {
    auto* d = msg->mutable_detail();
    SetFundKey(req, d);
    SetOrderAmounts(req, d);
    // Cast so the setter receives a 64-bit value whatever the width of the struct's frozen_date.
    d->set_frozen_date(static_cast<int64_t>(req.frozen_date));
    d->set_frozen_no(req.frozen_no);
    SetPassAndClientId(req, d);
    // The context is called on every build, so a request built again carries a new UUID.
    d->set_order_uuid(ctx.order_uuid());
    return 0;
}

int BuildFundPurchase(const FundPurchaseReq& req, const RequestContext& ctx,
                      biz_adapter_boost::FundPurchaseRequest* msg) {
    auto* d = msg->mutable_detail();
    SetFundKey(req, d);
    SetOrderAmounts(req, d);
    d->set_tsbz_type(req.tsbz_type);
    d->set_tsbz(Utf8Field(req.tsbz));
    SetPassAndClientId(req, d);
    d->set_order_uuid(ctx.order_uuid());
    return 0;
}

int BuildFundRedeem(const FundRedeemReq& req, const RequestContext& ctx,
                    biz_adapter_boost::FundRedeemRequest* msg) {
    auto* d = msg->mutable_detail();
    d->set_old_order_sno(Utf8Field(req.old_order_sno));
    d->set_old_order_date(req.old_order_date);
    SetFundKey(req, d);
    SetOrderAmounts(req, d);
    d->set_redeem_type(req.redeem_type);
    SetPassAndClientId(req, d);
    d->set_order_uuid(ctx.order_uuid());
    return 0;
}

int BuildFundOrderCancel(const FundOrderCancelReq& req, const RequestContext& ctx,
                         biz_adapter_boost::FundOrderCancelRequest* msg) {
    auto* d = msg->mutable_detail();
    // Cancel sets ta_code and the two accounts by hand, without ofcode or share_class, so
    // SetFundKey is not used here.
    d->set_order_sno(Utf8Field(req.order_sno));
    d->set_order_date(req.order_date);
    d->set_ta_code(req.ta_code);
    d->set_trans_account(Utf8Field(req.trans_account));
    d->set_ta_account(Utf8Field(req.ta_account));
    d->set_order_side(req.order_side);
    d->set_cl_order_id(Utf8Field(req.cl_order_id));
    d->set_order_uuid(ctx.order_uuid());
    return 0;
}

int BuildFundTransform(const FundTransformReq& req, const RequestContext&,
                       biz_adapter_boost::FundTransformRequest* msg) {
    // Unlike the order builders, transform fills the top-level message and sets no order UUID,
    // pass flag or client order id.
    SetFundKey(req, msg);
    SetOrderAmounts(req, msg);
    msg->set_redeem_type(req.redeem_type);
    msg->set_old_order_date(req.old_order_date);
    msg->set_old_order_sno(Utf8Field(req.old_order_sno));
    msg->set_other_security_id(Utf8Field(req.other_security_id));
    return 0;
}

int BuildFundSetBonusType(const FundSetBonusTypeReq& req, const RequestContext&,
                          biz_adapter_boost::FundSetBonusTypeRequest* msg) {
    SetFundKey(req, msg);
    // Of the order block only side and type are set; amount and quantity are not.
    msg->set_order_side(req.order_side);
    msg->set_order_type(req.order_type);
    msg->set_divid_method(req.divid_method);
    msg->set_divid_ratio(req.divid_ratio);
    return 0;
}

int BuildCreatFundAccount(const CreatFundAccountReq& req, const RequestContext& ctx,
                          biz_adapter_boost::CreatFundAccountRequest* msg) {
    msg->set_ta_code(req.ta_code);
    msg->set_ta_account(Utf8Field(req.ta_account));
    msg->set_trans_account(Utf8Field(req.trans_account));
    msg->set_name(Utf8Field(req.name));
    msg->set_fullname(Utf8Field(req.fullname));
    msg->set_account_flag(req.account_flag);
    msg->set_id_type(req.id_type);
    msg->set_id_no(Utf8Field(req.id_no));
    msg->set_sex_type(req.sex_type);
    msg->set_deputy_name(Utf8Field(req.deputy_name));
    msg->set_deputy_id_type(req.deputy_id_type);
    msg->set_deputy_id_no(Utf8Field(req.deputy_id_no));
    // The shareholder accounts go through the context with the field name, the bytes within
    // FieldLen and the string to fill; a nonzero code returns at once, so a failing sh_secu_id
    // leaves sz_secu_id and every later field unset.
    if (int rc = ctx.passed_back("sh_secu_id", req.sh_secu_id, FieldLen(req.sh_secu_id),
                                 msg->mutable_sh_secu_id()))
        return rc;
    if (int rc = ctx.passed_back("sz_secu_id", req.sz_secu_id, FieldLen(req.sz_secu_id),
                                 msg->mutable_sz_secu_id()))
        return rc;
    msg->set_birth_day(req.birth_day);
    msg->set_addr(Utf8Field(req.addr));
    msg->set_post_id(Utf8Field(req.post_id));
    msg->set_tel_no(Utf8Field(req.tel_no));
    msg->set_home_tel_no(Utf8Field(req.home_tel_no));
    msg->set_work_tel_no(Utf8Field(req.work_tel_no));
    msg->set_fax(Utf8Field(req.fax));
    msg->set_mobil_no(Utf8Field(req.mobil_no));
    msg->set_call(Utf8Field(req.call));
    msg->set_email(Utf8Field(req.email));
    return 0;
}

int BuildSignFundRiskGgreement(const SignFundRiskGgreementReq& req, const RequestContext&,
                               biz_adapter_boost::SignFundRiskGgreementRequest* msg) {
    // tacode is checked before ofcode, so a request with both wrong reports only the tacode error;
    // 0 counts as invalid, and nothing is set unless both checks pass.
    if (req.tacode <= 0) return RaiseError(kErrInvalidParam, "Invalid param, req.tacode <= 0");
    if (FieldLen(req.ofcode) == 0)
        return RaiseError(kErrInvalidParam, "Invalid param, req.ofcode is empty");
    msg->set_tacode(req.tacode);
    msg->set_ofcode(Utf8Field(req.ofcode));
    return 0;
}

// ---------------- fund queries ----------------

int BuildQueryOfOrder(const QueryOfOrderReq& req, const RequestContext&,
                      biz_adapter_boost::QueryOfOrderRequest* msg) {
    // No row-count check here, unlike the confirmation, settlement and history queries; count
    // passes unchanged.
    SetFundKey(req, msg);
    msg->set_trdid(req.trdid);
    msg->set_count(req.count);
    msg->set_tsbz_type(req.tsbz_type);
    msg->set_tsbz(Utf8Field(req.tsbz));
    msg->set_post_str(Utf8Field(req.post_str));
    return 0;
}

int BuildQueryOfPosition(const QueryOfPositionReq& req, const RequestContext&,
                         biz_adapter_boost::QueryOfPositionRequest* msg) {
    SetFundKey(req, msg);
    msg->set_count(req.count);
    msg->set_post_str(Utf8Field(req.post_str));
    return 0;
}

int BuildQueryFundMarketData(const QueryFundMarketDataReq& req, const RequestContext&,
                             biz_adapter_boost::QueryFundMarketDataRequest* msg) {
    msg->set_ta_code(req.ta_code);
    msg->set_ofcode(Utf8Field(req.ofcode));
    msg->set_risk_level(req.risk_level);
    // query_flag is a single character, sent as a one-character text through Utf8Char.
    msg->set_query_flag(Utf8Char(req.query_flag));
    msg->set_query_num(req.query_num);
    msg->set_pos_str(Utf8Field(req.pos_str));
    return 0;
}

int BuildQueryFundAccountInfo(const QueryFundAccountInfoReq& req, const RequestContext&,
                              biz_adapter_boost::QueryFundAccountInfoRequest* msg) {
    msg->set_ta_code(req.ta_code);
    msg->set_query_num(req.query_num);
    msg->set_query_flag(Utf8Char(req.query_flag));
    msg->set_pos_str(Utf8Field(req.pos_str));
    return 0;
}

int BuildQueryFundConfirmInfoJZ(const QueryFundConfirmInfoJZReq& req, const RequestContext&,
                                biz_adapter_boost::QueryFundConfirmInfoJZRequest* msg) {
    // count goes through CheckQueryNum with kMaxQueryNum first, so a count out of its range fails
    // with the message still empty.
    if (int rc = CheckQueryNum(req.count, kMaxQueryNum)) return rc;
    msg->set_poststr(Utf8Field(req.poststr));
    msg->set_count(req.count);
    msg->set_enddate(req.enddate);
    msg->set_strdate(req.strdate);
    msg->set_tacode(req.tacode);
    msg->set_taacc(Utf8Field(req.taacc));
    msg->set_transacc(Utf8Field(req.transacc));
    msg->set_ofcode(Utf8Field(req.ofcode));
    msg->set_shareclass(req.shareclass);
    msg->set_matchdate(req.matchdate);
    msg->set_matchsno(req.matchsno);
    msg->set_orderdate(req.orderdate);
    msg->set_ordersno(req.ordersno);
    msg->set_tsbztype(Utf8Char(req.tsbztype));
    msg->set_qryflag(Utf8Char(req.qryflag));
    msg->set_tsbz(Utf8Field(req.tsbz));
    return 0;
}

int BuildQueryFundSettleMent(const QueryFundSettleMentReq& req, const RequestContext&,
                             biz_adapter_boost::QueryFundSettleMentRequest* msg) {
    // Same order as the confirmation query: the count check, then every field copied as is.
    if (int rc = CheckQueryNum(req.count, kMaxQueryNum)) return rc;
    msg->set_poststr(Utf8Field(req.poststr));
    msg->set_count(req.count);
    msg->set_enddate(req.enddate);
    msg->set_strdate(req.strdate);
    msg->set_settledate(req.settledate);
    msg->set_tacode(req.tacode);
    msg->set_taacc(Utf8Field(req.taacc));
    msg->set_transacc(Utf8Field(req.transacc));
    msg->set_ofcode(Utf8Field(req.ofcode));
    msg->set_shareclass(req.shareclass);
    msg->set_orderdate(req.orderdate);
    msg->set_ordersno(req.ordersno);
    msg->set_qryflag(Utf8Char(req.qryflag));
    return 0;
}

int BuildQueryFundHisTransac(const QueryFundHisTransacReq& req, const RequestContext&,
                             biz_adapter_boost::QueryFundHisTransacRequest* msg) {
    if (int rc = CheckQueryNum(req.count, kMaxQueryNum)) return rc;
    msg->set_poststr(Utf8Field(req.poststr));
    msg->set_count(req.count);
    msg->set_enddate(req.enddate);
    msg->set_strdate(req.strdate);
    msg->set_trdid(req.trdid);
    msg->set_tacode(req.tacode);
    msg->set_taacc(Utf8Field(req.taacc));
    msg->set_transacc(Utf8Field(req.transacc));
    msg->set_ofcode(Utf8Field(req.ofcode));
    msg->set_shareclass(req.shareclass);
    msg->set_tsbztype(Utf8Char(req.tsbztype));
    msg->set_qryflag(Utf8Char(req.qryflag));
    msg->set_tsbz(Utf8Field(req.tsbz));
    return 0;
}

// ---------------- total-asset breakdown ----------------

int BuildQueryTotalFundAssetDetail(const QueryTotalFundAssetDetailReq& req, const RequestContext&,
                                   biz_adapter::QueryTotalFundAssetDetailRequest* msg) {
    // Currency is checked before the market name, so when both are wrong the currency error is the
    // one reported; nothing is set until both pass.
    if (int rc = CheckCurrencyType(req.currency_type)) return rc;
    int32_t market = 0;
    if (int rc = MarketNumber(req.market, &market)) return rc;
    msg->set_currency_type(req.currency_type);
    msg->set_market(market);
    return 0;
}

// ---------------- retained-account queries ----------------

int BuildQueryRetainedTotalAssets(const QueryRetainedTotalAssetsReq& req, const RequestContext&,
                                  biz_adapter_boost::QueryRetainedTotalAssetsRequest* msg) {
    // The retained total-asset queries carry only the currency type, copied as is, and always
    // return 0.
    msg->set_currency_type(req.currency_type);
    return 0;
}

int BuildQueryRetainedTotalAssetsType(const QueryRetainedTotalAssetsTypeReq& req,
                                      const RequestContext&,
                                      biz_adapter_boost::QueryRetainedTotalAssetsTypeRequest* msg) {
    msg->set_currency_type(req.currency_type);
    return 0;
}

int BuildQueryFundByRetained(const QueryFundByRetainedReq& req, const RequestContext&,
                             biz_adapter_boost::QueryFundByRetainedRequest* msg) {
    msg->set_currency_type(req.currency_type);
    return 0;
}

int BuildQueryPositionListByRetained(const QueryPositionListByRetainedReq& req,
                                     const RequestContext&,
                                     biz_adapter_boost::QueryPositionListByRetainedRequest* msg) {
    // Count first, then the market name; the code and position texts are copied as is and the
    // market goes over as its number, 0 when empty.
    if (int rc = CheckQueryNum(req.qry_num, kMaxQueryNum)) return rc;
    int32_t market = 0;
    if (int rc = MarketNumber(req.market, &market)) return rc;
    msg->set_market(market);
    msg->set_code(Utf8Field(req.code));
    msg->set_pos_str(Utf8Field(req.pos_str));
    msg->set_qry_num(req.qry_num);
    return 0;
}

int BuildQueryOrderListByRetained(const QueryOrderListByRetainedReq& req, const RequestContext&,
                                  biz_adapter_boost::QueryOrderListByRetainedRequest* msg) {
    if (int rc = CheckQueryNum(req.qry_num, kMaxQueryNum)) return rc;
    int32_t market = 0;
    if (int rc = MarketNumber(req.market, &market)) return rc;
    msg->set_market(market);
    msg->set_code(Utf8Field(req.code));
    msg->set_pos_str(Utf8Field(req.pos_str));
    msg->set_qry_num(req.qry_num);
    return 0;
}

int BuildQueryRetainedCancelOrderList(const QueryRetainedCancelOrderListReq& req,
                                      const RequestContext&,
                                      biz_adapter_boost::QueryRetainedCancelOrderListRequest* msg) {
    // Checks run symbol, currency, count in that order, and the first failure returns before any
    // field is set.
    Instrument ins;
    if (int rc = SplitSymbol(req.symbol, &ins)) return rc;
    if (int rc = CheckCurrencyType(req.currency_type)) return rc;
    if (int rc = CheckQueryNum(req.qry_num, kMaxQueryNum)) return rc;
    msg->set_order_date(req.order_date);
    // This message takes currencies as text: the number is written in decimal, so currency type 2
    // goes over as "2".
    msg->set_currency_types(std::to_string(req.currency_type));
    msg->set_market(ins.market);
    msg->set_stk_code(ins.code);
    msg->set_counter_order_id(Utf8Field(req.counter_order_id));
    msg->set_pos_str(Utf8Field(req.pos_str));
    msg->set_qry_num(req.qry_num);
    // Only the character '1' gives "1"; any other value, NUL included, gives "0".
    msg->set_bjsflag(req.bjsflag == '1' ? "1" : "0");
    return 0;
}

int BuildQueryRetainedTradeList(const QueryRetainedTradeListReq& req, const RequestContext&,
                                biz_adapter_boost::QueryRetainedTradeListRequest* msg) {
    Instrument ins;
    // Symbol split, then count; this list takes no currency and no bjsflag.
    if (int rc = SplitSymbol(req.symbol, &ins)) return rc;
    if (int rc = CheckQueryNum(req.qry_num, kMaxQueryNum)) return rc;
    msg->set_market(ins.market);
    msg->set_stk_code(ins.code);
    msg->set_counter_order_id(Utf8Field(req.counter_order_id));
    msg->set_pos_str(Utf8Field(req.pos_str));
    msg->set_qry_num(req.qry_num);
    return 0;
}

int BuildQueryRetainedTradeListTotal(const QueryRetainedTradeListTotalReq& req,
                                     const RequestContext&,
                                     biz_adapter_boost::QueryRetainedTradeListTotalRequest* msg) {
    Instrument ins;
    if (int rc = SplitSymbol(req.symbol, &ins)) return rc;
    if (int rc = CheckCurrencyType(req.currency_type)) return rc;
    if (int rc = CheckQueryNum(req.qry_num, kMaxQueryNum)) return rc;
    // Same currency text and bjsflag mapping as the cancel-order list.
    msg->set_currency_types(std::to_string(req.currency_type));
    msg->set_market(ins.market);
    msg->set_stk_code(ins.code);
    msg->set_counter_order_id(Utf8Field(req.counter_order_id));
    msg->set_pos_str(Utf8Field(req.pos_str));
    msg->set_qry_num(req.qry_num);
    msg->set_bjsflag(req.bjsflag == '1' ? "1" : "0");
    return 0;
}

}  // namespace fund_retained
}  // namespace ZOR
