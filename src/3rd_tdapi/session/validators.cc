/*
 * Argument validators shared by the trading interface: each check returns 0 on success or passes
 * back the result of RaiseError for the first failure it finds. Symbol text is split without
 * allocation by SplitSymbolView. CheckSymbolView checks that split and is reused by CheckSymbol,
 * CheckOrderFields, CheckCancelItemFor and CheckOrderTypeSide. The list checks split and trim
 * their input with SplitTrimmed, then run each item through a single-value check (CheckMarket,
 * CheckOrderSide, CheckQytEntrustStatus). No state is shared between calls except one lazily built
 * error suffix in CheckTransferValue.
 */
#include "3rd_tdapi/session/validators.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "3rd_tdapi/session/process_settings.h"
#include "ec/text.h"

namespace ZOR {
namespace {

// Inclusive side range, shared by every order, cancel and side-list check.
constexpr int kSideMin = 1;
constexpr int kSideMax = 118;
// Inclusive order type range for CheckOrderFields; CheckOrderTypeSide uses its own upper bound of
// 11.
constexpr int kOrderTypeMin = 1;
constexpr int kOrderTypeMax = 15;
constexpr int kHkOrderTypeMin = 9;   // ALMT
constexpr int kHkOrderTypeMax = 11;  // OLMT
// Market codes treated as HK markets; an order on one of them must use an order type in 9..11.
constexpr int kMarketSHHK = 12;
constexpr int kMarketSZHK = 13;
// Hard ceiling for CheckQueryNum, also used when the caller's max is out of range.
constexpr int kMaxQueryNum = 500;

bool IsHkMarket(int market) { return market == kMarketSHHK || market == kMarketSZHK; }
bool IsHkOrderType(int t) { return t >= kHkOrderTypeMin && t <= kHkOrderTypeMax; }

// Sides that only take limit orders: ETF create/redeem, repurchase, IPO and
// fixed-price bids, allotment, tender offers, inquiries, NEEQ creation.
bool IsLimitOnlySide(int side) {
    // CheckOrderFields refuses any order type other than 1 for the sides listed here, and it
    // checks this before the order type range.
    switch (side) {
        case 17:
        case 18:
        case 19:
        case 26:
        case 27:
        case 28:
        case 29:
        case 31:
        case 41:
        case 42:
        case 47:
        case 48:
        case 51:
        case 52:
            return true;
        default:
            return false;
    }
}

// Used to reject letters in a side list before parsing, since AtoiValue stops at the first letter
// and would read "1a" as 1.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Decimal value as the C library's atoi reads it (leading white space, a
// sign, digits up to the first other character), without its overflow.
long long AtoiValue(const std::string& item) { return strtoll(item.c_str(), nullptr, 10); }

// A date's month and day digits are plausible (month 1..12, day 1..31).
bool MonthDayPlausible(int32_t date) {
    // Only the last four digits count, as month then day. For a value ending in 1301, md is 1301
    // (> 1299) and it fails; ending in 0100 gives d 0 and fails. Ranges only: a month 02 with day
    // 31 passes.
    int md = date % 10000;
    int d = date % 100;
    return md >= 100 && md <= 1299 && d >= 1 && d <= 31;
}

// Each piece is trimmed at both ends, so " SH " is checked as "SH".
std::vector<std::string> SplitTrimmed(const char* list, char delimiter) {
    std::vector<std::string> items;
    ec::SplitString(list, delimiter, items);
    for (std::string& item : items) {
        ec::TrimLeft(item);
        ec::TrimRight(item);
    }
    return items;
}

}  // namespace

void SplitSymbolView(const char* symbol, SymbolView* parts) {
    // One pass over the text: it is checked on every order.
    const char* end = symbol;
    while (*end != '\0' && *end != '.') ++end;
    // For "SH.600000" the first scan stops at the '.', so market_len is 2, and code points past it
    // with code_len 6. For "SH.1.2" the code stops at the second '.', which CheckSymbolView then
    // detects.
    parts->market = symbol;
    parts->market_len = static_cast<size_t>(end - symbol);
    // With no '.', code points at the terminating NUL, so it reads as empty and code[0] is '\0'.
    if (*end == '\0') {
        parts->code = end;
        parts->code_len = 0;
    } else {
        parts->code = end + 1;
        const char* code_end = parts->code;
        while (*code_end != '\0' && *code_end != '.') ++code_end;
        parts->code_len = static_cast<size_t>(code_end - parts->code);
    }
    // The market part is not NUL-terminated inside the symbol, so its length is passed along with
    // it.
    parts->market_code = GetMarketCode(symbol, parts->market_len);
}

int CheckSymbolView(const char* symbol, bool required, SymbolView* parts) {
    if (symbol == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, symbol is null");
    if (symbol[0] == '\0') {
        if (!required) return 0;
        return RaiseError(kErrInvalidParam, "Invalid symbol:%s, len(symbol):%zu <= 0", symbol,
                          size_t{0});
    }
    // The split goes into a local, so the caller's parts stay untouched on every failure.
    SymbolView found;
    SplitSymbolView(symbol, &found);
    // Exactly two parts: exactly one '.'.
    const bool one_dot = symbol[found.market_len] == '.' && found.code[found.code_len] == '\0';
    // "SH" fails because symbol[2] is NUL rather than '.'. "SH.1.2" fails because the code ends at
    // a '.' rather than at NUL.
    if (!one_dot)
        return RaiseError(kErrInvalidParam,
                          "Invalid symbol:%s, format is market.code, for example SH.600000",
                          symbol);
    if (found.market_code == 0)
        return RaiseError(kErrInvalidParam, "Invalid market in symbol:%s", symbol);
    if (parts != nullptr) *parts = found;
    return 0;
}

int CheckSymbol(const char* symbol, std::vector<std::string>* parts, bool required) {
    SymbolView found;
    // Acts as a marker: CheckSymbolView leaves found alone for an empty symbol that is not
    // required. A filled view always has a nonzero market_code, so -1 means nothing was split and
    // the caller's vector must not be cleared.
    found.market_code = -1;
    if (int rc = CheckSymbolView(symbol, required, &found)) return rc;
    if (parts != nullptr && found.market_code != -1) {
        parts->clear();
        parts->emplace_back(found.market, found.market_len);
        parts->emplace_back(found.code, found.code_len);
    }
    return 0;
}

// A null market fails even when not required; an empty one fails only when required.
int CheckMarket(const char* market, bool required) {
    if (market == nullptr || (market[0] == '\0' && required))
        return RaiseError(kErrInvalidParam, "Invalid param, market is null");
    if (market[0] == '\0') return 0;
    if (GetMarketCode(market) == 0)
        return RaiseError(kErrInvalidParam, "Invalid market param:%s", market);
    return 0;
}

int CheckOrderFields(int32_t index, const char* symbol, int order_type, int side, int64_t volume) {
    SymbolView parts;
    if (int rc = CheckSymbolView(symbol, true, &parts)) return rc;
    // Cast for the %.*s precision, because the market part is not NUL-terminated.
    const int market_len = static_cast<int>(parts.market_len);
    // Checked before the range, so order_type 20 with side 17 reports the limit-only error rather
    // than the range error.
    if (order_type != 1 && IsLimitOnlySide(side))
        return RaiseError(kErrInvalidParam,
                          "Invalid order[%d], order_type:%d is not OrderType_LMT for order_side:%d",
                          index, order_type, side);
    if (order_type < kOrderTypeMin || order_type > kOrderTypeMax)
        return RaiseError(kErrInvalidParam,
                          "Invalid order[%d], order_type:%d < %d or order_type:%d > %d", index,
                          order_type, kOrderTypeMin, order_type, kOrderTypeMax);
    const int market = parts.market_code;
    // The HK rule works both ways. Market 12 with order type 1 fails here, and a non-HK market
    // with order type 10 fails at the next check.
    if (IsHkMarket(market) && !IsHkOrderType(order_type))
        return RaiseError(kErrInvalidParam,
                          "Invalid order[%d], order_type:%d must in [%d,%d] for market:%.*s", index,
                          order_type, kHkOrderTypeMin, kHkOrderTypeMax, market_len, parts.market);
    if (!IsHkMarket(market) && IsHkOrderType(order_type))
        return RaiseError(kErrInvalidParam,
                          "Invalid order[%d], order_type:%d must not in [%d,%d] for market:%.*s",
                          index, order_type, kHkOrderTypeMin, kHkOrderTypeMax, market_len,
                          parts.market);
    // The side range is checked last among the enumerations, so a bad order type is reported first
    // when both are wrong.
    if (side < kSideMin || side > kSideMax)
        return RaiseError(kErrInvalidParam, "Invalid order[%d], side:%d < %d or side:%d > %d",
                          index, side, kSideMin, side, kSideMax);
    if (volume <= 0)
        return RaiseError(kErrInvalidParam, "Invalid order[%d], volume:%lld", index,
                          static_cast<long long>(volume));
    return 0;
}

int CheckCancelItemFor(int32_t trade_system_type, CancelReq* item, int32_t index, bool* attach) {
    if (item == nullptr)
        return RaiseError(kErrInvalidParam, "Invalid cancel[%d], cancel is null", index);
    if (item->order_id[0] == '\0')
        return RaiseError(kErrInvalidParam, "Invalid cancel[%d], len(order_id):%zu", index,
                          size_t{0});
    int t = trade_system_type;
    // Only the thousands part selects the back end: 5003 becomes 5 and 9000 becomes 9, while 4
    // stays 4.
    if (t >= 1000) t /= 1000;
    // Back ends that cancel against the full description of the order.
    const bool wants_target = t == 4 || t == 5 || t == 6 || t == 8 || t == 9;
    // All four fields must be nonzero. A partial description skips the target checks, and *attach
    // is then left as the caller set it, never written false.
    const bool described =
        item->symbol[0] != '\0' && item->side != 0 && item->volume != 0 && item->order_type != 0;
    if (wants_target && described) {
        // The symbol array may fill its whole width without a NUL, so it is copied into a bounded
        // text first.
        const FieldText<sizeof(item->symbol)> symbol(item->symbol);
        if (int rc = CheckSymbolView(symbol.c_str(), true, nullptr)) return rc;
        if (item->side < kSideMin || item->side > kSideMax)
            return RaiseError(kErrInvalidParam, "Invalid cancel[%d], side:%d < %d or side:%d > %d",
                              index, item->side, kSideMin, item->side, kSideMax);
        // Only negatives are tested here; zero was already excluded by described, so a checked
        // volume is positive.
        if (item->volume < 0)
            return RaiseError(kErrInvalidParam, "Invalid cancel[%d], volume:%lld", index,
                              static_cast<long long>(item->volume));
        if (attach != nullptr) *attach = true;
    }
    // These NULs are written on every successful path, whether or not the item is described, which
    // bounds both client ids to one less than their array size.
    item->cl_order_id[sizeof(item->cl_order_id) - 1] = '\0';
    item->cl_cancel_id[sizeof(item->cl_cancel_id) - 1] = '\0';
    return 0;
}

int CheckOrderFlag(int16_t order_flag, int32_t index) {
    // The unsigned cast makes negatives large, so -1 becomes 65535 and fails. Values 0 through 7
    // pass.
    if (static_cast<uint16_t>(order_flag) > 7)
        return RaiseError(kErrInvalidParam, "Invalid order[%d], order_flag:%d not in [%d,%d] range",
                          index, order_flag, 1, 7);
    return 0;
}

int CheckOrderTypeSide(const char* symbol, int16_t order_type, int16_t side) {
    SymbolView parts;
    if (int rc = CheckSymbolView(symbol, true, &parts)) return rc;
    // Sides 17 and 18 skip the order type range entirely, but the HK market rule below still
    // applies to them. Non-HK markets get no reverse check here.
    if (side != 17 && side != 18 && (order_type < 1 || order_type > 11))
        return RaiseError(kErrInvalidParam,
                          "Invalid order_type, order_type:%d < %d or order_type:%d > %d",
                          order_type, 1, order_type, 11);
    if (IsHkMarket(parts.market_code) && !IsHkOrderType(order_type))
        return RaiseError(kErrInvalidParam,
                          "Invalid order_type, order_type:%d must in [%d, %d] for market:%.*s",
                          order_type, kHkOrderTypeMin, kHkOrderTypeMax,
                          static_cast<int>(parts.market_len), parts.market);
    if (side < kSideMin || side > kSideMax)
        return RaiseError(kErrInvalidParam, "Invalid side, side:%d < %d or side:%d > %d", side,
                          kSideMin, side, kSideMax);
    return 0;
}

int CheckOrderSide(int32_t side, bool required) {
    // Zero means "not given", so it passes unless the side is required.
    if (side == 0) {
        if (!required) return 0;
        return RaiseError(kErrInvalidParam, "Invalid param, orderSide must input and not be 0");
    }
    if (side < kSideMin || side > kSideMax)
        return RaiseError(kErrInvalidParam, "Invalid orderSide param:%d", side);
    return 0;
}

int CheckNotEmpty(const char* value, const char* name) {
    if (name == nullptr) name = "order_id";
    if (value == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, %s is null", name);
    if (value[0] == '\0')
        return RaiseError(kErrInvalidParam, "Invalid param, len(%s):%zu <= 0", name, size_t{0});
    return 0;
}

int CheckQueryNum(int32_t query_num, int32_t max) {
    // Max 0 or 1000 both become 500. With max 500, query_num 501 fails with kErrExceedMax, not
    // kErrInvalidParam.
    if (max < 1 || max > kMaxQueryNum) max = kMaxQueryNum;
    if (query_num <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, query_num:%d <= 0", query_num);
    if (query_num > max)
        return RaiseError(kErrExceedMax, "Exceed max num, query_num:%d > max:%d", query_num, max);
    return 0;
}

int CheckDateRange(int32_t start_date, int32_t end_date) {
    if (start_date <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, start_date:%d <= 0", start_date);
    if (end_date <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, end_date:%d <= 0", end_date);
    // Dates are compared as plain integers, which follows calendar order when both use the
    // year-month-day digit layout that MonthDayPlausible assumes.
    if (end_date < start_date)
        return RaiseError(kErrInvalidParam, "Invalid param, end_date:%d < start_date:%d", end_date,
                          start_date);
    // A malformed month or day reads like a missing date.
    if (!MonthDayPlausible(start_date))
        return RaiseError(kErrInvalidParam, "Invalid param, start_date:%d <= 0", start_date);
    if (!MonthDayPlausible(end_date))
        return RaiseError(kErrInvalidParam, "Invalid param, end_date:%d <= 0", end_date);
    return 0;
}

int CheckTerminalInfo(const char* terminal_info) {
    if (terminal_info == nullptr)
        return RaiseError(kErrInvalidParam, "Invalid param, terminal_info is null");
    if (terminal_info[0] == '\0')
        return RaiseError(kErrInvalidParam, "Invalid param, len(terminal_info):%zu", size_t{0});
    return 0;
}

int CheckTransferValue(int64_t transfer_value) {
    // The minimum is checked first: 50 fails here, while 250 passes it and fails the
    // multiple-of-100 check.
    if (transfer_value < 100)
        return RaiseError(kErrInvalidParam, "Invalid param, transfer_value:%lld < min_value:100",
                          static_cast<long long>(transfer_value));
    if (transfer_value % 100 != 0) {
        // Like every error text, this one reaches the caller in the ANSI code page.
        static const std::string not_whole = ec::Utf8ToAnsi("不是最小单位(100)的整数倍");
        return RaiseError(kErrInvalidParam, "Invalid param, transfer_value:%lld%s",
                          static_cast<long long>(transfer_value), not_whole.c_str());
    }
    return 0;
}

int CheckCurrencyType(int32_t currency_type) {
    // The two int32 extremes are accepted alongside 0..3.
    const bool ok = (currency_type >= 0 && currency_type <= 3) || currency_type == INT32_MIN ||
                    currency_type == INT32_MAX;
    if (!ok) return RaiseError(kErrInvalidParam, "Invalid param, currency_type:%d ", currency_type);
    return 0;
}

int CheckCreditDirect(char credit_direct) {
    // Unlike qry_direct, a NUL is accepted here.
    if (credit_direct != '\0' && credit_direct != '0' && credit_direct != '1')
        return RaiseError(kErrInvalidParam, "Invalid param, credit_direct:%c", credit_direct);
    return 0;
}

int CheckQryDirect(char qry_direct) {
    if (qry_direct != '0' && qry_direct != '1')
        return RaiseError(kErrInvalidParam, "Invalid param, qry_direct:%c", qry_direct);
    return 0;
}

int CheckBiddingMatchType(int16_t value, bool required) {
    // Zero means "not given"; a nonzero value must lie in 1..3 even when not required.
    if (value == 0) {
        if (!required) return 0;
        return RaiseError(kErrInvalidParam, "Invalid BiddingMatchType:%d, in the required scenario",
                          value);
    }
    if (value < 1 || value > 3)
        return RaiseError(kErrInvalidParam, "Invalid BiddingMatchType value:%d ", value);
    return 0;
}

int CheckBondApplyId(int16_t value, bool required) {
    if (value == 0) {
        if (!required) return 0;
        return RaiseError(kErrInvalidParam, "Invalid BondApplyId:%d, in the required scenario",
                          value);
    }
    // Only 410..417 and 430 are accepted.
    if (!((value >= 410 && value <= 417) || value == 430))
        return RaiseError(kErrInvalidParam, "Invalid BondApplyId value:%d ", value);
    return 0;
}

int CheckQytEntrustStatus(int16_t value, bool required) {
    if (value == 0) {
        if (!required) return 0;
        return RaiseError(kErrInvalidParam, "Invalid QytEntrustStatus:%d, in the required scenario",
                          value);
    }
    if (value < 1 || value > 6)
        return RaiseError(kErrInvalidParam, "Invalid QytEntrustStatus value:%d ", value);
    return 0;
}

int CheckPaperType(char value, bool required) {
    // A space, not NUL, means "not given". A NUL is outside every accepted range and fails.
    if (value == ' ') {
        if (!required) return 0;
        return RaiseError(kErrInvalidParam, "Invalid PaperType:%c, in the required scenario",
                          value);
    }
    const bool ok = (value >= '1' && value <= '7') || value == 'A' || value == 'B' ||
                    (value >= 'a' && value <= 'f') || value == 'z';
    if (!ok) return RaiseError(kErrInvalidParam, "Invalid PaperType value:%c ", value);
    return 0;
}

int CheckJzqsMultiMarketList(const char* list, bool required, char delimiter) {
    if (list == nullptr || (list[0] == '\0' && required))
        return RaiseError(kErrInvalidParam, "Invalid param, jzqsMultiMarketList is null");
    if (list[0] == '\0') return 0;
    for (const std::string& item : SplitTrimmed(list, delimiter)) {
        // Each item is checked as a required market, and a failure is re-raised naming both the
        // whole list and the offending item.
        if (CheckMarket(item.c_str(), true) != 0)
            return RaiseError(kErrInvalidParam,
                              "Invalid param, jzqsMultiMarketList[%s] has invalid market:[%s]",
                              list, item.c_str());
    }
    return 0;
}

int CheckMultiOrderSideList(const char* list, bool required, char delimiter) {
    if (list == nullptr || (list[0] == '\0' && required))
        return RaiseError(kErrInvalidParam, "Invalid param, multiOrderSideList is null");
    if (list[0] == '\0') return 0;
    // The whole raw list is scanned before splitting, so a letter anywhere fails, even inside an
    // item that would parse.
    for (const char* p = list; *p != '\0'; ++p) {
        if (IsAsciiLetter(*p))
            return RaiseError(kErrInvalidParam,
                              "Invalid param, multiOrderSideList has invalid char:[%c]", *p);
    }
    for (const std::string& item : SplitTrimmed(list, delimiter)) {
        long long v = AtoiValue(item);
        // A value beyond int is no side at all.
        int side = (v < INT_MIN || v > INT_MAX) ? INT_MAX : static_cast<int>(v);
        // required is passed down, so an item reading 0 passes unless the list is required.
        if (CheckOrderSide(side, required) != 0)
            return RaiseError(kErrInvalidParam,
                              "Invalid param, multiOrderSideList[%s] has invalid side:[%s]", list,
                              item.c_str());
    }
    return 0;
}

int CheckSItemList(const char* list, bool required, char delimiter) {
    if (list == nullptr || (list[0] == '\0' && required))
        return RaiseError(kErrInvalidParam, "Invalid param, sItemList is null");
    if (list[0] == '\0') return 0;
    for (const std::string& item : SplitTrimmed(list, delimiter)) {
        long long v = AtoiValue(item);
        // Values beyond int16 are refused rather than wrapped into the range.
        int16_t status = (v < INT16_MIN || v > INT16_MAX) ? INT16_MAX : static_cast<int16_t>(v);
        if (CheckQytEntrustStatus(status, required) != 0)
            return RaiseError(kErrInvalidParam,
                              "Invalid param, sItemList[%s] has invalid item:[%s]", list,
                              item.c_str());
    }
    return 0;
}

}  // namespace ZOR
