// The option interface as the application compiles against it: the slot of
// every operation and callback, the layout of every struct, the statics, and
// the object's registration, system type and independence over a fake link.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/transport/process_state.h"
#include "OptionTraderApi.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_option.pb.h"
#include "biz_common.pb.h"
#include "option_fixture.h"

namespace ZOR {
namespace option_test {
namespace {

// ---------------------------------------------------------------- slots

// The slot of a virtual member function from its pointer-to-member value
// (x86-64 C++ ABI: the pointer field holds 1 + the vtable offset in bytes).
template <typename F>
long SlotOf(F f) {
    // Here a pointer to a member function is two words: the function-or-slot field and the this
    // adjustment. Any other size would make the word copy meaningless, so compilation stops
    // instead.
    static_assert(sizeof(F) == 2 * sizeof(uintptr_t), "pointer to member function");
    uintptr_t words[2];
    // The two words are copied out with memcpy, because a member pointer cannot be converted to
    // integers directly.
    memcpy(words, &f, sizeof(words));
    // A virtual entry has the low bit set, and the slot is the byte offset divided by the pointer
    // size. On a 64-bit build a stored 25 gives (25 - 1) / 8 = slot 3.
    if ((words[0] & 1) == 0) return -1;  // not virtual
    return static_cast<long>((words[0] - 1) / sizeof(void*));
}

// A derived class's first new virtual function follows the base's table:
// its slot is the base's slot count (the destructor taking two entries).
struct ApiProbe : OptionTraderApi {
    // For the operations this is 63 + 2 = 65, which the first test checks at its end.
    virtual void Next() {}
};
struct SpiProbe : OptionTraderSpi {
    // For the callbacks this is 57 + 2 = 59.
    virtual void Next() {}
};

// Each operation must sit in the slot that matches its row index. Reordering, adding or removing a
// virtual in OptionTraderApi therefore fails here before it can shift the calls an already
// compiled application makes through the table.
TEST(OptionInterface, OperationsSitInTheirSlotsWithTheDestructorLast) {
    using A = OptionTraderApi;
    // name labels a failure, and slot is the measured value that is compared with the row's index.
    struct Row {
        const char* name;
        long slot;
    };
    // An overloaded operation needs a static_cast to a single signature to form its pointer. In
    // each overloaded pair, the symbol or by-symbol form is expected one slot before the
    // request-struct form.
    const Row rows[] = {
        {"Release", SlotOf(&A::Release)},
        {"GetLastErrorInfo", SlotOf(&A::GetLastErrorInfo)},
        {"RegisterSpi", SlotOf(&A::RegisterSpi)},
        {"Login", SlotOf(&A::Login)},
        {"GetTradeSystemType", SlotOf(&A::GetTradeSystemType)},
        {"GetSecuids", SlotOf(&A::GetSecuids)},
        {"GetLocalAddr", SlotOf(&A::GetLocalAddr)},
        {"Order", SlotOf(&A::Order)},
        {"BatchOrder", SlotOf(&A::BatchOrder)},
        {"Cancel", SlotOf(&A::Cancel)},
        {"BatchCancel", SlotOf(&A::BatchCancel)},
        {"Exercise", SlotOf(&A::Exercise)},
        {"CancelExercise", SlotOf(&A::CancelExercise)},
        {"QueryOrder", SlotOf(&A::QueryOrder)},
        {"QueryOrderList(by symbol)",
         SlotOf(static_cast<int (A::*)(QueryOrderListBySymbolReq*, int)>(&A::QueryOrderList))},
        {"QueryOrderList",
         SlotOf(static_cast<int (A::*)(QueryOrderListReq*, int)>(&A::QueryOrderList))},
        {"QueryTradeList(by symbol)",
         SlotOf(static_cast<int (A::*)(QueryTradeListBySymbolReq*, int)>(&A::QueryTradeList))},
        {"QueryTradeList",
         SlotOf(static_cast<int (A::*)(QueryTradeListReq*, int)>(&A::QueryTradeList))},
        {"QueryPosition", SlotOf(&A::QueryPosition)},
        {"QueryPositionList", SlotOf(&A::QueryPositionList)},
        {"QueryFund", SlotOf(&A::QueryFund)},
        {"QueryJZJYFund", SlotOf(&A::QueryJZJYFund)},
        {"TransferFundInAndOut", SlotOf(&A::TransferFundInAndOut)},
        {"QueryExercise", SlotOf(&A::QueryExercise)},
        {"QueryExerciseList", SlotOf(&A::QueryExerciseList)},
        {"QueryContractInfo", SlotOf(&A::QueryContractInfo)},
        {"QueryStockPosition", SlotOf(&A::QueryStockPosition)},
        {"TransferStockPosition", SlotOf(&A::TransferStockPosition)},
        {"QueryTransferStockPositionHistory", SlotOf(&A::QueryTransferStockPositionHistory)},
        {"LockStock", SlotOf(&A::LockStock)},
        {"QueryLockStockList(symbol)",
         SlotOf(static_cast<int (A::*)(const char*, int)>(&A::QueryLockStockList))},
        {"QueryLockStockList",
         SlotOf(static_cast<int (A::*)(QueryLockStockListReq*, int)>(&A::QueryLockStockList))},
        {"QueryLockPositionList", SlotOf(&A::QueryLockPositionList)},
        {"CombOrder", SlotOf(&A::CombOrder)},
        {"CombExercise", SlotOf(&A::CombExercise)},
        {"CancelCombExercise", SlotOf(&A::CancelCombExercise)},
        {"QueryCombOrder", SlotOf(&A::QueryCombOrder)},
        {"QueryCombOrderList(symbol)",
         SlotOf(static_cast<int (A::*)(const char*, int)>(&A::QueryCombOrderList))},
        {"QueryCombOrderList",
         SlotOf(static_cast<int (A::*)(QueryCombOrderListReq*, int)>(&A::QueryCombOrderList))},
        {"QueryCombExercise", SlotOf(&A::QueryCombExercise)},
        {"QueryCombExerciseList", SlotOf(&A::QueryCombExerciseList)},
        {"QueryCombPositionList", SlotOf(&A::QueryCombPositionList)},
        {"QueryCombContractInfo", SlotOf(&A::QueryCombContractInfo)},
        {"QueryTransferFundHistory", SlotOf(&A::QueryTransferFundHistory)},
        {"QueryCombPositionSubDetailList", SlotOf(&A::QueryCombPositionSubDetailList)},
        {"MicroService", SlotOf(&A::MicroService)},
        {"QueryPositionLimits", SlotOf(&A::QueryPositionLimits)},
        {"QueryAmountLimits", SlotOf(&A::QueryAmountLimits)},
        {"QuerySplitCombMarginDifference", SlotOf(&A::QuerySplitCombMarginDifference)},
        {"QueryExerciseAppointment", SlotOf(&A::QueryExerciseAppointment)},
        {"QueryOptionMarginRisk", SlotOf(&A::QueryOptionMarginRisk)},
        {"QueryOptionMaxOrderVolume", SlotOf(&A::QueryOptionMaxOrderVolume)},
        {"QueryOptionInquiryStockPositions", SlotOf(&A::QueryOptionInquiryStockPositions)},
        {"QueryOptionOrderHistory", SlotOf(&A::QueryOptionOrderHistory)},
        {"QueryOptionTradeHistory", SlotOf(&A::QueryOptionTradeHistory)},
        {"QueryExerciseAppointmentHistory", SlotOf(&A::QueryExerciseAppointmentHistory)},
        {"QueryOptionDeliveryHistory", SlotOf(&A::QueryOptionDeliveryHistory)},
        {"QueryExerciseDeliveryHistory", SlotOf(&A::QueryExerciseDeliveryHistory)},
        {"QueryOptionContractAssetHistory", SlotOf(&A::QueryOptionContractAssetHistory)},
        {"QueryOptionDeliveryNettingHistory", SlotOf(&A::QueryOptionDeliveryNettingHistory)},
        {"QueryOptionCombPositionHistory", SlotOf(&A::QueryOptionCombPositionHistory)},
        {"QueryOptionSettlementHistory", SlotOf(&A::QueryOptionSettlementHistory)},
        {"QueryOptionCombStrategyFile", SlotOf(&A::QueryOptionCombStrategyFile)},
    };
    // The count is asserted first because the loop bound is the literal 63. If a row were added or
    // dropped, the loop would otherwise skip rows or read past the array.
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 63u);
    // EXPECT is used rather than ASSERT, so one run reports every misplaced operation by name.
    for (long i = 0; i < 63; ++i) EXPECT_EQ(rows[i].slot, i) << rows[i].name;
    // 63 operations, then the destructor's two entries.
    EXPECT_EQ(SlotOf(&ApiProbe::Next), 65);
}

// The rows come from the same option_spi_rows.inc that RecordingSpi expands, so the recorder's
// overrides and this slot list share one ordered source. Each kind macro here drops its struct
// argument and keeps only the callback name.
TEST(OptionInterface, CallbacksSitInTheirSlotsWithTheDestructorLast) {
    std::vector<std::pair<const char*, long>> rows;
// Stringizing gives each row its callback name, which is used in failure messages and in the end
// checks below.
#define ZOR_SLOT(Name) rows.emplace_back(#Name, SlotOf(&OptionTraderSpi::Name));
#define ZOR_REC_NONE(Name) ZOR_SLOT(Name)
#define ZOR_REC_ERROR(Name) ZOR_SLOT(Name)
#define ZOR_REC_PUSH(Name, S) ZOR_SLOT(Name)
#define ZOR_REC_LOGIN(Name) ZOR_SLOT(Name)
#define ZOR_REC_VALUE(Name) ZOR_SLOT(Name)
#define ZOR_REC_MICRO(Name) ZOR_SLOT(Name)
#define ZOR_REC_SINGLE(Name, S) ZOR_SLOT(Name)
#define ZOR_REC_LIST(Name, S) ZOR_SLOT(Name)
#define ZOR_REC_PAGED(Name, S) ZOR_SLOT(Name)
#include "option_spi_rows.inc"
#undef ZOR_SLOT
#undef ZOR_REC_NONE
#undef ZOR_REC_ERROR
#undef ZOR_REC_PUSH
#undef ZOR_REC_LOGIN
#undef ZOR_REC_VALUE
#undef ZOR_REC_MICRO
#undef ZOR_REC_SINGLE
#undef ZOR_REC_LIST
#undef ZOR_REC_PAGED
    // The 57 callbacks fill slots 0 to 56. Naming the first and last rows pins both ends of the
    // list, so a row dropped at either end fails by name even where the index check alone could
    // not tell which row went missing.
    ASSERT_EQ(rows.size(), 57u);
    for (long i = 0; i < 57; ++i) EXPECT_EQ(rows[i].second, i) << rows[i].first;
    EXPECT_STREQ(rows[0].first, "OnDisconnect");
    EXPECT_STREQ(rows[56].first, "OnQueryOptionCombStrategyFileRsp");
    EXPECT_EQ(SlotOf(&SpiProbe::Next), 59);
}

// ---------------------------------------------------------------- layouts

struct FieldRow {
    // offset and size come from offsetof and sizeof on the real struct, and width is the value the
    // row expects.
    const char* name;
    size_t offset;
    size_t size;
    size_t width;  // what the interface declares: array length or integer bytes
};

// end holds the byte just past the previous field. Each offset must be at or beyond it, which
// allows padding, and the last field must finish inside sizeof the struct. For ExerciseReq,
// cl_order_id at offset 0 with size 33 sets end to 33, so symbol must start at 33 or later.
void CheckLayout(const char* name, const std::vector<FieldRow>& fields, size_t struct_size) {
    // Failure messages carry the struct name from this trace and the field name from the inner
    // one.
    SCOPED_TRACE(name);
    size_t end = 0;
    for (const FieldRow& f : fields) {
        SCOPED_TRACE(f.name);
        // A mismatch here means the member's declared array length or integer size has changed.
        EXPECT_EQ(f.size, f.width);
        EXPECT_GE(f.offset, end);  // in declaration order, without overlap
        // end moves to one past this field's last byte, so padding may follow before the next
        // field starts.
        end = f.offset + f.size;
    }
    EXPECT_LE(end, struct_size);
}

// Every struct the option interface adds is listed with each field and its width, in declaration
// order. The count at the end makes sure none of the 58 structs is dropped from the list.
TEST(OptionInterface, EveryStructHasItsFieldsInOrderWithTheirWidths) {
    int structs = 0;
// F reads the alias S that ZOR_LAYOUT declares in its own block, so one F list serves any struct.
// Its trailing comma lets the expansions follow one another inside the braced initializer.
#define F(field, width) {#field, offsetof(S, field), sizeof(S::field), width},
// Each struct is checked in its own braces, so the alias S can be declared again for the next one.
// The F calls pass through __VA_ARGS__ intact because their inner commas sit inside parentheses.
#define ZOR_LAYOUT(Struct, ...)                                              \
    {                                                                        \
        using S = Struct;                                                    \
        CheckLayout(#Struct, std::vector<FieldRow>{__VA_ARGS__}, sizeof(S)); \
        ++structs;                                                           \
    }
    // Widths are sizeof values. The character arrays give their lengths, such as 17, 33 or 257,
    // and the numeric fields give byte sizes of 2, 4 or 8.
    ZOR_LAYOUT(ExerciseReq, F(cl_order_id, 33) F(symbol, 33) F(qty, 8) F(exercise_type, 2))
    ZOR_LAYOUT(CancelExerciseReq, F(counter_order_id, 33) F(cl_order_id, 33) F(cl_cancel_id, 33))
    ZOR_LAYOUT(CancelCombExerciseReq,
               F(counter_order_id, 33) F(cl_order_id, 33) F(cl_cancel_id, 33))
    ZOR_LAYOUT(CombOrderReq, F(cl_order_id, 33) F(symbol, 33) F(comb_type, 2) F(comb_strategy, 2)
                                 F(volume, 8) F(exch_comb_id, 33))
    ZOR_LAYOUT(CombExerciseReq, F(cl_order_id, 33) F(call_symbol, 33) F(put_symbol, 33) F(qty, 8))
    ZOR_LAYOUT(LockStockReq, F(cl_order_id, 33) F(symbol, 33) F(lock_type, 2) F(volume, 8))
    ZOR_LAYOUT(TransferStockPositionReq,
               F(symbol, 33) F(transfer_type, 2) F(transfer_side, 2) F(transfer_qty, 8))
    ZOR_LAYOUT(ExerciseRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(cl_order_id, 33) F(counter_order_id, 33) F(exercise_type, 2))
    ZOR_LAYOUT(CancelExerciseRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(counter_order_id, 33) F(cl_order_id, 33) F(cl_cancel_id, 33))
    ZOR_LAYOUT(CancelCombExerciseRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(counter_order_id, 33) F(cl_order_id, 33) F(cl_cancel_id, 33))
    ZOR_LAYOUT(CombOrderRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(comb_type, 2) F(counter_order_id, 33) F(cl_order_id, 33))
    ZOR_LAYOUT(CombExerciseRsp, F(account_id, 17) F(account_type, 2) F(cust_orgid, 9)
                                    F(cust_branchid, 9) F(cl_order_id, 33) F(counter_order_id, 33))
    ZOR_LAYOUT(LockStockRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(lock_type, 2) F(counter_order_id, 33) F(cl_order_id, 33))
    ZOR_LAYOUT(TransferStockPositionRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(symbol, 33) F(transfer_type, 2) F(transfer_side, 2) F(transfer_qty, 8))
    ZOR_LAYOUT(ExercisePushDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(exercise_type, 2) F(cl_order_id, 33) F(counter_order_id, 33)
                       F(counter_order_date, 4) F(counter_order_time, 4) F(counter_cancel_time, 4)
                           F(exercise_status, 4) F(oper_status, 4) F(symbol, 33) F(volume, 4)
                               F(volume_canceled, 4) F(ret_code, 4) F(msg, 257))
    ZOR_LAYOUT(CombOrderDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(symbol, 33) F(exchange_comb_id, 33) F(comb_type, 2) F(comb_strategy, 2)
                       F(cl_order_id, 33) F(counter_order_id, 33) F(counter_order_date, 4)
                           F(counter_order_time, 4) F(counter_cancel_time, 4) F(status, 2)
                               F(oper_status, 2) F(volume, 8) F(volume_canceled, 8) F(ret_code, 4)
                                   F(msg, 257))
    ZOR_LAYOUT(CombExerciseDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(call_symbol, 33) F(put_symbol, 33) F(cl_order_id, 33) F(counter_order_id, 33)
                       F(counter_order_date, 4) F(counter_order_time, 4) F(counter_cancel_time, 4)
                           F(exercise_status, 2) F(oper_status, 2) F(volume, 8)
                               F(volume_canceled, 8) F(ret_code, 4) F(msg, 257))
    ZOR_LAYOUT(LockOrderDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(symbol, 33) F(cl_order_id, 33) F(counter_order_id, 33) F(counter_order_date, 4)
                       F(counter_order_time, 4) F(counter_cancel_time, 4) F(lock_type, 2)
                           F(lock_status, 2) F(volume, 8) F(volume_canceled, 8) F(ret_code, 4)
                               F(msg, 257))
    ZOR_LAYOUT(TransferStockPositionRecord,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(serial_number, 33) F(symbol, 33) F(transact_date, 4) F(transact_time, 4)
                       F(transfer_type, 2) F(transfer_side, 2) F(transfer_status, 2)
                           F(yesterday_volume, 8) F(today_bs_volume, 8) F(today_pr_volume, 8)
                               F(stock_cust_id, 33) F(stock_secuid, 33) F(status_msg, 65))
    ZOR_LAYOUT(QueryExerciseListReq, F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryLockStockListReq, F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryCombOrderListReq, F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryCombExerciseListReq, F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QuerySplitCombMarginDifferenceReq,
               F(symbol, 33) F(comb_strategy, 2) F(volume, 8) F(exch_comb_id, 33))
    ZOR_LAYOUT(QueryExerciseAppointmentReq, F(market, 9) F(symbol, 33))
    ZOR_LAYOUT(QueryOptionMaxOrderVolumeReq,
               F(symbol, 33) F(side, 2) F(order_type, 2) F(order_flag, 2) F(price, 8))
    ZOR_LAYOUT(QueryAmountLimitsRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(long_amount_limit, 8) F(avail_long_amount_limit, 8) F(market, 9))
    ZOR_LAYOUT(QueryOptionMarginRiskRsp, F(account_id, 17) F(account_type, 2) F(cust_orgid, 9)
                                             F(cust_branchid, 9) F(rt_risk_rate, 8))
    ZOR_LAYOUT(QueryOptionMaxOrderVolumeRsp, F(account_id, 17) F(account_type, 2) F(cust_orgid, 9)
                                                 F(cust_branchid, 9) F(max_volume, 8))
    ZOR_LAYOUT(QuerySplitCombMarginDifferenceRsp,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(market, 9) F(contract_id, 33) F(exchange_comb_id, 33) F(comb_strategy, 2)
                       F(volume, 8) F(left_leg_pos_margin, 8) F(left_leg_pos_live_margin, 8)
                           F(right_leg_pos_margin, 8) F(right_leg_pos_live_margin, 8)
                               F(comb_pos_margin, 8) F(comb_pos_live_margin, 8)
                                   F(margin_difference, 8) F(margin_live_difference, 8))
    ZOR_LAYOUT(OptionFundDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(currency_type, 2) F(prev_balance, 8) F(balance, 8) F(avail_balance, 8)
                       F(fetch_balance, 8) F(frozen_balance, 8) F(current_margin, 8)
                           F(exercise_frozen, 8) F(deposit_amount, 8) F(withdraw_amount, 8)
                               F(royalty_in, 8) F(royalty_out, 8) F(commission, 8)
                                   F(frozen_commission, 8))
    ZOR_LAYOUT(OptionPositionDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(code, 33)
                   F(pos_side, 2) F(init_volume, 8) F(yesterday_avail_volume, 8)
                       F(init_comb_volume, 8) F(volume, 8) F(avail_volume, 8) F(comb_volume, 8)
                           F(open_volume, 8) F(close_volume, 8) F(exercise_frozen_volume, 8)
                               F(buy_cost, 8) F(secuid, 17) F(margin, 8) F(frozen_margin, 8)
                                   F(commission, 8) F(frozen_commission, 8)
                                       F(exercise_frozen_amount, 8) F(frozen_amount, 8)
                                           F(today_close_profit, 8) F(buy_quota_used, 8))
    ZOR_LAYOUT(
        ContractInfoDetail,
        F(contract_id, 33) F(exch_contract_id, 33) F(contract_name, 33)
            F(underlying_contract_id, 33) F(underlying_contract_name, 33)
                F(underlying_multiplier, 4) F(strike_mode, 4) F(options_type, 4) F(order_unit, 4)
                    F(buy_trading_unit, 4) F(sell_trading_unit, 4) F(max_market_order_buy_volume, 4)
                        F(min_market_order_buy_volume, 4) F(max_limit_order_buy_volume, 4)
                            F(min_limit_order_buy_volume, 4) F(max_market_order_sell_volume, 4)
                                F(min_market_order_sell_volume, 4) F(max_limit_order_sell_volume, 4)
                                    F(min_limit_order_sell_volume, 4) F(volume_multiplier, 4)
                                        F(price_tick, 8) F(security_status, 4) F(strike_price, 8)
                                            F(first_date, 4) F(last_date, 4) F(strike_date, 4)
                                                F(expire_date, 4) F(deliv_date, 4) F(
                                                    is_up_down_limit, 4) F(margin_unit, 8)
                                                    F(pre_settlement_price, 8) F(pre_close_price, 8)
                                                        F(underlying_pre_close_price, 8))
    ZOR_LAYOUT(CombContractInfoDetail,
               F(contract_id, 33) F(comb_strategy, 2) F(leg1_code, 33) F(leg1_name, 33)
                   F(leg1_side, 2) F(leg2_code, 33) F(leg2_name, 33) F(leg2_side, 2))
    ZOR_LAYOUT(CombPositionDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(code, 33)
                   F(comb_strategy, 2) F(volume, 8) F(avail_volume, 8) F(yesterday_volume, 8)
                       F(yesterday_avail_volume, 8) F(today_volume, 8) F(today_avail_volume, 8)
                           F(margin, 8) F(frozen_margin, 8) F(commission, 8) F(frozen_commission, 8)
                               F(secuid, 17))
    ZOR_LAYOUT(CombPositionSubDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(code, 33)
                   F(comb_strategy, 2) F(exchange_comb_id, 33) F(volume, 8) F(yesterday_volume, 8)
                       F(today_volume, 8) F(comb_date, 4) F(comb_time, 4) F(comb_status, 2) F(
                           secuid, 17) F(legs_num, 4) F(leg1_code, 33) F(leg1_yesterday_volume, 8)
                           F(leg1_today_volume, 8) F(leg1_pos_side, 2) F(leg1_option_type, 2)
                               F(leg2_code, 33) F(leg2_yesterday_volume, 8) F(leg2_today_volume, 8)
                                   F(leg2_pos_side, 2) F(leg2_option_type, 2)
                                       F(yesterday_split_frozen_volume, 8)
                                           F(today_split_frozen_volume, 8)
                                               F(leg1_yesterday_split_frozen_volume, 8)
                                                   F(leg1_today_split_frozen_volume, 8)
                                                       F(leg2_yesterday_split_frozen_volume, 8)
                                                           F(leg2_today_split_frozen_volume, 8))
    ZOR_LAYOUT(PositionLimitsDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(code, 33)
                   F(avail_total_limit, 8) F(avail_long_limit, 8) F(avail_today_open_limit, 8)
                       F(avail_today_buy_open_limit, 8) F(avail_today_sell_open_limit, 8)
                           F(avail_today_covered_open_limit, 8) F(avail_long_call_limit, 8)
                               F(avail_long_put_limit, 8) F(avail_long_underlying_limit, 8)
                                   F(avail_short_underlying_limit, 8) F(total_limit, 8)
                                       F(long_limit, 8) F(today_open_limit, 8)
                                           F(today_buy_open_limit, 8) F(today_sell_open_limit, 8)
                                               F(today_covered_open_limit, 8) F(long_call_limit, 8)
                                                   F(long_put_limit, 8) F(long_underlying_limit, 8)
                                                       F(short_underlying_limit, 8))
    ZOR_LAYOUT(ExerciseAppointmentDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(market, 9) F(contract_id, 33) F(counter_order_date, 4) F(secuid, 17)
                       F(options_type, 4) F(option_unit, 8) F(underlying_contract_id, 33)
                           F(volume, 8) F(exercise_price, 8) F(exercise_side, 4) F(cover_flag, 4))
    ZOR_LAYOUT(QueryOptionOrderHistoryReq,
               F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryOptionTradeHistoryReq,
               F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryOptionDeliveryHistoryReq,
               F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryExerciseDeliveryHistoryReq,
               F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryOptionContractAssetHistoryReq,
               F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryOptionCombPositionHistoryReq,
               F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryOptionSettlementHistoryReq,
               F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryExerciseAppointmentHistoryReq,
               F(currency_type, 4) F(begin_date, 4) F(end_date, 4) F(pos_str, 33) F(query_num, 4))
    ZOR_LAYOUT(QueryOptionDeliveryNettingHistoryReq, F(begin_date, 4) F(end_date, 4))
    ZOR_LAYOUT(QueryOptionCombStrategyFileReq, F(market, 9) F(comb_strategy, 2))
    ZOR_LAYOUT(
        QueryOptionOrderHistoryDetail,
        F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(trade_date, 4)
            F(order_date, 4) F(order_time, 8) F(contract_id, 33) F(status, 4) F(market, 9) F(
                secuid, 33) F(option_account, 33) F(option_security_type, 4) F(option_num, 33)
                F(option_code, 33) F(option_name, 33) F(comb_num, 33) F(comb_strategy, 2) F(
                    leg1_num, 33) F(leg2_num, 33) F(leg3_num, 33) F(leg4_num, 33)
                    F(currency_type, 2) F(price, 8) F(qty, 4) F(order_amt, 8) F(order_frozen_amt, 8)
                        F(order_unfrozen_amt, 8) F(offer_qty, 4) F(offer_time, 8) F(cancel_qty, 8)
                            F(match_qty, 8) F(match_amt, 8) F(cancel_flag, 4) F(underlying_code, 33)
                                F(underlying_name, 33) F(underlying_frozen_qty, 8)
                                    F(underlying_unfrozen_qty, 8) F(underlying_cancel_qty, 8)
                                        F(leg1_side, 4) F(leg2_side, 4) F(leg3_side, 4)
                                            F(leg4_side, 4) F(leg1_name, 33) F(leg2_name, 33)
                                                F(leg3_name, 33) F(leg4_name, 33))
    ZOR_LAYOUT(
        QueryOptionTradeHistoryDetail,
        F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(trade_date, 4)
            F(trade_time, 8) F(order_date, 4) F(counter_order_id, 33) F(contract_id, 33)
                F(match_id, 33) F(market, 9) F(secuid, 33) F(option_account, 33)
                    F(option_security_type, 4) F(option_security_action, 4) F(option_num, 33)
                        F(option_name, 33) F(comb_num, 33) F(comb_strategy, 2) F(leg1_num, 33)
                            F(leg2_num, 33) F(leg3_num, 33) F(leg4_num, 33) F(currency_type, 2)
                                F(underlying_code, 33) F(underlying_name, 33) F(price, 8) F(qty, 4)
                                    F(order_frozen_amt, 8) F(match_price, 8) F(match_qty, 8)
                                        F(match_amt, 8) F(leg1_side, 4) F(leg2_side, 4)
                                            F(leg3_side, 4) F(leg4_side, 4) F(leg1_name, 33)
                                                F(leg2_name, 33) F(leg3_name, 33) F(leg4_name, 33))
    ZOR_LAYOUT(QueryExerciseAppointmentHistoryDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(counter_order_date, 4) F(currency_type, 2) F(market, 9) F(secuid, 33)
                       F(option_account, 33) F(option_num, 33) F(option_name, 33) F(options_type, 4)
                           F(underlying_code, 33) F(cover_flag, 4) F(volume, 8)
                               F(underlying_volume, 8) F(exercise_amt, 8) F(exercise_price, 8)
                                   F(exercise_side, 4) F(comb_volume, 8))
    ZOR_LAYOUT(
        QueryOptionDeliveryHistoryDetail,
        F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(
            settlement_id, 8) F(settlement_date, 4) F(counter_order_id, 33) F(contract_id, 33)
            F(market, 9) F(option_account, 33) F(option_security_type, 4) F(
                option_security_action, 4) F(option_num, 33) F(option_name, 33) F(comb_num, 33)
                F(comb_strategy, 2) F(leg1_num, 33) F(leg2_num, 33) F(leg3_num, 33) F(leg4_num, 33)
                    F(currency_type, 2) F(underlying_code, 33) F(underlying_name, 33) F(price, 8)
                        F(qty, 4) F(order_amt, 8) F(match_price, 8) F(match_qty, 8) F(match_amt, 8)
                            F(match_cnt, 4) F(stamp_duty, 8) F(handle_fee, 8) F(secu_regu_fee, 8)
                                F(trd_regu_fee, 8) F(clearing_fee, 8) F(exch_trans_fee, 8)
                                    F(trans_fee, 8) F(exe_trans_fee, 8) F(paidin_com, 8)
                                        F(settlement_amt, 8) F(leg1_side, 4) F(leg2_side, 4)
                                            F(leg3_side, 4) F(leg4_side, 4) F(leg1_name, 33)
                                                F(leg2_name, 33) F(leg3_name, 33) F(leg4_name, 33))
    ZOR_LAYOUT(QueryExerciseDeliveryHistoryDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(serial_number, 8) F(settlement_date, 4) F(occur_time, 8) F(market, 9)
                       F(currency_type, 2) F(option_account, 33) F(option_security_type, 4)
                           F(option_security_action, 4) F(biz_amt, 8) F(fund_bln, 8) F(fund_avl, 8)
                               F(frozen_margin, 8) F(unfrozen_margin, 8) F(underlying_code, 33)
                                   F(underlying_volume, 8) F(stamp_duty, 8) F(handle_fee, 8)
                                       F(secu_regu_fee, 8) F(trd_regu_fee, 8) F(clearing_fee, 8)
                                           F(venture_fee, 8) F(trans_fee, 8) F(exe_trans_fee, 8)
                                               F(paidin_com, 8) F(fee_amt, 8) F(volume, 8)
                                                   F(comb_volume, 8) F(biz_code, 4))
    ZOR_LAYOUT(QueryOptionContractAssetHistoryDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(occur_date, 4) F(market, 9) F(currency_type, 2) F(option_account, 33) F(
                       option_num, 33) F(option_code, 33) F(option_name, 33) F(options_type, 4)
                       F(option_side, 4) F(cover_flag, 4) F(underlying_code, 33) F(option_prebln, 8)
                           F(option_bln, 8) F(option_avl, 8) F(option_margin, 8) F(comb_volume, 8))
    ZOR_LAYOUT(QueryOptionDeliveryNettingHistoryDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9)
                   F(settlement_date, 4) F(market, 9) F(option_account, 33) F(stamp_duty, 8)
                       F(handle_fee, 8) F(secu_regu_fee, 8) F(trd_regu_fee, 8) F(clearing_fee, 8)
                           F(exch_trans_fee, 8) F(trans_fee, 8) F(exe_trans_fee, 8) F(paidin_com, 8)
                               F(settlement_amt, 8))
    ZOR_LAYOUT(
        QueryOptionCombPositionHistoryDetail,
        F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(occur_date, 4)
            F(market, 9) F(currency_type, 2) F(secuid, 33) F(option_account, 33) F(comb_num, 33) F(
                comb_strategy, 2) F(comb_strategy_name, 33) F(comb_prebln, 8) F(comb_bln, 8)
                F(comb_avl, 8) F(comb_trade_frz, 8) F(comb_trade_ufz, 8) F(comb_trade_otd, 8) F(
                    comb_trade_bln, 8) F(comb_clearing_frz, 8) F(comb_clearing_ufz, 8)
                    F(comb_clearing_otd, 8) F(comb_margin_unit, 8) F(comb_margin, 8) F(leg_count, 4)
                        F(leg1_num, 33) F(leg1_type, 4) F(leg1_side, 4) F(leg1_position, 8)
                            F(leg2_num, 33) F(leg2_type, 4) F(leg2_side, 4) F(leg2_position, 8)
                                F(leg3_num, 33) F(leg3_type, 4) F(leg3_side, 4) F(leg3_position, 8)
                                    F(leg4_num, 33) F(leg4_type, 4) F(leg4_side, 4)
                                        F(leg4_position, 8) F(leg1_name, 33) F(leg2_name, 33)
                                            F(leg3_name, 33) F(leg4_name, 33))
    ZOR_LAYOUT(QueryOptionSettlementHistoryDetail,
               F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(
                   settlement_date, 4) F(trade_date, 4) F(trade_time, 8) F(counter_order_id, 33)
                   F(market, 9) F(currency_type, 4) F(option_account, 33) F(option_security_type, 4)
                       F(option_security_action, 4) F(option_num, 33) F(option_name, 33)
                           F(option_side, 4) F(match_price, 8) F(match_qty, 8) F(match_amt, 8)
                               F(option_bln, 8) F(handle_fee, 8) F(clearing_fee, 8) F(trans_fee, 8)
                                   F(exe_trans_fee, 8) F(paidin_com, 8) F(fee_amt, 8) F(biz_amt, 8)
                                       F(fund_bln, 8))
    ZOR_LAYOUT(
        QueryOptionCombStrategyFileDetail,
        F(account_id, 17) F(account_type, 2) F(cust_orgid, 9) F(cust_branchid, 9) F(market, 9)
            F(comb_strategy, 2) F(comb_strategy_name, 33) F(same_expdate, 2) F(same_underlying, 2)
                F(auto_split_day, 33) F(opt_underlying_codes, 1025) F(leg_count, 4) F(leg1_type, 4)
                    F(leg1_side, 4) F(leg1_exeprc_seq, 4) F(leg1_expdate_seq, 4) F(leg1_position, 8)
                        F(leg2_type, 4) F(leg2_side, 4) F(leg2_exeprc_seq, 4) F(leg2_expdate_seq, 4)
                            F(leg2_position, 8) F(leg3_type, 4) F(leg3_side, 4)
                                F(leg3_exeprc_seq, 4) F(leg3_expdate_seq, 4) F(leg3_position, 8)
                                    F(leg4_type, 4) F(leg4_side, 4) F(leg4_exeprc_seq, 4)
                                        F(leg4_expdate_seq, 4) F(leg4_position, 8))
#undef ZOR_LAYOUT
#undef F
    EXPECT_EQ(structs, 58);
    // The shared structs keep their landed layout.
    EXPECT_EQ(offsetof(PositionDetail, symbol), 38u);
    // The error text buffer is pinned as well, since every error-carrying callback passes an
    // ErrorInfo and RecordingSpi copies errmsg from it.
    EXPECT_EQ(sizeof(ErrorInfo::errmsg), 257u);
}

// ---------------------------------------------------------------- statics and object

TEST(OptionInterface, StaticsAreTheTraderApisSettings) {
    // The version text is compared in full, so any change to the reported string fails this test.
    EXPECT_STREQ(OptionTraderApi::GetApiVersion(),
                 "ZOR.TraderApi.V2.3.6, build: 2022-09-16.17:56:54");
    // Reconnect returns a reference to the settings that SetReconnectConfig writes, so the effect
    // is read back directly.
    ReconnectSettings& r = Reconnect();
    // The reconnect settings are process-wide atomics. They are saved here and put back
    // afterwards, so later tests in the same process start from the values they would have had.
    int saved[3] = {r.max_connect.load(), r.base_wait_sec.load(), r.max_wait_sec.load()};
    // The three arguments land in max_connect, base_wait_sec and max_wait_sec, in that order.
    OptionTraderApi::SetReconnectConfig(7, 9, 40);
    EXPECT_EQ(r.max_connect.load(), 7);
    EXPECT_EQ(r.base_wait_sec.load(), 9);
    EXPECT_EQ(r.max_wait_sec.load(), 40);
    OptionTraderApi::SetReconnectConfig(saved[0], saved[1], saved[2]);
    // A factory-made object reports trade system type 0 before any gateway login. Its last-error
    // pointer is the same one the process-wide GetLastErrorInfo returns.
    OptionTraderApi* api = OptionTraderApi::CreateOptionTraderApi();
    ASSERT_NE(api, nullptr);
    EXPECT_EQ(api->GetTradeSystemType(), 0);
    EXPECT_EQ(api->GetLastErrorInfo(), GetLastErrorInfo());
    api->Release();
}

// A counter id of 1000 or more is divided by 1000 using integer division, and a smaller one is
// kept as it is. So 999 stays 999, 1000 gives 1, 27001 gives 27 and 0 gives 0.
TEST(OptionInterface, TradeSystemTypeOfAThousandAndMoreIsDividedByAThousand) {
    const std::pair<const char*, int> cases[] = {
        {"999", 999}, {"1000", 1}, {"27001", 27}, {"0", 0}};
    // Structured bindings give each case's counter text and expected type, and SCOPED_TRACE names
    // the counter when a case fails.
    for (const auto& [counter, want] : cases) {
        SCOPED_TRACE(counter);
        // A fresh object for each case keeps one case's login state out of the next.
        ApiUnderTest t;
        t.api->RegisterSpi(&t.spi);
        t.link->counter_id = counter;
        // The gateway login callback is driven by hand with result 0 and empty text. The type read
        // afterwards must follow the counter id the fake link reports.
        t.api->session().OnLoginGW(0, "");
        EXPECT_EQ(t.api->GetTradeSystemType(), want);
    }
}

// Envelopes of the messages the session answers through the common callbacks.
struct CommonRow {
    int msgtype;
    const char* callback;
};
// These are the message types of answers routed to the common callbacks, each paired with the
// callback it should reach. The row order is also the order in which the callbacks are expected.
const CommonRow kCommon[] = {
    {900005, "OnOrderRsp"},
    {900009, "OnCancelRsp"},
    {900012, "OnTradeReport"},
    {900018, "OnOrderStatus"},
    {900021, "OnQueryOrderRsp"},
    {900015, "OnQueryTradeRsp"},
    {900121, "OnTransferFundRsp"},
    {900127, "OnQueryJZJYFundRsp"},
    {900125, "OnQueryTransferFundHistoryRsp"},
};

// One common message of each row and an option answer; the names of the
// callbacks `spi` got.
std::vector<std::string> DeliverAll(ApiUnderTest& t, RecordingSpi& spi) {
    // The recorder is cleared first, so the returned names cover only this round.
    spi.Clear();
    int seqno = 0;
    // seqno runs from 1 to 9 over the common rows and reaches 10 for the exercise answer. That is
    // the seqno the detach test expects in its log line.
    for (const CommonRow& row : kCommon)
        t.Deliver(Envelope(row.msgtype, ++seqno, biz_common::FixParamHeader()));
    // Type 900129 carrying an ExerciseResponse is expected to reach OnExerciseRsp.
    t.Deliver(Envelope(900129, ++seqno, biz_adapter::ExerciseResponse()));
    // Only names are returned, so the comparisons check which callbacks fired and in what order,
    // not what they carried.
    std::vector<std::string> names;
    for (const Call& c : spi.Calls()) names.push_back(c.name);
    return names;
}

// One registration moves all ten callbacks together, common and option alike. A null registration
// leaves none attached, and a later registration restores every one of them.
TEST(OptionInterface, RegisteringAgainMovesEveryCallbackAndNullDetachesAll) {
    // The capture is set up before the object, so the unregistered-callback line lands in the
    // shared sink.
    LogCapture log;
    ApiUnderTest t;
    // This second recorder can only be reached through the re-registration.
    RecordingSpi b;
    std::vector<std::string> all;
    // The expected order is the nine common callbacks followed by OnExerciseRsp.
    for (const CommonRow& row : kCommon) all.push_back(row.callback);
    all.push_back("OnExerciseRsp");

    t.api->RegisterSpi(&t.spi);
    // With t.spi registered, each answer reaches its callback once, in delivery order.
    EXPECT_EQ(DeliverAll(t, t.spi), all);

    // After the switch to b, t.spi is cleared so that any call still reaching it shows up.
    // DeliverAll clears b itself.
    t.api->RegisterSpi(&b);
    t.spi.Clear();
    EXPECT_EQ(DeliverAll(t, b), all);
    // Nothing from the second round may reach the old recorder.
    EXPECT_TRUE(t.spi.Calls().empty());

    // Registering null prints exactly one line to stdout, which is captured and compared whole.
    testing::internal::CaptureStdout();
    t.api->RegisterSpi(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SetCommonCallback traderSpi is nullptr\n");
    // b is cleared here because the DeliverAll below clears only t.spi.
    b.Clear();
    // With nothing registered, neither recorder gets a call, and the option answer is logged as
    // unregistered instead.
    EXPECT_TRUE(DeliverAll(t, t.spi).empty());
    EXPECT_TRUE(b.Calls().empty());
    // WaitFor polls for up to 3 s. Seqno 10 and type 900129 are those of the last envelope
    // DeliverAll sends.
    EXPECT_TRUE(log.WaitFor("TraderSpi callback object not register, seqno:10, msgtype:900129"));

    // A registration after the detach delivers again.
    t.api->RegisterSpi(&t.spi);
    EXPECT_EQ(DeliverAll(t, t.spi), all);
}

// Each object has its own link, session and callbacks. A delivery to one reaches only its own
// recorder, and disconnecting the second link leaves the first still able to send.
TEST(OptionInterface, TwoObjectsAreIndependent) {
    // Two objects live in the same test, each with its own fake link and recorder.
    ApiUnderTest one, two;
    one.api->RegisterSpi(&one.spi);
    two.api->RegisterSpi(&two.spi);
    // A single exercise answer is handed to the first object only.
    one.Deliver(Envelope(900129, 5, biz_adapter::ExerciseResponse()));
    EXPECT_EQ(one.spi.Calls().size(), 1u);
    EXPECT_TRUE(two.spi.Calls().empty());
    // Only the second fake link is marked disconnected.
    two.link->connected = false;
    // The connected object accepts QueryFund with a null request, returns 0 and writes one message
    // to its link. The disconnected one returns 14009 and writes nothing.
    EXPECT_EQ(one.api->QueryFund(nullptr, 3), 0);
    EXPECT_EQ(two.api->QueryFund(nullptr, 3), 14009);
    EXPECT_EQ(one.link->Sent().size(), 1u);
    EXPECT_TRUE(two.link->Sent().empty());
}

}  // namespace
}  // namespace option_test
}  // namespace ZOR
