/*
 * Converts the counter's fund, retained-account and total-asset answers and list records into the
 * application's fixed-size structs, one field per statement. Each public Fill function reads one
 * protobuf message and writes into a struct the caller supplies. It uses four local helpers: Copy
 * for texts kept as received, FirstByte for one-character codes, Seconds for millisecond times,
 * and FillTradeFields for the fields the two trade-list records share. All the functions return
 * void and report nothing, so the calling handler decides which answers to convert and owns the
 * struct. No assignment depends on another, so fields can be added or reordered one at a time.
 */
#include "3rd_tdapi/ext/fund_retained_records.h"

#include <cstdint>
#include <string>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/record_converters.h"

namespace ZOR {
namespace fund_retained {
namespace {

// A text copied as received, cut to the array.
template <size_t N>
void Copy(char (&dst)[N], const std::string& src) {
    // Only the bytes before the first NUL of src can reach the array, because CopyText gets a
    // pointer from c_str() and no length. N is deduced from the array type, so only a real char
    // array binds here, and a char* field would not compile.
    CopyText(dst, src.c_str());
}

// Keeps only the first byte and drops the rest. "AB" gives 'A', and "" gives when_empty, which is
// NUL unless the caller passes another fallback. A multi-byte UTF-8 character yields just its lead
// byte.
char FirstByte(const std::string& text, char when_empty = '\0') {
    return text.empty() ? when_empty : text[0];
}

// Milliseconds into whole seconds, toward zero, in all 64 bits.
int64_t Seconds(int64_t millis) { return millis / 1000; }

// The fields RetainedTradeDetail and RetainedTradeListTotalDetail share.
template <typename Record, typename Out>
void FillTradeFields(const Record& in, const std::string& pos_str, Out* out) {
    // Both instantiations call the same accessor names on their record type. A field added here
    // must therefore exist under the same name in both biz_adapter_boost record types and both
    // output structs, or neither trade converter compiles.
    Copy(out->pos_str, pos_str);
    out->match_date = in.match_date();
    Copy(out->secuid, in.secuid());
    // order_side goes through Low16, so an out-of-range value wraps instead of being rejected. For
    // example, 65537 (0x10001) becomes 1.
    out->order_side = Low16(in.order_side());
    Copy(out->counter_order_id, in.counter_order_id());
    Copy(out->contract_id, in.contract_id());
    // The record's market number and stk_code are merged into the one symbol text, and no separate
    // market field is written by this function.
    FormatSymbol(out->symbol, in.market(), in.stk_code());
    CopyAnsi(out->stk_name, in.stk_name());
    // match_time arrives in milliseconds and is truncated. For example, 34200123 becomes 34200,
    // and the 123 ms remainder is lost.
    out->match_time = Seconds(in.match_time());
    Copy(out->match_code, in.match_code());
    out->match_price = in.match_price();
    out->match_qty = in.match_qty();
    out->match_amt = in.match_amt();
    out->order_price = in.order_price();
    out->order_qty = in.order_qty();
    Copy(out->order_group, in.order_group());
    out->currency_type = Low16(in.currency_type());
    // oper_way falls back to a space when empty. Every other FirstByte field in this file falls
    // back to NUL.
    out->oper_way = FirstByte(in.oper_way(), ' ');
    Copy(out->seat, in.seat());
    Copy(out->sno, in.sno());
}

}  // namespace

// ---------------- single answers ----------------

void FillClOrderId(const biz_adapter_boost::FundOrderDetailRsp& in, FundOrderRsp* out) {
    // Writes nothing but cl_order_id. Calling it before FillFundOrderRsp on a successful answer is
    // harmless, since that function writes the same field again from the same input.
    Copy(out->cl_order_id, in.cl_order_id());
}

// Same contract as the order overload, but for the purchase answer. Only cl_order_id is touched,
// and counter_date, counter_order_id and night_status keep whatever the handler put there.
void FillClOrderId(const biz_adapter_boost::FundPurchaseDetailRsp& in, FundPurchaseRsp* out) {
    Copy(out->cl_order_id, in.cl_order_id());
}

// Rewrites cl_order_id as well, so a successful answer ends with the same value whether or not
// FillClOrderId ran first.
void FillFundOrderRsp(const biz_adapter_boost::FundOrderDetailRsp& in, FundOrderRsp* out) {
    out->counter_date = in.counter_date();
    Copy(out->counter_order_id, in.counter_order_id());
    Copy(out->cl_order_id, in.cl_order_id());
}

void FillFundPurchaseRsp(const biz_adapter_boost::FundPurchaseDetailRsp& in,
                         FundPurchaseRsp* out) {
    out->counter_date = in.counter_date();
    Copy(out->counter_order_id, in.counter_order_id());
    Copy(out->cl_order_id, in.cl_order_id());
    // night_status is narrowed with Low16, so only its low 16 bits survive.
    out->night_status = Low16(in.night_status());
}

// Two answer types share FundTransformRsp. A transform and a bonus-type setting each report only
// an order date and an order serial number.
void FillFundTransformRsp(const biz_adapter_boost::FundTransformResponse& in,
                          FundTransformRsp* out) {
    out->order_date = in.order_date();
    Copy(out->order_sno, in.order_sno());
}

// Writes the same two fields as the transform overload, so a FundSetBonusType answer reaches the
// application in the FundTransformRsp shape.
void FillFundTransformRsp(const biz_adapter_boost::FundSetBonusTypeResponse& in,
                          FundTransformRsp* out) {
    out->order_date = in.order_date();
    Copy(out->order_sno, in.order_sno());
}

void FillFundReDepositRsp(const biz_adapter_boost::FundReDepositRspDetail& in,
                          FundReDepositRsp* out) {
    Copy(out->sno, in.sno());
    // security_id is copied as received and not run through FormatSymbol, unlike the symbol fields
    // of the trade and position records.
    Copy(out->security_id, in.security_id());
    out->order_qty = in.order_qty();
    Copy(out->cl_order_id, in.cl_order_id());
}

void FillCreatFundAccountRsp(const biz_adapter_boost::CreatFundAccountResponse& in,
                             CreatFundAccountRsp* out) {
    Copy(out->sno, in.sno());
    // ta_code is assigned as a number, while the two accounts beside it are texts copied with
    // Copy.
    out->ta_code = in.ta_code();
    Copy(out->ta_account, in.ta_account());
    Copy(out->trans_account, in.trans_account());
}

void FillSignFundRiskGgreementRsp(const biz_adapter_boost::SignFundRiskGgreementResponse& in,
                                  SignFundRiskGgreementRsp* out) {
    out->sysdate = in.sysdate();
    Copy(out->sno, in.sno());
}

void FillSZLOFDividendMethodSetRsp(const biz_adapter_boost::SZLOFDividendMethodSetDetailRsp& in,
                                   SZLOFDividendMethodSetRsp* out) {
    out->counter_date = in.counter_date();
    Copy(out->counter_order_id, in.counter_order_id());
    Copy(out->contract_id, in.contract_id());
    Copy(out->ex_order_id, in.ex_order_id());
}

// ---------------- fund query records ----------------

void FillQueryFundBonusType(const biz_adapter_boost::QueryFundBonusTypeDetail& in,
                            QueryFundBonusTypeDetail* out) {
    // divid_method is assigned whole here. The confirmation and history records instead narrow
    // their dividmethod through Low16.
    out->ta_code = in.ta_code();
    CopyAnsi(out->ta_name, in.ta_name());
    Copy(out->trans_account, in.trans_account());
    Copy(out->ta_account, in.ta_account());
    Copy(out->ofcode, in.ofcode());
    CopyAnsi(out->ofname, in.ofname());
    out->divid_method = in.divid_method();
    CopyAnsi(out->dividmethodname, in.dividmethodname());
    out->remark1 = in.remark1();
    out->remark2 = in.remark2();
}

void FillOfOrder(const biz_adapter_boost::OfOrderDetail& in, OfOrderDetail* out) {
    out->predate = in.predate();
    CopyAnsi(out->extstr2, in.extstr2());
    out->oper_date = in.oper_date();
    out->oper_time = in.oper_time();
    out->order_date = in.order_date();
    Copy(out->sno, in.sno());
    // redeemtype is assigned whole here, whereas FillFundHisTransac keeps only the first byte of
    // its redeemtype text. The two records therefore hold the field in different shapes.
    out->redeemtype = in.redeemtype();
    out->tacode = in.tacode();
    Copy(out->taacc, in.taacc());
    Copy(out->tran_sacc, in.tran_sacc());
    Copy(out->ofcode, in.ofcode());
    CopyAnsi(out->ofname, in.ofname());
    out->share_class = in.share_class();
    out->trdid = in.trdid();
    out->cancel_flag = in.cancel_flag();
    out->order_status = in.order_status();
    CopyAnsi(out->err_info, in.err_info());
    out->divid_method = in.divid_method();
    out->orderamt = in.orderamt();
    out->fund_order_qty = in.fund_order_qty();
    out->fund_matched_qty = in.fund_matched_qty();
    // The other_* fields describe the counterpart of a transfer order and are copied as received,
    // exactly like their own-side equivalents above.
    Copy(out->other_taacc, in.other_taacc());
    Copy(out->other_transacc, in.other_transacc());
    Copy(out->other_ofcode, in.other_ofcode());
    out->back_fee = in.back_fee();
    out->old_oper_date = in.old_oper_date();
    Copy(out->old_sno, in.old_sno());
}

// Applies no Low16, FirstByte or Seconds. Every numeric field is a direct assignment, and only
// security_symbol passes through CopyAnsi.
void FillOfPosition(const biz_adapter_boost::OfPositionDetail& in, OfPositionDetail* out) {
    out->ta_code = in.ta_code();
    Copy(out->trans_account_id, in.trans_account_id());
    Copy(out->security_id, in.security_id());
    CopyAnsi(out->security_symbol, in.security_symbol());
    out->share_class = in.share_class();
    out->of_last_bal = in.of_last_bal();
    out->of_bal = in.of_bal();
    out->of_avl = in.of_avl();
    out->of_trd_frz = in.of_trd_frz();
    out->of_long_frz = in.of_long_frz();
    out->current_cost = in.current_cost();
    out->last_cost = in.last_cost();
    out->profit = in.profit();
    out->market_value = in.market_value();
    out->nav = in.nav();
    out->status = in.status();
    out->otc_flag = in.otc_flag();
    out->of_kind = in.of_kind();
    out->ztg_flag = in.ztg_flag();
    out->divid_method = in.divid_method();
    out->update_date = in.update_date();
}

void FillFundMarketData(const biz_adapter_boost::FundMarketDataDetail& in,
                        FundMarketDataDetail* out) {
    out->ta_code = in.ta_code();
    CopyAnsi(out->ta_name, in.ta_name());
    Copy(out->security_id, in.security_id());
    CopyAnsi(out->security_symbol, in.security_symbol());
    out->status = in.status();
    CopyAnsi(out->status_name, in.status_name());
    out->nav = in.nav();
    out->face_price = in.face_price();
    out->update_date = in.update_date();
    Copy(out->rpt_ta_code, in.rpt_ta_code());
    out->share_class = in.share_class();
    // risk_level and the flag fields below keep one byte of their text, so a text "12" arrives as
    // '1'. Any code longer than one byte is cut silently.
    out->risk_level = FirstByte(in.risk_level());
    CopyAnsi(out->risk_level_name, in.risk_level_name());
    out->p_buy_low = in.p_buy_low();
    out->d_buy_low = in.d_buy_low();
    out->p_min_amt = in.p_min_amt();
    out->d_min_amt = in.d_min_amt();
    out->p_add_min_amt = in.p_add_min_amt();
    out->d_add_min_amt = in.d_add_min_amt();
    out->begin_date = in.begin_date();
    out->end_date = in.end_date();
    out->fund_income = in.fund_income();
    out->yield = in.yield();
    out->price_flag = FirstByte(in.price_flag());
    out->fm_flag = FirstByte(in.fm_flag());
    out->of_kind = FirstByte(in.of_kind());
    // contract, contract_type, p_risk_level and prod_kind are assigned whole, while prod_term and
    // prod_video beside them take one byte. Changing a struct field's type means moving its line
    // between these two forms.
    out->contract = in.contract();
    out->contract_type = in.contract_type();
    out->p_risk_level = in.p_risk_level();
    out->prod_kind = in.prod_kind();
    out->prod_term = FirstByte(in.prod_term());
    out->prod_video = FirstByte(in.prod_video());
    out->prod_other = in.prod_other();
    out->p_ctrl_flag = FirstByte(in.p_ctrl_flag());
    // p_ctrl_kinds and p_profe_invest are texts cut to their arrays, unlike p_ctrl_flag just
    // above, which keeps a single byte.
    Copy(out->p_ctrl_kinds, in.p_ctrl_kinds());
    Copy(out->p_profe_invest, in.p_profe_invest());
    out->p_min_level = FirstByte(in.p_min_level());
    out->p_buy_flow = FirstByte(in.p_buy_flow());
    out->p_calm_hours = in.p_calm_hours();
    out->risk_ver = in.risk_ver();
    out->p_per_limit = in.p_per_limit();
    out->redeem_top = in.redeem_top();
    out->redeem_low = in.redeem_low();
    out->min_hold_qty = in.min_hold_qty();
    out->redeem_days = in.redeem_days();
}

// The free-text fields (name, fullname, deputy_name, addr) go through CopyAnsi. Identity numbers,
// phone numbers, fax and email are copied with Copy, so they keep their received bytes.
void FillFundAccountInfo(const biz_adapter_boost::FundAccountInfoDetail& in,
                         FundAccountInfoDetail* out) {
    out->ta_code = in.ta_code();
    Copy(out->ta_account, in.ta_account());
    Copy(out->trans_account, in.trans_account());
    CopyAnsi(out->name, in.name());
    CopyAnsi(out->fullname, in.fullname());
    out->account_flag = in.account_flag();
    out->id_type = in.id_type();
    Copy(out->id_no, in.id_no());
    out->sex_type = in.sex_type();
    CopyAnsi(out->deputy_name, in.deputy_name());
    out->deputy_id_type = in.deputy_id_type();
    Copy(out->deputy_id_no, in.deputy_id_no());
    Copy(out->sh_secu_id, in.sh_secu_id());
    Copy(out->sz_secu_id, in.sz_secu_id());
    out->birth_day = in.birth_day();
    CopyAnsi(out->addr, in.addr());
    Copy(out->post_id, in.post_id());
    Copy(out->tel_no, in.tel_no());
    Copy(out->home_tel_no, in.home_tel_no());
    Copy(out->work_tel_no, in.work_tel_no());
    Copy(out->fax, in.fax());
    Copy(out->mobil_no, in.mobil_no());
    Copy(out->call, in.call());
    Copy(out->email, in.email());
    out->open_date = in.open_date();
    // status and multi_flag are texts in this record and are copied with Copy. Elsewhere a status
    // is a number or a single byte.
    Copy(out->status, in.status());
    Copy(out->multi_flag, in.multi_flag());
}

void FillFundConfirmInfoJZ(const biz_adapter_boost::QueryFundConfirmInfoJZDetail& in,
                           QueryFundConfirmInfoJZDetail* out) {
    // poststr comes from each record itself. The retained-account lists instead take the paging
    // position from the answer and pass it in as pos_str.
    Copy(out->poststr, in.poststr());
    out->transqty = in.transqty();
    out->matchdate = in.matchdate();
    // sno is assigned as a number here. FillOfOrder, by contrast, copies its sno as text.
    out->sno = in.sno();
    out->discratio = in.discratio();
    out->tacode = in.tacode();
    Copy(out->taacc, in.taacc());
    Copy(out->transacc, in.transacc());
    Copy(out->ofcode, in.ofcode());
    CopyAnsi(out->ofname, in.ofname());
    out->orderdate = in.orderdate();
    out->ordersno = in.ordersno();
    out->trdid = in.trdid();
    CopyAnsi(out->trdidname, in.trdidname());
    // dividmethod keeps only its low 16 bits, the same treatment FillFundHisTransac gives it.
    out->dividmethod = Low16(in.dividmethod());
    out->orderamt = in.orderamt();
    out->orderqty = in.orderqty();
    out->matchqty = in.matchqty();
    out->matchamt = in.matchamt();
    out->nav = in.nav();
    Copy(out->othertaacc, in.othertaacc());
    Copy(out->othertransacc, in.othertransacc());
    Copy(out->otherofcode, in.otherofcode());
    // errcode is passed through CopyAnsi like errmsg, not through Copy.
    CopyAnsi(out->errcode, in.errcode());
    out->fee = in.fee();
    out->backfare = in.backfare();
    out->feestamptax = in.feestamptax();
    out->agentfee = in.agentfee();
    out->otherfee = in.otherfee();
    out->confirmedamt = in.confirmedamt();
    CopyAnsi(out->errmsg, in.errmsg());
    CopyAnsi(out->extstr2, in.extstr2());
}

void FillFundSettleMent(const biz_adapter_boost::QueryFundSettleMentDetail& in,
                        QueryFundSettleMentDetail* out) {
    // The paging position is copied per record, as in the confirmation record, so the last
    // record's poststr is what a caller would use to continue.
    Copy(out->poststr, in.poststr());
    out->bizdate = in.bizdate();
    out->sno = in.sno();
    CopyAnsi(out->remark, in.remark());
    out->tacode = in.tacode();
    Copy(out->taacc, in.taacc());
    Copy(out->transacc, in.transacc());
    Copy(out->ofcode, in.ofcode());
    CopyAnsi(out->ofname, in.ofname());
    out->orderdate = in.orderdate();
    out->ordersno = in.ordersno();
    out->trdid = in.trdid();
    CopyAnsi(out->trdidname, in.trdidname());
    out->fee = in.fee();
    // The struct names this fee backfee; the confirmation record names the same kind of amount
    // backfare. Each line reads its own accessor.
    out->backfee = in.backfee();
    out->feestamptax = in.feestamptax();
    out->agentfee = in.agentfee();
    out->otherfee = in.otherfee();
    out->confirmedamt = in.confirmedamt();
}

void FillFundHisTransac(const biz_adapter_boost::QueryFundHisTransacDetail& in,
                        QueryFundHisTransacDetail* out) {
    Copy(out->poststr, in.poststr());
    out->predate = in.predate();
    out->operdate = in.operdate();
    out->opertime = in.opertime();
    out->orderdate = in.orderdate();
    out->sno = in.sno();
    out->backfee = in.backfee();
    // redeemtype keeps only its first byte, or NUL when empty.
    out->redeemtype = FirstByte(in.redeemtype());
    out->oldoperdate = in.oldoperdate();
    // oldsn is a text here, copied with Copy, while operdate and oldoperdate beside it are plain
    // assignments.
    Copy(out->oldsn, in.oldsn());
    out->tacode = in.tacode();
    Copy(out->taacc, in.taacc());
    Copy(out->transacc, in.transacc());
    Copy(out->ofcode, in.ofcode());
    CopyAnsi(out->ofname, in.ofname());
    // shareclass is narrowed with Low16, unlike share_class in FillOfOrder and FillOfPosition,
    // which are assigned whole.
    out->shareclass = Low16(in.shareclass());
    out->trdid = in.trdid();
    CopyAnsi(out->trdidname, in.trdidname());
    out->cancelflag = in.cancelflag();
    out->status = in.status();
    CopyAnsi(out->entrustname, in.entrustname());
    CopyAnsi(out->errinfo, in.errinfo());
    out->dividmethod = Low16(in.dividmethod());
    out->orderamt = in.orderamt();
    out->orderqty = in.orderqty();
    out->havematchqty = in.havematchqty();
    Copy(out->othertaacc, in.othertaacc());
    Copy(out->othertransacc, in.othertransacc());
    Copy(out->otherofcode, in.otherofcode());
}

// ---------------- total-asset breakdown ----------------

void FillTotalFundAsset(const biz_adapter::TotalFundAssetDetailRecord& in,
                        TotalFundAssetDetailRecord* out) {
    // Reads a biz_adapter message, while every other converter in this file reads
    // biz_adapter_boost. Its field set therefore follows that other schema.
    CopyAnsi(out->fundname, in.fundname());
    // currency_type is the only narrowed field. All the amounts that follow are direct assignments
    // in the order the struct lists them.
    out->currency_type = Low16(in.currency_type());
    out->fundassettotal = in.fundassettotal();
    out->fundassettotalnew = in.fundassettotalnew();
    out->fundasset = in.fundasset();
    out->fundassetbal = in.fundassetbal();
    out->fundassetavl = in.fundassetavl();
    out->fundassetggt = in.fundassetggt();
    out->fundassetstktotal = in.fundassetstktotal();
    out->fundassetstk = in.fundassetstk();
    out->fundassetbondtotal = in.fundassetbondtotal();
    out->fundassetbond = in.fundassetbond();
    out->fundassetrzgh = in.fundassetrzgh();
    out->fundassetrqgh = in.fundassetrqgh();
    out->fundassetstkzy = in.fundassetstkzy();
    out->fundassetrzcs = in.fundassetrzcs();
    out->fundassetrqcs = in.fundassetrqcs();
    out->fundassetstkxyzy = in.fundassetstkxyzy();
    out->fundassetadjust = in.fundassetadjust();
    out->fundassetoftotal = in.fundassetoftotal();
    out->fundassetof = in.fundassetof();
    out->fundassetbjhgsh = in.fundassetbjhgsh();
    out->fundassetbjhgsz = in.fundassetbjhgsz();
    out->fundassetofuncome = in.fundassetofuncome();
    out->fundassetxjgj = in.fundassetxjgj();
    out->fundassetzfzz = in.fundassetzfzz();
    out->fundassetjdlsec = in.fundassetjdlsec();
    out->fundassetfjjj = in.fundassetfjjj();
    out->fundassetcurdayrqgh = in.fundassetcurdayrqgh();
    out->fundassetcurdayrzgh = in.fundassetcurdayrzgh();
    out->fundassetotcend = in.fundassetotcend();
    out->debtstotal = in.debtstotal();
    out->zy_mtkvalue = in.zy_mtkvalue();
    out->zy_debts = in.zy_debts();
    out->en_mktvalue = in.en_mktvalue();
    out->en_debts = in.en_debts();
    out->zywymktvalue = in.zywymktvalue();
    out->fundassetmatchrqgh = in.fundassetmatchrqgh();
    out->sumprofitamt = in.sumprofitamt();
    out->fundassetstkwxxj = in.fundassetstkwxxj();
    out->fundassetadjust_xsf = in.fundassetadjust_xsf();
    out->fundassetadjust_qt = in.fundassetadjust_qt();
    out->fundassetadjust_hgt = in.fundassetadjust_hgt();
    // The four fundassetadjust_* parts are copied separately from fundassetadjust. Nothing here
    // checks or recomputes any total from its parts.
    out->fundassetadjust_b2h = in.fundassetadjust_b2h();
}

// ---------------- retained-account records ----------------

void FillRetainedFund(const biz_adapter_boost::RetainedFundDetail& in, RetainedFundDetail* out) {
    // currency_type is narrowed with Low16, and status below keeps a single byte.
    out->currency_type = Low16(in.currency_type());
    out->fund_asset_total = in.fund_asset_total();
    out->fund_asset = in.fund_asset();
    out->fund_asset_stk = in.fund_asset_stk();
    out->fund_asset_of = in.fund_asset_of();
    out->fund_asset_bond = in.fund_asset_bond();
    out->fund_asset_rzgh = in.fund_asset_rzgh();
    out->fund_asset_rqgh = in.fund_asset_rqgh();
    out->fund_asset_stkzy = in.fund_asset_stkzy();
    out->fund_asset_bjhg = in.fund_asset_bjhg();
    out->fund_asset_szbjhg = in.fund_asset_szbjhg();
    out->fund_asset_rzcs = in.fund_asset_rzcs();
    out->fund_asset_rqcs = in.fund_asset_rqcs();
    out->fund_asset_stkxyzy = in.fund_asset_stkxyzy();
    out->fund_asset_otcend = in.fund_asset_otcend();
    out->custtype = in.custtype();
    // status keeps one byte here, whereas FillRetainedFundType copies its status as a whole text.
    out->status = FirstByte(in.status());
}

void FillRetainedFundType(const biz_adapter_boost::RetainedFundTypeDetail& in,
                          RetainedFundTypeDetail* out) {
    // Much of this list matches FillTotalFundAsset under underscored names, but the two functions
    // share no code and their members differ (there is no b2h adjustment here). A field added to
    // one is not picked up by the other.
    out->currency_type = Low16(in.currency_type());
    Copy(out->status, in.status());
    out->fund_asset_adjust_qt = in.fund_asset_adjust_qt();
    out->fund_asset_adjust_hgt = in.fund_asset_adjust_hgt();
    out->custtype = in.custtype();
    out->fund_asset_bal = in.fund_asset_bal();
    out->fund_asset_avl = in.fund_asset_avl();
    out->fund_asset_total = in.fund_asset_total();
    out->fund_asset_totalnew = in.fund_asset_totalnew();
    out->fund_asset = in.fund_asset();
    out->fund_asset_ggt = in.fund_asset_ggt();
    out->fund_asset_stktotal = in.fund_asset_stktotal();
    out->fund_asset_stk = in.fund_asset_stk();
    out->fund_asset_bondtotal = in.fund_asset_bondtotal();
    out->fund_asset_bond = in.fund_asset_bond();
    out->fund_asset_rzgh = in.fund_asset_rzgh();
    out->fund_asset_rqgh = in.fund_asset_rqgh();
    out->fund_asset_stkzy = in.fund_asset_stkzy();
    out->fund_asset_rzcs = in.fund_asset_rzcs();
    out->fund_asset_rqcs = in.fund_asset_rqcs();
    out->fund_asset_stkxyzy = in.fund_asset_stkxyzy();
    out->fund_asset_adjust = in.fund_asset_adjust();
    out->fund_asset_oftotal = in.fund_asset_oftotal();
    out->fund_asset_of = in.fund_asset_of();
    out->fund_asset_bjhgsh = in.fund_asset_bjhgsh();
    out->fund_asset_bjhgsz = in.fund_asset_bjhgsz();
    out->fund_asset_ofuncome = in.fund_asset_ofuncome();
    out->fund_asset_xjgj = in.fund_asset_xjgj();
    out->fund_asset_zfzz = in.fund_asset_zfzz();
    out->fund_asset_jdlsec = in.fund_asset_jdlsec();
    out->fund_asset_fjjj = in.fund_asset_fjjj();
    out->fund_asset_curdayrqgh = in.fund_asset_curdayrqgh();
    out->fund_asset_curdayrzgh = in.fund_asset_curdayrzgh();
    out->fund_asset_otcend = in.fund_asset_otcend();
    out->debts_total = in.debts_total();
    out->zy_mtkvalue = in.zy_mtkvalue();
    out->zy_debts = in.zy_debts();
    out->en_mktvalue = in.en_mktvalue();
    out->en_debts = in.en_debts();
    out->zywy_mkt_value = in.zywy_mkt_value();
    out->fund_asset_matchrqgh = in.fund_asset_matchrqgh();
    out->sumprofitamt = in.sumprofitamt();
    out->fund_asset_stkwxxj = in.fund_asset_stkwxxj();
    out->fund_asset_adjust_xsf = in.fund_asset_adjust_xsf();
}

void FillFundByRetained(const biz_adapter_boost::FundDetailByRetained& in,
                        FundDetailByRetained* out) {
    // Only bank_code and bank_name are texts; every amount is a direct assignment of the received
    // value.
    out->balance = in.balance();
    out->fund_avl = in.fund_avl();
    out->fund_buy = in.fund_buy();
    out->fund_sale = in.fund_sale();
    out->market_value = in.market_value();
    out->fund = in.fund();
    out->stk_value = in.stk_value();
    out->maxdraw = in.maxdraw();
    Copy(out->bank_code, in.bank_code());
    CopyAnsi(out->bank_name, in.bank_name());
    out->fund_bjhg_avl = in.fund_bjhg_avl();
}

void FillPositionByRetained(const biz_adapter_boost::PositionDetailByRetained& in,
                            PositionDetailByRetained* out) {
    // The market and stkcode (no underscore in this record) are merged into one symbol text.
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    Copy(out->secuid, in.secuid());
    Copy(out->linkstk, in.linkstk());
    CopyAnsi(out->stkname, in.stkname());
    CopyAnsi(out->stkfullname, in.stkfullname());
    // currency_type is assigned without Low16 here and in FillOrderByRetained, unlike the
    // cancel-order and trade records, which narrow it.
    out->currency_type = in.currency_type();
    out->stkbal = in.stkbal();
    out->stkavl = in.stkavl();
    out->buycost = in.buycost();
    out->costprice = in.costprice();
    out->mktval = in.mktval();
    out->income = in.income();
    out->proincome = in.proincome();
    out->stkqty = in.stkqty();
    out->lastprice = in.lastprice();
    out->extlastprice = in.extlastprice();
    out->stktype = in.stktype();
    out->stkdiff = in.stkdiff();
    out->stkcantrans = in.stkcantrans();
    out->stklastbal = in.stklastbal();
    out->stkfrz = in.stkfrz();
    out->stkunfrz = in.stkunfrz();
    out->closeprice = in.closeprice();
    out->custtype = in.custtype();
    Copy(out->seat, in.seat());
    out->stkuncomebuy = in.stkuncomebuy();
    out->stkuncomesale = in.stkuncomesale();
    out->stkbuy = in.stkbuy();
    out->stksale = in.stksale();
    out->bondintr = in.bondintr();
}

void FillOrderByRetained(const biz_adapter_boost::OrderStatusDetailByRetained& in,
                         OrderStatusDetailByRetained* out) {
    // This record also takes its symbol from market and stkcode, so no separate market field is
    // written.
    FormatSymbol(out->symbol, in.market(), in.stkcode());
    out->retainedbstype = in.retainedbstype();
    out->orderdate = in.orderdate();
    Copy(out->ordersno, in.ordersno());
    out->currency_type = in.currency_type();
    Copy(out->secuid, in.secuid());
    out->side = in.side();
    out->order_type = in.order_type();
    Copy(out->orderid, in.orderid());
    // reporttime and opertime are assigned as received, not passed through Seconds. Only the
    // cancel-order and trade records convert their times from milliseconds.
    out->reporttime = in.reporttime();
    out->opertime = in.opertime();
    CopyAnsi(out->stkname, in.stkname());
    CopyAnsi(out->stkfullname, in.stkfullname());
    out->orderprice = in.orderprice();
    out->orderqty = in.orderqty();
    out->orderfrzamt = in.orderfrzamt();
    out->matchqty = in.matchqty();
    out->matchamt = in.matchamt();
    out->cancelqty = in.cancelqty();
    out->status = in.status();
    Copy(out->seat, in.seat());
    out->cancelflag = in.cancelflag();
    CopyAnsi(out->remark, in.remark());
    Copy(out->bankfrzsno, in.bankfrzsno());
    Copy(out->oppseat, in.oppseat());
    out->matchprice = in.matchprice();
    out->fundavl = in.fundavl();
    out->operdate = in.operdate();
    out->credit_type = in.credit_type();
    out->extqty1 = in.extqty1();
}

void FillRetainedCancelOrder(const biz_adapter_boost::RetainedCancelOrderDetail& in,
                             const std::string& pos_str, RetainedCancelOrderDetail* out) {
    // The same pos_str goes into every record of one answer, so the caller can read the paging
    // position from any of them.
    Copy(out->pos_str, pos_str);
    Copy(out->counter_order_id, in.counter_order_id());
    Copy(out->order_group, in.order_group());
    Copy(out->contract_id, in.contract_id());
    out->order_date = in.order_date();
    // order_time arrives in milliseconds. For example, 35000999 becomes 35000.
    out->order_time = Seconds(in.order_time());
    Copy(out->secuid, in.secuid());
    FormatSymbol(out->symbol, in.market(), in.stk_code());
    CopyAnsi(out->stk_name, in.stk_name());
    out->order_side = Low16(in.order_side());
    out->order_price = in.order_price();
    out->order_qty = in.order_qty();
    out->match_qty = in.match_qty();
    out->match_amt = in.match_amt();
    // order_status and order_side are narrowed to their low 16 bits, while the quantities and
    // amounts are assigned whole.
    out->order_status = Low16(in.order_status());
    CopyAnsi(out->creditdigest_name, in.creditdigest_name());
    out->refer_rate = in.refer_rate();
}

void FillRetainedTrade(const biz_adapter_boost::RetainedTradeDetail& in,
                       const std::string& pos_str, RetainedTradeDetail* out) {
    // Writes only the shared trade fields; this record has nothing of its own to add.
    FillTradeFields(in, pos_str, out);
}

void FillRetainedTradeTotal(const biz_adapter_boost::RetainedTradeListTotalDetail& in,
                            const std::string& pos_str, RetainedTradeListTotalDetail* out) {
    FillTradeFields(in, pos_str, out);
    // remark is the one field this function writes beyond FillTradeFields. It passes through
    // CopyAnsi because it carries free text.
    CopyAnsi(out->remark, in.remark());
}

}  // namespace fund_retained
}  // namespace ZOR
