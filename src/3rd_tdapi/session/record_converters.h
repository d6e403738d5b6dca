// Converters of answer records into the application's structs (internal).
//
// Each writes the record fields of its struct and leaves the account head
// (account_id, account_type, cust_orgid, cust_branchid) to the caller, which
// zeroes the struct and fills the head with FillAccount first:
//
//   OrderDetail out{};
//   FillAccount(session, &out);
//   FillOrderDetail(rsp.details(i), &out);
//
// Conversions: texts are cut to the array size minus one and end with NUL;
// free texts (names, messages) go from UTF-8 to the ANSI code page (cut
// before a double-byte character that would not fit whole), ids are
// copied byte for byte; an instrument is "<market name>.<code>" (an unknown
// market number gives ".<code>"); int16 fields take the low 16 bits of their
// source; the back end's int64 times are divided by 1000 toward zero.
//
// They take no lock and read only the record and the market table; they run
// on the network thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "ZorTraderCommon.h"
#include "biz_adapter.pb.h"
#include "ec/text.h"

namespace ZOR {

// "<market name>.<code>" into a char array (cut to its size minus one).
void FormatSymbol(char* dst, size_t size, int market, const std::string& code);
template <size_t N>
inline void FormatSymbol(char (&dst)[N], int market, const std::string& code) {
    FormatSymbol(dst, N, market, code);
}

// A UTF-8 text converted to the ANSI code page, cut to the array before a
// double-byte character that would not fit whole.
template <size_t N>
inline void CopyAnsi(char (&dst)[N], const std::string& utf8) {
    CopyAnsiText(dst, ec::Utf8ToAnsiCStr(utf8.c_str()));
}

// A time of the back end (milliseconds in its own clock form) in the int32
// of the structs: divided by 1000 toward zero, then cut to 32 bits.
inline int32_t BackendTime(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value / 1000)));
}

inline int16_t Low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

void FillOrderDetail(const biz_adapter::OrderStatusDetail& in, OrderDetail* out);
void FillTradeDetail(const biz_adapter::MatchPushDetail& in, TradeDetail* out);
// The record's own account_id is not copied: the head comes from the session.
void FillTransferFundDetail(const biz_adapter::TransferFundRecord& in, TransferFundDetail* out);

// ---- position and ETF records ----
// Templates over the interfaces' own structs, which name their instrument
// fields either `symbol` / `first_symbol` / `second_symbol` /
// `stock_symbol` or `code` / `first_code` / `second_code` / `code`.

namespace convert_detail {
template <typename T, typename = void>
struct HasSymbol : std::false_type {};
template <typename T>
struct HasSymbol<T, std::void_t<decltype(std::declval<T&>().symbol)>> : std::true_type {};
template <typename T, typename = void>
struct HasFirstSymbol : std::false_type {};
template <typename T>
struct HasFirstSymbol<T, std::void_t<decltype(std::declval<T&>().first_symbol)>> : std::true_type {
};
template <typename T, typename = void>
struct HasStockSymbol : std::false_type {};
template <typename T>
struct HasStockSymbol<T, std::void_t<decltype(std::declval<T&>().stock_symbol)>> : std::true_type {
};

// The instrument field of a position struct.
template <typename T>
auto& PositionSymbol(T* out) {
    if constexpr (HasSymbol<T>::value) {
        return out->symbol;
    } else {
        return out->code;
    }
}
}  // namespace convert_detail

// Stock position.
template <typename Out>
void FillPositionDetail(const biz_adapter::PositionDetail& in, Out* out) {
    FormatSymbol(convert_detail::PositionSymbol(out), in.market(), in.code());
    out->pos_side = Low16(in.pos_side());
    out->volume = in.volume();
    out->avail_volume = in.avail_volume();
    out->init_volume = in.init_volume();
    out->market_value = in.market_value();
    out->today_buy_volume = in.today_buy_volume();
    out->today_sell_volume = in.today_sell_volume();
    CopyText(out->secuid, in.secuid().c_str());
    out->cost_price = in.cost_price();
    out->buy_cost = in.buy_cost();
    out->last_price = in.last_price();
    out->income = in.income();
    out->total_income = in.total_income();
    out->profit_cost = in.profit_cost();
    out->today_avail_pr_volume = in.today_avail_pr_volume();
    out->market = in.market();
    out->security_type = in.security_type();
    out->freeze_volume = in.freeze_volume();
    CopyAnsi(out->name, in.name());
    out->currency_type = in.currency_type();
    out->security_type_apex = in.security_type_apex();
    out->profit_price = in.profit_price();
}

