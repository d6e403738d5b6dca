// Argument checks shared by the operations of every trading interface
// (internal).
//
// One convention for all: 0 on success with the calling thread's ErrorInfo
// untouched; on the first failure the code and text go into that record, the
// text is logged at error level and the code is returned (14001 unless said
// otherwise). The validators never clear the record: the operation clears it
// before it starts checking. They run on any application thread.
//
// Char arrays of the caller's structs are read within their declared widths.
// The only writes into a caller's struct are the NULs that bound the client
// ids to 32 characters (CheckOrderItem, CheckCancelItem,
// CheckETFSubscriptCancelReq), done on success.
//
//   ClearLastError();
//   if (int rc = CheckSession(session, request_id)) return rc;
//   if (int rc = CheckOrderItem(req, 0)) return rc;
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "ZorTraderCommon.h"

namespace ZOR {

class TraderCommonImpl;

// Session checks (need the session's link state).
// 14009 when not connected; the gateway-login error when connected but not
// logged in to the gateway (its text is written even when that code is 0 and
// the check passes); 14001 for request id 0.
int CheckSession(TraderCommonImpl* session, int32_t request_id);
// CheckSession, then 14001 "Invalid param, req is null" for a null request.
int CheckRequest(TraderCommonImpl* session, const void* req, int32_t request_id);

// "market.code" with a known market name (any letter case). On success
// `parts` (when given) receives exactly the market part as written and the
// code part. An empty symbol passes when not required, leaving parts alone.
int CheckSymbol(const char* symbol, std::vector<std::string>* parts, bool required);

// The two parts of a checked symbol, pointing into the checked text (no
// copy); market_code is the market part's number.
struct SymbolView {
    const char* market = nullptr;
    size_t market_len = 0;
    const char* code = nullptr;
    size_t code_len = 0;
    int32_t market_code = 0;
};
// CheckSymbol without heap allocation (the order path checks every order):
// the same checks and texts; `parts` is filled on success of a non-empty
// symbol and left alone otherwise.
int CheckSymbolView(const char* symbol, bool required, SymbolView* parts);
// Splits a symbol at its first '.' (no check): the market part before it,
// the code up to the next '.' or the end; no '.' gives an empty code. The
// market part's number (0 when unknown) goes into market_code.
void SplitSymbolView(const char* symbol, SymbolView* parts);

// A caller's char array as a NUL-terminated text of at most N
// characters, read within its declared width, without heap allocation.
template <size_t N>
class FieldText {
public:
    explicit FieldText(const char (&field)[N]) {
        const size_t n = FieldLen(field);
        for (size_t i = 0; i < n; ++i) text_[i] = field[i];
        text_[n] = '\0';
    }
    const char* c_str() const { return text_; }

private:
    char text_[N + 1];
};
int CheckMarket(const char* market, bool required);

// Order item check on an already bounded symbol; index prefixes every text.
int CheckOrderFields(int32_t index, const char* symbol, int order_type, int side, int64_t volume);

// Instantiated for every order struct with the fields cl_order_id (char[33]),
// symbol (char[33]), order_type, side and volume.
template <typename Order>
int CheckOrderItem(Order* item, int32_t index) {
    if (item == nullptr)
        return RaiseError(kErrInvalidParam, "Invalid order[%d], order is null", index);
    const FieldText<sizeof(item->symbol)> symbol(item->symbol);
    int rc = CheckOrderFields(index, symbol.c_str(), item->order_type, item->side, item->volume);
    if (rc != 0) return rc;
    item->cl_order_id[sizeof(item->cl_order_id) - 1] = '\0';
    return 0;
}

// Cancel item check for a session whose back-end system type is
// `trade_system_type`: sets *attach when that system needs the target order
// and the item describes it completely.
int CheckCancelItemFor(int32_t trade_system_type, CancelReq* item, int32_t index, bool* attach);
int CheckCancelItem(TraderCommonImpl* session, CancelReq* item, int32_t index, bool* attach);

int CheckOrderFlag(int16_t order_flag, int32_t index);
int CheckOrderTypeSide(const char* symbol, int16_t order_type, int16_t side);
int CheckOrderSide(int32_t side, bool required);
// name null reads as "order_id".
int CheckNotEmpty(const char* value, const char* name);
// max outside 1..500 counts as 500; above max gives 14027.
int CheckQueryNum(int32_t query_num, int32_t max);
int CheckDateRange(int32_t start_date, int32_t end_date);
int CheckTerminalInfo(const char* terminal_info);
int CheckTransferValue(int64_t transfer_value);
int CheckCurrencyType(int32_t currency_type);
int CheckCreditDirect(char credit_direct);
int CheckQryDirect(char qry_direct);
int CheckBiddingMatchType(int16_t value, bool required);
int CheckBondApplyId(int16_t value, bool required);
int CheckQytEntrustStatus(int16_t value, bool required);
int CheckPaperType(char value, bool required);

// For the ETF subscription-cancel request struct (fields order_id,
// cl_order_id, cl_cancel_id, each char[33]).
template <typename Req>
int CheckETFSubscriptCancelReq(Req* req) {
    if (req == nullptr)
        return RaiseError(kErrInvalidParam, "Invalid ETFSubscriptCancelReq, cancel is null");
    if (req->order_id[0] == '\0')
        return RaiseError(kErrInvalidParam, "Invalid ETFSubscriptCancelReq, len(order_id):%zu",
                          size_t{0});
    req->cl_order_id[sizeof(req->cl_order_id) - 1] = '\0';
    req->cl_cancel_id[sizeof(req->cl_cancel_id) - 1] = '\0';
    return 0;
}

// Delimited lists; items are trimmed of spaces and checked in order.
int CheckJzqsMultiMarketList(const char* list, bool required, char delimiter);
int CheckMultiOrderSideList(const char* list, bool required, char delimiter);
int CheckSItemList(const char* list, bool required, char delimiter);

}  // namespace ZOR
