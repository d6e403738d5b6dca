// Answer converters of the block-trade, Hong Kong, ETF and IPO, tender-offer
// and NEEQ operations.
#include "3rd_tdapi/ext/block_hk_etf_neeq_records.h"

#include <cstdint>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/record_converters.h"

namespace ZOR {

namespace {

// A back-end time divided by 1000 toward zero, all 64 bits kept.
int64_t Thousandths(int64_t value) { return value / 1000; }

// The first byte of a text, or `none` when the text is empty.
char FirstByte(const std::string& text, char none) { return text.empty() ? none : text[0]; }

// The five ids of an order answer's detail (every order detail message of
// the schemas has these fields).
template <typename Detail, typename Out>
void CopyOrderIds(const Detail& d, Out* out) {
    // Out is any answer struct with these five members. ConvertETFOfflineSubscribeRsp,
    // ConvertTenderOfferOrderRsp and the six instances of ConvertNEEQOrderRsp go through here.
    // ConvertBlockOrderRsp instead copies four of the ids by hand from its own detail type.
    // CopyText is handed only c_str(), with no length, so an id reaches it only up to its first
    // NUL byte.
    out->counter_date = d.counter_date();
    CopyText(out->counter_order_id, d.counter_order_id().c_str());
    CopyText(out->cl_order_id, d.cl_order_id().c_str());
    CopyText(out->contract_id, d.contract_id().c_str());
    CopyText(out->ex_order_id, d.ex_order_id().c_str());
}

}  // namespace

// ------------------------------------------------------------ block trades

void ConvertBlockPreOrderRsp(const biz_adapter_block::BlockPreOrderResponse& in,
                             BlockPreOrderRsp* out) {
    // The apply_date and apply_sno kept here are the pair BuildCancelBlockPreOrder sends to cancel
    // the pre-order, and that builder refuses an apply_date of 0 or less.
    CopyText(out->apply_sno, in.apply_sno().c_str());
    out->apply_date = in.apply_date();
}

void ConvertCancelBlockPreOrderRsp(const biz_adapter_block::CancelBlockPreOrderResponse& in,
                                   CancelBlockPreOrderRsp* out) {
    // The cancel answer carries the same pair as the pre-order answer, copied in the other order;
    // the order does not matter, since each copy writes its own member.
    out->apply_date = in.apply_date();
    CopyText(out->apply_sno, in.apply_sno().c_str());
}

void ConvertBlockOrderRsp(const biz_adapter_block::BlockOrderResponse& in, BlockOrderRsp* out) {
    // d is a reference into in, so it lives as long as the answer message. ex_order_id, which
    // CopyOrderIds would also take, is not read from this detail type.
    const biz_adapter::OrderDetailRsp& d = in.detail();
    CopyText(out->counter_order_id, d.counter_order_id().c_str());
    out->counter_date = d.counter_date();
    CopyText(out->contract_id, d.contract_id().c_str());
    CopyText(out->cl_order_id, d.cl_order_id().c_str());
}

void ConvertCancelBlockOrderRsp(const biz_adapter_block::CancelBlockOrderResponse& in,
                                CancelBlockOrderRsp* out) {
    // BuildCancelBlockOrder fills counter_id, cl_order_id and cl_cancel_id of the request's
    // CancelDetailReq. This answer's CancelDetailRsp adds cancel_counter_id and ex_order_id, and
    // all five land as texts.
    const biz_adapter::CancelDetailRsp& d = in.detail();
    CopyText(out->counter_id, d.counter_id().c_str());
    CopyText(out->cl_order_id, d.cl_order_id().c_str());
    CopyText(out->cl_cancel_id, d.cl_cancel_id().c_str());
    CopyText(out->cancel_counter_id, d.cancel_counter_id().c_str());
    CopyText(out->ex_order_id, d.ex_order_id().c_str());
}

void ConvertBlockPreOrderDetail(const biz_adapter_block::BlockPreOrderDetail& in,
                                BlockPreOrderDetail* out) {
    // Fields go one by one from the record to the struct. The caller zeroed the struct before
    // filling the head, so any member not written here stays 0.
    out->apply_date = in.apply_date();
    CopyText(out->apply_sno, in.apply_sno().c_str());
    out->oper_date = in.oper_date();
    out->oper_time = in.oper_time();
    FormatSymbol(out->symbol, in.market(), in.code());
    CopyAnsi(out->name, in.name());
    // Low16 keeps only the low 16 bits, so a side of 45 stays 45, and 65581 (65536 + 45) would
    // also land as 45.
    out->side = Low16(in.side());
    out->price = in.price();
    out->qty = in.qty();
    CopyText(out->order_id, in.order_id().c_str());
    out->order_date = in.order_date();
    CopyText(out->promise_sno, in.promise_sno().c_str());
    CopyText(out->target_pbu_id, in.target_pbu_id().c_str());
    CopyText(out->secuid, in.secuid().c_str());
    // restrict_flag goes out as a one-character text ('0' or '1', as CheckBlockOrder requires) and
    // comes back here as its first byte. An empty text gives '\0', not a space as in the
    // tender-offer record.
    out->restrict_flag = FirstByte(in.restrict_flag(), '\0');
    out->apply_status = Low16(in.apply_status());
    out->deal_status = Low16(in.deal_status());
    CopyText(out->contract_id, in.contract_id().c_str());
    CopyAnsi(out->contactor, in.contactor());
    CopyAnsi(out->contactor_info, in.contactor_info());
    CopyText(out->check_operator, in.check_operator().c_str());
    CopyAnsi(out->order_err_msg, in.order_err_msg());
}

void ConvertDeptRightsDetail(const biz_adapter_block::DeptRightsDetail& in, DeptRightsDetail* out) {
    CopyText(out->branch_id, in.branch_id().c_str());
    out->open_date = in.open_date();
    out->privileged = in.privileged();
}

void ConvertBlockMarketDataDetail(const biz_adapter_block::BlockMarketData& in,
                                  BlockMarketDataDetail* out) {
    FormatSymbol(out->symbol, in.market(), in.code());
    out->block_busi_type = Low16(in.block_busi_type());
    out->order_qty = in.order_qty();
    out->order_price = in.order_price();
    // Thousandths divides toward zero: 93015500 becomes 93015, and -1500 becomes -1, not -2.
    out->order_time = Thousandths(in.order_time());
    CopyText(out->promise_sno, in.promise_sno().c_str());
    CopyText(out->serial_no, in.serial_no().c_str());
    CopyAnsi(out->link_man, in.link_man());
}

// ------------------------------------------------------- Hong Kong actions

void ConvertHKCompanyBusinessApplyRsp(const biz_adapter_hkex::HKCompanyBusinessApplyResponse& in,
                                      HKCompanyBusinessApplyRsp* out) {
    CopyText(out->apply_sno, in.apply_sno().c_str());
    out->apply_date = in.apply_date();
}

void ConvertHKStockVoteRsp(const biz_adapter_hkex::HKStockVoteResponse& in, HKStockVoteRsp* out) {
    CopyText(out->apply_sno, in.apply_sno().c_str());
    out->apply_date = in.apply_date();
}

void ConvertHKCorporateActionAndVoteRecord(const biz_adapter_hkex::HKCorporateActionAndVoteRecord& in,
                                           HKCorporateActionAndVoteRecord* out) {
    CopyText(out->apply_sno, in.apply_sno().c_str());
    out->oper_date = in.oper_date();
    // The code comes from stk_code here, not from code; FormatSymbol joins it with the market's
    // name the same way as in the other records.
    FormatSymbol(out->symbol, in.market(), in.stk_code());
    CopyText(out->gxdm, in.gxdm().c_str());
    out->business_type = Low16(in.business_type());
    out->report_type = Low16(in.report_type());
    out->security_type = Low16(in.security_type());
    out->order_qty = in.order_qty();
    out->order_price = in.order_price();
    out->order_amt = in.order_amt();
    CopyText(out->clear_no, in.clear_no().c_str());
    out->order_status = Low16(in.order_status());
    CopyText(out->isin, in.isin().c_str());
    CopyText(out->note_proposal, in.note_proposal().c_str());
    CopyText(out->voting_proposal, in.voting_proposal().c_str());
    // The vote counts are copied as the record holds them. BuildHKStockVote sends the caller's
    // counts divided by 100 (12345 goes out as 123), and nothing here multiplies them back.
    out->affirmative_votes = in.affirmative_votes();
    out->negative_votes = in.negative_votes();
    out->abstention_votes = in.abstention_votes();
    CopyText(out->accept_sno, in.accept_sno().c_str());
    // accept_time is divided by 1000 like order_time in the block market data; the other times and
    // dates of this record are copied unchanged.
    out->accept_time = Thousandths(in.accept_time());
    CopyText(out->result_code, in.result_code().c_str());
    CopyAnsi(out->result_desc, in.result_desc());
    CopyText(out->cancel_orgin_sno, in.cancel_orgin_sno().c_str());
}

// ------------------------------------------------------------- ETF and IPO

void ConvertETFOfflineSubscribeRsp(const biz_adapter_boost::ETFOfflineSubscribeResponse& in,
                                   ETFOfflineSubscribeRsp* out) {
    // Only the five ids of the answer's detail are read from this answer.
    CopyOrderIds(in.detail(), out);
}

void ConvertETFStkSubscribeAbleQtyDetail(const biz_adapter::ETFStkSubscribeAbleQtyDetail& in,
                                         ETFStkSubscribeAbleQtyDetail* out) {
    // Each symbol takes its own market number: the ETF's from market and the component's from
    // stk_market, so the two can name different markets.
    FormatSymbol(out->etf_code, in.market(), in.etf_code());
    FormatSymbol(out->stk_code, in.stk_market(), in.stk_code());
    out->max_order_qty = in.max_order_qty();
}

void ConvertQueryETFSubscribeInfoDetail(const biz_adapter::QueryETFSubscribeInfoDetail& in,
                                        QueryETFSubscribeInfoDetail* out) {
    // Unlike the other records, no symbol is built here. market stays the back-end number and
    // stkcode stays a bare code, and side, status and the other small numbers are copied without
    // Low16.
    CopyText(out->sno, in.sno().c_str());
    out->sysdate = in.sysdate();
    out->operdate = in.operdate();
    out->opertime = in.opertime();
    CopyText(out->ofcode, in.ofcode().c_str());
    CopyAnsi(out->ofname, in.ofname());
    out->moneytype = in.moneytype();
    out->market = in.market();
    CopyText(out->stkcode, in.stkcode().c_str());
    CopyAnsi(out->stkname, in.stkname());
    out->side = in.side();
    out->orderqty = in.orderqty();
    out->orderprice = in.orderprice();
    out->orderfrzamt = in.orderfrzamt();
    out->cancelflag = in.cancelflag();
    out->status = in.status();
    CopyText(out->frzcode, in.frzcode().c_str());
    CopyAnsi(out->frzname, in.frzname());
    out->orderdate = in.orderdate();
    CopyText(out->ordersno, in.ordersno().c_str());
    CopyText(out->seat, in.seat().c_str());
    out->commissionrate = in.commissionrate();
    out->matchdate = in.matchdate();
    CopyText(out->matchsno, in.matchsno().c_str());
    out->marketstk = in.marketstk();
}

void ConvertIPOLotteryAbandonRsp(const biz_adapter::IPOLotteryAbandonResponse& in,
                                 IPOLotteryAbandonRsp* out) {
    CopyText(out->sno, in.sno().c_str());
}

// ------------------------------------------------- tender offers and NEEQ

void ConvertTenderOfferOrderRsp(const biz_adapter_boost::TenderOfferOrderResponse& in,
                                TenderOfferOrderRsp* out) {
    // Same layout as the ETF offline answer, through CopyOrderIds.
    CopyOrderIds(in.detail(), out);
}

// The template is defined here rather than in the header, so only the six types instantiated below
// exist. A seventh NEEQ answer needs its own instantiation line there, or it fails to link.
template <typename Response, typename Out>
void ConvertNEEQOrderRsp(const Response& in, Out* out) {
    CopyOrderIds(in.detail(), out);
}

template void ConvertNEEQOrderRsp(const biz_adapter_boost::NEEQOrderResponse&, NEEQOrderRsp*);
template void ConvertNEEQOrderRsp(const biz_adapter_boost::NEEQDelistOrderResponse&,
                                  NEEQDelistOrderRsp*);
template void ConvertNEEQOrderRsp(const biz_adapter_boost::NEEQTransactionOrderResponse&,
                                  NEEQTransactionOrderRsp*);
template void ConvertNEEQOrderRsp(const biz_adapter_boost::NEEQDelistTransactionOrderResponse&,
                                  NEEQDelistTransactionOrderRsp*);
template void ConvertNEEQOrderRsp(const biz_adapter_boost::NEEQBlockTradeOrderResponse&,
                                  NEEQBlockTradeOrderRsp*);
template void ConvertNEEQOrderRsp(const biz_adapter_boost::NEEQTenderOfferOrderResponse&,
                                  NEEQTenderOfferOrderRsp*);

void ConvertQueryPreOffereeUsableOrderQtyRsp(
    const biz_adapter_boost::QueryPreOffereeUsableOrderQtyResponse& in,
    QueryPreOffereeUsableOrderQtyRsp* out) {
    out->max_order_qty = in.max_order_qty();
}

void ConvertTenderOfferInfoRecord(const biz_adapter_boost::TenderOfferInfoRecord& in,
                                  TenderOfferInfoRecord* out) {
    // Names go through CopyAnsi while ids and codes are copied as received; transfer_unit, the
    // quantities and the dates keep their values.
    FormatSymbol(out->symbol, in.market(), in.stk_code());
    CopyAnsi(out->stk_name, in.stk_name());
    CopyText(out->underlying_code, in.underlying_code().c_str());
    out->transfer_unit = in.transfer_unit();
    out->sg_qty = in.sg_qty();
    out->begin_date = in.begin_date();
    out->end_date = in.end_date();
    out->max_qty = in.max_qty();
    out->sg_price = static_cast<int64_t>(in.sg_price());  // sign-extended
    out->buy_unit = in.buy_unit();
    out->sale_unit = in.sale_unit();
    out->min_qty = in.min_qty();
    // An empty text gives a space, and a longer one keeps only its first byte: "" becomes ' ' and
    // "AB" becomes 'A'.
    out->transfer_type = FirstByte(in.transfer_type(), ' ');
    out->delist_flag = FirstByte(in.delist_flag(), ' ');
    out->offer_period = FirstByte(in.offer_period(), ' ');
}

void ConvertTFSInvestorLimitedStockRecord(const biz_adapter_boost::TFSInvestorLimitedStockRecord& in,
                                          TFSInvestorLimitedStockRecord* out) {
    FormatSymbol(out->symbol, in.market(), in.stk_code());
    CopyAnsi(out->stk_name, in.stk_name());
    CopyText(out->secuid, in.secuid().c_str());
}

void ConvertNEEQSharesDetailRecord(const biz_adapter_boost::NEEQSharesDetailRecord& in,
                                   const std::string& answer_pos, NEEQSharesDetailRecord* out) {
    // Every record of one answer gets the same pos_str, the answer's, which WithAnswerPos passes
    // in for each record.
    CopyText(out->pos_str, answer_pos.c_str());
    CopyText(out->cust_id, in.cust_id().c_str());
    FormatSymbol(out->symbol, in.market(), in.stk_code());
    CopyAnsi(out->stk_name, in.stk_name());
    // currency_type and share_nature keep only their low 16 bits; the balances and quantities are
    // copied whole.
    out->currency_type = Low16(in.currency_type());
    CopyText(out->secuid, in.secuid().c_str());
    CopyText(out->pbu_id, in.pbu_id().c_str());
    out->stk_bal = in.stk_bal();
    out->stk_avl = in.stk_avl();
    out->share_nature = Low16(in.share_nature());
    CopyAnsi(out->share_nature_desc, in.share_nature_desc());
    out->stk_buy = in.stk_buy();
    out->stk_sell = in.stk_sell();
    out->stk_uncome_buy = in.stk_uncome_buy();
    out->stk_uncome_sell = in.stk_uncome_sell();
    CopyText(out->seat, in.seat().c_str());
    out->fix_price = in.fix_price();
}

void ConvertNEEQSubscriptionResultsOfIPORecord(
    const biz_adapter_boost::NEEQSubscriptionResultsOfIPORecord& in, const std::string& answer_pos,
    NEEQSubscriptionResultsOfIPORecord* out) {
    // The position is the answer's, as in the shares-detail record. order_date is narrowed back
    // from the int64 that BuildQueryNEEQSubscriptionResultsOfIPO widens it to. A value up to
    // 2147483647 keeps its value, and 4294967297 lands as 1.
    CopyText(out->pos_str, answer_pos.c_str());
    // A date in an int32 member: the low 32 bits of the record's int64.
    out->order_date = static_cast<int32_t>(static_cast<uint32_t>(in.order_date()));
    CopyText(out->counter_order_id, in.counter_order_id().c_str());
    FormatSymbol(out->symbol, in.market(), in.stk_code());
    CopyText(out->underlying_code, in.underlying_code().c_str());
    CopyText(out->secuid, in.secuid().c_str());
    CopyText(out->cust_id, in.cust_id().c_str());
    out->reg_date = in.reg_date();
    out->reg_qty = in.reg_qty();
    out->reg_price = in.reg_price();
    // reg_result is cut to 16 bits; reg_qty, reg_qty2 and the dates are copied whole.
    out->reg_result = Low16(in.reg_result());
    out->reg_qty2 = in.reg_qty2();
    out->insert_date = in.insert_date();
}

void ConvertTenderOfferUserDetail(const biz_adapter_boost::TenderOfferUserDetail& in,
                                  TenderOfferUserDetail* out) {
    // The instrument comes from market and code, and the tenderer's name goes through CopyAnsi;
    // the price and dates are copied unchanged.
    FormatSymbol(out->symbol, in.market(), in.code());
    CopyText(out->tenderer_id, in.tenderer_id().c_str());
    CopyAnsi(out->tenderer_name, in.tenderer_name());
    out->offering_price = in.offering_price();
    out->start_date = in.start_date();
    out->end_date = in.end_date();
}

}  // namespace ZOR