// Option position.
template <typename Out>
void FillOptionPositionDetail(const biz_adapter::PositionDetail& in, Out* out) {
    FormatSymbol(convert_detail::PositionSymbol(out), in.market(), in.code());
    out->pos_side = Low16(in.pos_side());
    out->init_volume = in.init_volume();
    out->yesterday_avail_volume = in.yesterday_avail_volume();
    out->init_comb_volume = in.init_comb_volume();
    out->volume = in.volume();
    out->avail_volume = in.avail_volume();
    out->comb_volume = in.comb_volume();
    out->open_volume = in.open_volume();
    out->close_volume = in.close_volume();
    out->exercise_frozen_volume = in.exercise_frozen_volume();
    out->buy_cost = in.buy_cost();
    CopyText(out->secuid, in.secuid().c_str());
    out->margin = in.margin();
    out->frozen_margin = in.frozen_margin();
    out->commission = in.commission();
    out->frozen_commission = in.frozen_commission();
    out->exercise_frozen_amount = in.exercise_frozen_amount();
    out->frozen_amount = in.frozen_amount();
    out->today_close_profit = in.today_close_profit();
    out->buy_quota_used = in.buy_quota_used();
}

// One ETF; both instruments carry the record's market.
template <typename Out>
void FillETFBasicInfoDetail(const biz_adapter::ETFBasicInfoDetail& in, Out* out) {
    CopyAnsi(out->name, in.name());
    if constexpr (convert_detail::HasFirstSymbol<Out>::value) {
        FormatSymbol(out->first_symbol, in.market(), in.first_code());
        FormatSymbol(out->second_symbol, in.market(), in.second_code());
    } else {
        FormatSymbol(out->first_code, in.market(), in.first_code());
        FormatSymbol(out->second_code, in.market(), in.second_code());
    }
    out->trade_unit = in.trade_unit();
    out->cash_component = in.cash_component();
    out->max_cash_ratio = in.max_cash_ratio();
    out->trade_state = in.trade_state();
    out->record_num = in.record_num();
    out->trade_day = in.trade_day();
    out->pre_trade_day = in.pre_trade_day();
    out->nav_percu = in.nav_percu();
    out->nav = in.nav();
    out->creation_limituser = in.creation_limituser();
    out->redemption_limituser = in.redemption_limituser();
    out->net_creation_limituser = in.net_creation_limituser();
    out->net_redemption_limituser = in.net_redemption_limituser();
    out->creation_limit = in.creation_limit();
    out->redemption_limit = in.redemption_limit();
    out->net_creation_limit = in.net_creation_limit();
    out->net_redemption_limit = in.net_redemption_limit();
    out->etf_type = in.etf_type();
    out->cash_component_t1 = in.cash_component_t1();
    out->internal_trade_state = in.internal_trade_state();
}

// One component of an ETF basket. The basket's own ETF instrument is the
// caller's to write (it comes from the answer, not the record).
template <typename Out>
void FillETFBasketInfoDetail(const biz_adapter::ETFBasketInfoDetail& in, Out* out) {
    CopyAnsi(out->name, in.name());
    if constexpr (convert_detail::HasStockSymbol<Out>::value) {
        FormatSymbol(out->stock_symbol, in.market(), in.code());
    } else {
        FormatSymbol(out->code, in.market(), in.code());
    }
    out->qty = in.qty();
    out->replace_flag = Low16(in.replace_flag());
    out->over_price_rate = in.over_price_rate();
    out->replace_amt = in.replace_amt();
}

}  // namespace ZOR
