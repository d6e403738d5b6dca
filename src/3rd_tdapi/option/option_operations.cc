// The option order operations (exercise and its cancel, combination orders,
// combination exercise and its cancel, stock lock, stock position transfer)
// and their validators. Each runs on the calling thread: clear the thread's
// ErrorInfo, check the session, check the request, fill the request message
// and queue it with SendReq.
//
// Every char array of a request struct is read within its declared width;
// ids and codes go into the messages as UTF-8 (ASCII unchanged).
#include <cctype>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "3rd_tdapi/option/option_messages.h"
#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/validators.h"
#include "ec/text.h"

namespace ZOR {

namespace {


// CheckSymbol on a caller's array: on success parts = {market, code}.
template <size_t N>
int CheckSymbolField(const char (&field)[N], std::vector<std::string>* parts) {
    return CheckSymbol(RawField(field).c_str(), parts, true);
}

// Both bounds are inclusive. With low 1 and high 3, a value of 3 returns 0, while 0 or 4 raises
// kErrInvalidParam. The result of RaiseError is returned, and every caller passes it straight back
// to its own caller.
int CheckRange(const char* name, int value, int low, int high) {
    if (value >= low && value <= high) return 0;
    return RaiseError(kErrInvalidParam, "Invalid %s:%d not in [%d,%d] range", name, value, low,
                      high);
}

}  // namespace

// ---------------------------------------------------------------- validators

int OptionTraderApiImpl::CheckCombType(int comb_type) {
    // Accepts 1, 2 or 3. CheckCombOrder adds a further rule: types 2 and 3 also need a non-empty
    // exch_comb_id.
    return CheckRange("comb_type", comb_type, 1, 3);
}

int OptionTraderApiImpl::CheckCombStrategy(int comb_strategy) {
    // Accepts 1 through 7. SendByAnySymbol calls it without an object, so it uses no instance
    // state. The list queries skip it for 0, but QuerySplitCombMarginDifference applies it
    // directly, so 0 is refused there.
    return CheckRange("comb_strategy", comb_strategy, 1, 7);
}

int OptionTraderApiImpl::CheckTransferType(int transfer_type) {
    // Accepts 1 through 4. TransferStockPosition is its only caller in this file.
    return CheckRange("transfer_type", transfer_type, 1, 4);
}

int OptionTraderApiImpl::CheckTransferSide(int transfer_side) {
    // Accepts 1 through 9. QueryTransferStockPositionHistory lets 0 through as "any side" before
    // calling this, whereas TransferStockPosition calls it for every value.
    return CheckRange("transfer_side", transfer_side, 1, 9);
}

// The checks run in a fixed order: null, symbol, comb_type, comb_strategy, volume, then
// exch_comb_id. The first failure returns, so later fields are never looked at. Reordering them
// changes which error a caller sees when several fields are bad.
int OptionTraderApiImpl::CheckCombOrder(CombOrderReq* order) {
    if (order == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, order is null");
    // Parts is null because only validity is checked here. CombOrder must run the symbol check
    // again to get the market and code.
    if (int rc = CheckSymbolField(order->symbol, nullptr)) return rc;
    if (int rc = CheckCombType(order->comb_type)) return rc;
    if (int rc = CheckCombStrategy(order->comb_strategy)) return rc;
    // The volume is printed through long long so the format matches whatever integer width the
    // field has.
    if (order->volume <= 0)
        return RaiseError(kErrInvalidParam, "Invalid order.volume:%lld",
                          static_cast<long long>(order->volume));
    // Combination types 2 and 3 need an exchange combination id, while type 1 may leave it empty.
    // The message prints an empty string because the field holds no characters.
    if ((order->comb_type == 2 || order->comb_type == 3) && FieldLen(order->exch_comb_id) == 0)
        return RaiseError(kErrInvalidParam, "Invalid exch_comb_id:%s for comb_type:%d", "",
                          order->comb_type);
    // This writes into the caller's struct. The last byte of cl_order_id becomes a terminator, so
    // an id that fills the whole array reaches the message one character shorter.
    order->cl_order_id[sizeof(order->cl_order_id) - 1] = '\0';
    return 0;
}

// ---------------------------------------------------------------- exercise

int OptionTraderApiImpl::Exercise(ExerciseReq* req, int request_id) {
    ClearLastError();
    // The session is checked before the request. So when the session is unusable and req is also
    // null, the session error is the one reported.
    if (int rc = CheckSession(&_session, request_id)) return rc;
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts)) return rc;
    // Only exercise type 1 passes. The message below is therefore given the constant 1 rather than
    // the caller's field.
    if (req->exercise_type != 1)
        return RaiseError(kErrInvalidParam, "Invalid exercise_type:%d != %d", req->exercise_type,
                          1);

    biz_adapter::ExerciseRequest msg;
    // Parts[0] is the market text, turned into its numeric code, and parts[1] is the instrument
    // code. Both exist only because CheckSymbolField succeeded above.
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
    msg.set_exercise_type(1);
    msg.set_qty(req->qty);
    msg.set_cl_order_id(Utf8Field(req->cl_order_id));
    return SendReq(&_session, msg, biz_adapter::kExerciseRequest, request_id);
}

// Shared by CancelExercise and CancelCombExercise. Request selects the message class. Req is the
// caller's struct, which must have counter_order_id, cl_order_id and cl_cancel_id arrays.
template <typename Request, typename Req>
int OptionTraderApiImpl::SendCancel(Req* req, int32_t msgtype, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    // A null request reads as a missing order id (its text names the field).
    if (int rc = CheckNotEmpty(req == nullptr ? nullptr : RawField(req->counter_order_id).c_str(),
                               "order_id"))
        return rc;

    Request msg;
    // Req is non-null here. A null req handed CheckNotEmpty a null pointer, and the function
    // returned above.
    msg.set_counter_order_id(Utf8Field(req->counter_order_id));
    // The two optional ids are left unset rather than sent as empty strings when their arrays
    // begin with a terminator.
    if (FieldLen(req->cl_order_id) > 0) msg.set_cl_order_id(Utf8Field(req->cl_order_id));
    if (FieldLen(req->cl_cancel_id) > 0) msg.set_cl_cancel_id(Utf8Field(req->cl_cancel_id));
    return SendReq(&_session, msg, msgtype, request_id);
}

int OptionTraderApiImpl::CancelExercise(CancelExerciseReq* req, int request_id) {
    // CancelExerciseReq travels through the shared cancel path. Only the message class and the
    // type number differ from CancelCombExercise.
    return SendCancel<biz_adapter::CancelExerciseRequest>(req, biz_adapter::kCancelExerciseRequest,
                                                          request_id);
}

int OptionTraderApiImpl::CancelCombExercise(CancelCombExerciseReq* req, int request_id) {
    return SendCancel<biz_adapter::CancelCombExerciseRequest>(
        req, biz_adapter::kCancelCombExerciseRequest, request_id);
}

// ---------------------------------------------------------------- combinations

int OptionTraderApiImpl::CombOrder(CombOrderReq* req, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    // CheckCombOrder performs the null check, so req is known to be non-null before req->symbol is
    // read on the next line.
    if (int rc = CheckCombOrder(req)) return rc;
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts)) return rc;  // passed above: the split

    biz_adapter::CombOrderRequest msg;
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
    // Comb_type and comb_strategy go out only after their range checks. The caller's volume is
    // sent under the message's qty field.
    msg.set_comb_type(req->comb_type);
    msg.set_comb_strategy(req->comb_strategy);
    msg.set_qty(req->volume);
    // This is sent even when empty. CheckCombOrder lets an empty exch_comb_id through only for
    // comb_type 1.
    msg.set_exchange_comb_id(Utf8Field(req->exch_comb_id));
    msg.set_cl_order_id(Utf8Field(req->cl_order_id));
    return SendReq(&_session, msg, biz_adapter::kCombOrderRequest, request_id);
}

int OptionTraderApiImpl::CombExercise(CombExerciseReq* req, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
    std::vector<std::string> call, put;
    // The call leg is checked first. When both symbols are bad, the call leg's error is the one
    // reported.
    if (int rc = CheckSymbolField(req->call_symbol, &call)) return rc;
    if (int rc = CheckSymbolField(req->put_symbol, &put)) return rc;
    // The request has one market for both legs: a put leg elsewhere would be
    // sent under the call leg's market.
    int market = GetMarketCode(call[0].c_str());
    if (GetMarketCode(put[0].c_str()) != market)
        return RaiseError(kErrInvalidParam,
                          "Invalid put_symbol:%s, market differs from call_symbol:%s",
                          RawField(req->put_symbol).c_str(), RawField(req->call_symbol).c_str());

    biz_adapter::CombExerciseRequest msg;
    // Both codes below are sent under this single market code, taken from the call leg.
    msg.set_market(market);
    msg.set_call_code(Utf8Text(call[1]));
    msg.set_put_code(Utf8Text(put[1]));
    msg.set_qty(req->qty);
    msg.set_cl_order_id(Utf8Field(req->cl_order_id));
    return SendReq(&_session, msg, biz_adapter::kCombExerciseRequest, request_id);
}

// ---------------------------------------------------------------- lock and transfer

int OptionTraderApiImpl::LockStock(LockStockReq* req, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, lock_req is null");
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts)) return rc;
    // Lock_type must be 1 or 2, both inclusive.
    if (int rc = CheckRange("lock_type", req->lock_type, 1, 2)) return rc;
    if (req->volume <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, volume:%lld <= 0",
                          static_cast<long long>(req->volume));

    biz_adapter::LockStockRequest msg;
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
    // The caller's volume goes out as qty. It is known to be positive from the check above.
    msg.set_qty(req->volume);
    msg.set_lock_type(req->lock_type);
    msg.set_cl_order_id(Utf8Field(req->cl_order_id));
    return SendReq(&_session, msg, biz_adapter::kLockStockRequest, request_id);
}

// The checks run in order: symbol, transfer_type (1..4), transfer_side (1..9), then a positive
// transfer_qty. Unlike the other operations, no cl_order_id is put into the message.
int OptionTraderApiImpl::TransferStockPosition(TransferStockPositionReq* req, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, transfer_req is null");
    std::vector<std::string> parts;
    if (int rc = CheckSymbolField(req->symbol, &parts)) return rc;
    if (int rc = CheckTransferType(req->transfer_type)) return rc;
    if (int rc = CheckTransferSide(req->transfer_side)) return rc;
    if (req->transfer_qty <= 0)
        return RaiseError(kErrInvalidParam, "Invalid param, transfer_qty:%lld <= 0",
                          static_cast<long long>(req->transfer_qty));

    biz_adapter::TransferStockPositionRequest msg;
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
    msg.set_transfer_qty(req->transfer_qty);
    msg.set_transfer_type(req->transfer_type);
    msg.set_transfer_side(req->transfer_side);
    return SendReq(&_session, msg, biz_adapter::kTransferStockPositionRequest, request_id);
}

// ---------------------------------------------------------------- queries

namespace {

// A query of one order by the counter's id (QueryExercise, QueryCombOrder,
// QueryCombExercise): only counter_order_id is set.
template <typename Request>
int SendByOrderId(TraderCommonImpl* session, const char* order_id, int32_t msgtype,
                  int request_id) {
    ClearLastError();
    if (int rc = CheckSession(session, request_id)) return rc;
    // The id is taken as a C string, not a fixed array. A null or empty id is refused before any
    // message is built.
    if (int rc = CheckNotEmpty(order_id, "order_id")) return rc;
    Request msg;
    // No market or code is set. The counter's order id alone identifies the order.
    msg.set_counter_order_id(Utf8Text(order_id));
    return SendReq(session, msg, msgtype, request_id);
}

// A page of a list: pos_str (read within its width, sent as the back end
// gave it) when not empty, and qry_num in 1..500.
template <typename Request, typename Req>
int SendPage(TraderCommonImpl* session, Req* req, int32_t msgtype, int request_id) {
    ClearLastError();
    // CheckRequest receives the session and the request together. QueryCombOrderList and the other
    // page callers pass their struct straight through.
    if (int rc = CheckRequest(session, req, request_id)) return rc;
    if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
    Request msg;
    // An empty pos_str is left out of the message altogether. In contrast, SendHistoryPage always
    // sets it.
    if (FieldLen(req->pos_str) > 0) msg.set_pos_str(Utf8Field(req->pos_str));
    // Qry_num is always set. It has already passed CheckQueryNum with the limit 500.
    msg.set_qry_num(req->query_num);
    return SendReq(session, msg, msgtype, request_id);
}

// A list of one instrument, the symbol required: market and code.
template <typename Request>
int SendBySymbol(TraderCommonImpl* session, const char* symbol, int32_t msgtype,
                 int request_id) {
    ClearLastError();
    if (int rc = CheckSession(session, request_id)) return rc;
    std::vector<std::string> parts;
    // Unlike SendByAnySymbol, there is no all-instruments case. The text goes straight to
    // CheckSymbol, and market and code are always sent.
    if (int rc = CheckSymbol(symbol, &parts, true)) return rc;
    Request msg;
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_code(Utf8Text(parts[1]));
    return SendReq(session, msg, msgtype, request_id);
}

// How an optional symbol argument is read: kNullOrEmptyIsAll (a null or an
// empty text asks for every instrument) or kNullIsAll (only null does; an
// empty text is refused). A given symbol must be valid.
enum class AnySymbol { kNullOrEmptyIsAll, kNullIsAll };

// Checks an optional symbol; on success `parts` is empty (all instruments)
// or {market, code}.
int CheckAnySymbol(const char* symbol, AnySymbol any, std::vector<std::string>* parts) {
    // Parts is cleared first. Otherwise, when an early return means all instruments, contents left
    // in the caller's vector could be read as a symbol.
    parts->clear();
    // For example, "" with kNullOrEmptyIsAll returns 0 with parts empty, meaning all instruments.
    // "" with kNullIsAll falls through to CheckSymbol. A null symbol returns 0 under either
    // policy.
    if (symbol == nullptr || (symbol[0] == '\0' && any == AnySymbol::kNullOrEmptyIsAll)) return 0;
    return CheckSymbol(symbol, parts, true);
}

// The instrument of a request: its market and its code (or contract_id).
template <typename Request>
void SetInstrument(Request* msg, const std::vector<std::string>& parts) {
    // This is called only with non-empty parts, so parts[0] and parts[1] both exist.
    msg->set_market(GetMarketCode(parts[0].c_str()));
    // The choice is made at compile time. The two contract-info requests name the instrument
    // contract_id; every other request uses code. The branch not taken is discarded, so other
    // message classes need no set_contract_id.
    if constexpr (std::is_same_v<Request, biz_adapter::QueryContractInfoRequest> ||
                  std::is_same_v<Request, biz_adapter::QueryCombContractInfoRequest>) {
        msg->set_contract_id(Utf8Text(parts[1]));
    } else {
        msg->set_code(Utf8Text(parts[1]));
    }
}

// A list of one instrument or of all: market and code only with a symbol;
// a comb_strategy (0 for any, else 1..7) where the request has one.
template <typename Request>
int SendByAnySymbol(TraderCommonImpl* session, const char* symbol, AnySymbol any,
                    int32_t msgtype, int request_id, const int* comb_strategy = nullptr) {
    ClearLastError();
    if (int rc = CheckSession(session, request_id)) return rc;
    std::vector<std::string> parts;
    if (int rc = CheckAnySymbol(symbol, any, &parts)) return rc;
    // A strategy of 0 means any and skips the range check. A null pointer, for requests without a
    // strategy, skips the check as well.
    if (comb_strategy != nullptr && *comb_strategy != 0)
        if (int rc = OptionTraderApiImpl::CheckCombStrategy(*comb_strategy)) return rc;
    Request msg;
    // Without a symbol, neither market nor code is set, so the request covers all instruments.
    if (!parts.empty()) SetInstrument(&msg, parts);
    // These three requests always get comb_strategy, including 0. Their callers in this file
    // always pass a pointer, so the dereference is never of the null default. Other instantiations
    // do not compile this branch.
    if constexpr (std::is_same_v<Request, biz_adapter::QueryCombPositionListRequest> ||
                  std::is_same_v<Request, biz_adapter::QueryCombContractInfoRequest> ||
                  std::is_same_v<Request, biz_adapter::QueryCombPositionSubDetailListRequest>) {
        msg.set_comb_strategy(*comb_strategy);
    }
    return SendReq(session, msg, msgtype, request_id);
}

// A history page position: the caller's pos_str read within its width as
// a signed decimal (leading white space skipped, reading stops at the first
// non-digit, no digits read as 0). The value saturates instead of
// overflowing and is clamped to the int32 range it is shown in.
template <size_t N>
int32_t ReadPosition(const char (&pos_str)[N]) {
    size_t i = 0;
    while (i < N && pos_str[i] != '\0' && isspace(static_cast<unsigned char>(pos_str[i]))) ++i;
    bool negative = false;
    // Worked example: for "  -12" the two spaces are skipped, the sign sets negative, the digits
    // give 12, and the result is -12.
    if (i < N && (pos_str[i] == '+' || pos_str[i] == '-')) negative = pos_str[i++] == '-';
    int64_t value = 0;
    for (; i < N && pos_str[i] >= '0' && pos_str[i] <= '9'; ++i) {
        // (INT64_MAX - 9) / 10 is the largest value for which value * 10 + 9 cannot overflow. Past
        // it, value is pinned at INT64_MAX, and later digits keep it there.
        if (value <= (INT64_MAX - 9) / 10) value = value * 10 + (pos_str[i] - '0');
        else value = INT64_MAX;
    }
    // Negating a value that is at most INT64_MAX stays within int64, so this line cannot overflow.
    if (negative) value = -value;
    // For example, "3000000000" parses to 3000000000, which exceeds INT32_MAX, so 2147483647 is
    // returned.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A history page request: dates, then (where `pos_name` names the request)
// a positive pos_str, then query_num; the request gets the dates, pos_str
// as written (also when empty) and qry_num.
template <typename Request, typename Req>
int SendHistoryPage(TraderCommonImpl* session, Req* req, const char* pos_name, int32_t msgtype,
                    int request_id) {
    ClearLastError();
    if (int rc = CheckRequest(session, req, request_id)) return rc;
    if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
    // A null pos_name skips the position rule entirely. In this file, only
    // QueryOptionSettlementHistory passes null.
    if (pos_name != nullptr) {
        const int32_t pos = ReadPosition(req->pos_str);
        // Empty text, "abc" and "0" all read as 0, and "-5" reads as -5; each of these is refused.
        // "10" passes. Only the parsed number is checked; it is not what gets sent.
        if (pos <= 0)
            return RaiseError(kErrInvalidParam, "Invalid %s, pos_str is null or pos_str:%d <= 0",
                              pos_name, pos);
    }
    if (int rc = CheckQueryNum(req->query_num, 500)) return rc;
    Request msg;
    // Only the appointment-history request has a currency_type field. For the other message
    // classes, this line is not compiled.
    if constexpr (std::is_same_v<Request, biz_adapter::QueryExerciseAppointmentHistoryRequest>)
        msg.set_currency_type(req->currency_type);
    msg.set_begin_date(req->begin_date);
    msg.set_end_date(req->end_date);
    // The caller's text is sent as written, even when empty. This differs from SendPage, which
    // omits an empty pos_str.
    msg.set_pos_str(Utf8Field(req->pos_str));
    msg.set_qry_num(req->query_num);
    return SendReq(session, msg, msgtype, request_id);
}

}  // namespace

int OptionTraderApiImpl::QueryExercise(const char* order_id, int request_id) {
    // A single exercise is looked up by the counter's order id. The answer comes through the
    // QueryExercise row as one record.
    return SendByOrderId<biz_adapter::QueryExerciseRequest>(
        &_session, order_id, biz_adapter::kQueryExerciseRequest, request_id);
}

int OptionTraderApiImpl::QueryExerciseList(QueryExerciseListReq* req, int request_id) {
    return SendPage<biz_adapter::QueryExerciseListRequest>(
        &_session, req, biz_adapter::kQueryExerciseListRequest, request_id);
}

int OptionTraderApiImpl::QueryLockStockList(const char* symbol, int request_id) {
    // This overload and the page overload below send the same message type. This one fills market
    // and code; the page overload fills pos_str and qry_num.
    return SendBySymbol<biz_adapter::QueryLockStockListRequest>(
        &_session, symbol, biz_adapter::kQueryLockStockListRequest, request_id);
}

int OptionTraderApiImpl::QueryLockStockList(QueryLockStockListReq* req, int request_id) {
    return SendPage<biz_adapter::QueryLockStockListRequest>(
        &_session, req, biz_adapter::kQueryLockStockListRequest, request_id);
}

int OptionTraderApiImpl::QueryCombOrder(const char* order_id, int request_id) {
    // One combination order is queried with the list request type, setting only counter_order_id.
    // Its answer therefore arrives through the QueryCombOrderList row.
    return SendByOrderId<biz_adapter::QueryCombOrderListRequest>(
        &_session, order_id, biz_adapter::kQueryCombOrderListRequest, request_id);
}

int OptionTraderApiImpl::QueryCombOrderList(const char* symbol, int request_id) {
    return SendBySymbol<biz_adapter::QueryCombOrderListRequest>(
        &_session, symbol, biz_adapter::kQueryCombOrderListRequest, request_id);
}

int OptionTraderApiImpl::QueryCombOrderList(QueryCombOrderListReq* req, int request_id) {
    return SendPage<biz_adapter::QueryCombOrderListRequest>(
        &_session, req, biz_adapter::kQueryCombOrderListRequest, request_id);
}

int OptionTraderApiImpl::QueryCombExercise(const char* order_id, int request_id) {
    // Like QueryCombOrder, a single combination exercise goes out as the list request, with only
    // the counter's order id set.
    return SendByOrderId<biz_adapter::QueryCombExerciseListRequest>(
        &_session, order_id, biz_adapter::kQueryCombExerciseListRequest, request_id);
}

int OptionTraderApiImpl::QueryCombExerciseList(QueryCombExerciseListReq* req, int request_id) {
    return SendPage<biz_adapter::QueryCombExerciseListRequest>(
        &_session, req, biz_adapter::kQueryCombExerciseListRequest, request_id);
}

int OptionTraderApiImpl::QueryStockPosition(int request_id, const char* symbol) {
    // A null or empty symbol asks for stock positions of every instrument.
    return SendByAnySymbol<biz_adapter::QueryStockPositionRequest>(
        &_session, symbol, AnySymbol::kNullOrEmptyIsAll, biz_adapter::kQueryStockPositionRequest,
        request_id);
}

int OptionTraderApiImpl::QueryLockPositionList(int request_id, const char* symbol) {
    return SendByAnySymbol<biz_adapter::QueryLockPositionListRequest>(
        &_session, symbol, AnySymbol::kNullOrEmptyIsAll,
        biz_adapter::kQueryLockPositionListRequest, request_id);
}

int OptionTraderApiImpl::QueryPositionLimits(int request_id, const char* symbol) {
    // KNullIsAll applies here: only a null symbol means all instruments, and an empty string is
    // refused by CheckSymbol.
    return SendByAnySymbol<biz_adapter::QueryPositionLimitsRequest>(
        &_session, symbol, AnySymbol::kNullIsAll, biz_adapter::kQueryPositionLimitsRequest,
        request_id);
}

int OptionTraderApiImpl::QueryOptionInquiryStockPositions(int request_id, const char* symbol) {
    // This one uses SendBySymbol rather than SendByAnySymbol, so a symbol is required and there is
    // no all-instruments form.
    return SendBySymbol<biz_adapter::QueryOptionInquiryStockPositionsRequest>(
        &_session, symbol, biz_adapter::kQueryOptionInquiryStockPositionsRequest, request_id);
}

int OptionTraderApiImpl::QueryAmountLimits(const char* market, int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    // The market text is checked before GetMarketCode converts it for the message.
    if (int rc = CheckMarket(market, true)) return rc;
    biz_adapter::QueryAmountLimitsRequest msg;
    msg.set_market(GetMarketCode(market));
    return SendReq(&_session, msg, biz_adapter::kQueryAmountLimitsRequest, request_id);
}

// No session check: request id 0 is allowed (the transport then numbers
// the envelope) and an unusable session is refused by the send itself.
int OptionTraderApiImpl::QueryOptionMarginRisk(int request_id) {
    ClearLastError();
    // The message carries no fields. The account is implied by the session it is sent on.
    biz_adapter::QueryOptionMarginRiskRequest msg;
    return SendReq(&_session, msg, biz_adapter::kQueryOptionMarginRiskRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionMaxOrderVolume(QueryOptionMaxOrderVolumeReq* req,
                                                   int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    // A null request reads as a missing symbol (its text names the field).
    std::vector<std::string> parts;
    if (int rc = CheckSymbol(req == nullptr ? nullptr : RawField(req->symbol).c_str(), &parts,
                             true))
        return rc;
    // 16-bit comparisons after subtracting the lower bound: negative values
    // fall outside the side range.
    if (static_cast<uint16_t>(req->order_type - 9) <= 2)
        return RaiseError(kErrInvalidParam,
                          "Invalid max_order_req, order_type:%d must not in [%d,%d] for market:%s",
                          req->order_type, 9, 11, parts[0].c_str());
    // Worked example: side 1 becomes 0 and passes, side 38 becomes 37 and passes, and side 39
    // becomes 38, which is refused.
    if (static_cast<uint16_t>(req->side - 1) > 37)
        return RaiseError(kErrInvalidParam, "Invalid max_order_req, side:%d < %d or side:%d > %d",
                          req->side, 1, req->side, 38);
    // The order flag is checked after side and order type. The message then carries side,
    // order_type, order_flag and price unchanged.
    if (int rc = CheckOrderFlag(req->order_flag, 0)) return rc;

    biz_adapter::QueryOptionMaxOrderVolumeRequest msg;
    msg.set_market(GetMarketCode(parts[0].c_str()));
    // The instrument goes out as contract_id, not code, in this request.
    msg.set_contract_id(Utf8Text(parts[1]));
    msg.set_side(req->side);
    msg.set_order_type(req->order_type);
    msg.set_order_flag(req->order_flag);
    msg.set_price(req->price);
    return SendReq(&_session, msg, biz_adapter::kQueryOptionMaxOrderVolumeRequest, request_id);
}

int OptionTraderApiImpl::QueryContractInfo(int request_id, const char* symbol) {
    return SendByAnySymbol<biz_adapter::QueryContractInfoRequest>(
        &_session, symbol, AnySymbol::kNullOrEmptyIsAll, biz_adapter::kQueryContractInfoRequest,
        request_id);
}

int OptionTraderApiImpl::QueryCombContractInfo(int request_id, const char* symbol,
                                               int comb_strategy) {
    // The strategy's address is passed so SendByAnySymbol can check it and also send it. Zero asks
    // for any strategy.
    return SendByAnySymbol<biz_adapter::QueryCombContractInfoRequest>(
        &_session, symbol, AnySymbol::kNullOrEmptyIsAll,
        biz_adapter::kQueryCombContractInfoRequest, request_id, &comb_strategy);
}

int OptionTraderApiImpl::QueryCombPositionList(int request_id, const char* symbol,
                                               int16_t comb_strategy) {
    // The int16_t argument is widened to an int local so that SendByAnySymbol's const int*
    // parameter can point at it.
    const int strategy = comb_strategy;
    return SendByAnySymbol<biz_adapter::QueryCombPositionListRequest>(
        &_session, symbol, AnySymbol::kNullOrEmptyIsAll,
        biz_adapter::kQueryCombPositionListRequest, request_id, &strategy);
}

int OptionTraderApiImpl::QueryCombPositionSubDetailList(int request_id, const char* symbol,
                                                        int16_t comb_strategy) {
    const int strategy = comb_strategy;
    return SendByAnySymbol<biz_adapter::QueryCombPositionSubDetailListRequest>(
        &_session, symbol, AnySymbol::kNullIsAll,
        biz_adapter::kQueryCombPositionSubDetailListRequest, request_id, &strategy);
}

int OptionTraderApiImpl::QuerySplitCombMarginDifference(QuerySplitCombMarginDifferenceReq* req,
                                                        int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    // A null request reads as a missing symbol (its text names the field).
    std::vector<std::string> parts;
    if (int rc = CheckSymbol(req == nullptr ? nullptr : RawField(req->symbol).c_str(), &parts,
                             true))
        return rc;
    // There is no zero exception here: comb_strategy must be 1..7, unlike the list queries, where
    // 0 means any.
    if (int rc = CheckCombStrategy(req->comb_strategy)) return rc;
    if (req->volume <= 0)
        return RaiseError(kErrInvalidParam, "Invalid margin_diff_req.volume:%lld",
                          static_cast<long long>(req->volume));
    // An exchange combination id is always required here, whatever the strategy.
    if (FieldLen(req->exch_comb_id) == 0)
        return RaiseError(kErrInvalidParam, "Invalid exch_comb_id:%s", "");

    biz_adapter::QuerySplitCombMarginDifferenceRequest msg;
    msg.set_market(GetMarketCode(parts[0].c_str()));
    msg.set_contract_id(Utf8Text(parts[1]));
    msg.set_comb_strategy(req->comb_strategy);
    msg.set_volume(req->volume);
    msg.set_exchange_comb_id(Utf8Field(req->exch_comb_id));
    return SendReq(&_session, msg, biz_adapter::kQuerySplitCombMarginDifferenceRequest,
                   request_id);
}

int OptionTraderApiImpl::QueryExerciseAppointment(QueryExerciseAppointmentReq* req,
                                                  int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    if (req == nullptr) return RaiseError(kErrInvalidParam, "Invalid param, req is null");
    const std::string market = RawField(req->market);
    const std::string symbol = RawField(req->symbol);
    // Market and symbol are both optional. Each is validated only when its array is not empty.
    if (!market.empty())
        if (int rc = CheckMarket(market.c_str(), true)) return rc;
    std::vector<std::string> parts;
    if (!symbol.empty())
        if (int rc = CheckSymbol(symbol.c_str(), &parts, true)) return rc;

    biz_adapter::QueryExerciseAppointmentRequest msg;
    // With no market given, 0 is sent.
    msg.set_market(market.empty() ? 0 : GetMarketCode(market.c_str()));
    if (!parts.empty()) {  // the symbol's market wins
        msg.set_market(GetMarketCode(parts[0].c_str()));
        msg.set_contract_id(Utf8Text(parts[1]));
    }
    return SendReq(&_session, msg, biz_adapter::kQueryExerciseAppointmentRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionOrderHistory(QueryOptionOrderHistoryReq* req, int request_id) {
    // The pos_name text appears only in the error message when pos_str reads as zero or less.
    return SendHistoryPage<biz_adapter::QueryOptionOrderHistoryRequest>(&_session, req, "order_history_req",
                                                   biz_adapter::kQueryOptionOrderHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionTradeHistory(QueryOptionTradeHistoryReq* req, int request_id) {
    return SendHistoryPage<biz_adapter::QueryOptionTradeHistoryRequest>(&_session, req, "trade_history_req",
                                                   biz_adapter::kQueryOptionTradeHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryExerciseAppointmentHistory(QueryExerciseAppointmentHistoryReq* req, int request_id) {
    return SendHistoryPage<biz_adapter::QueryExerciseAppointmentHistoryRequest>(&_session, req, "appoint_history_req",
                                                   biz_adapter::kQueryExerciseAppointmentHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionDeliveryHistory(QueryOptionDeliveryHistoryReq* req, int request_id) {
    return SendHistoryPage<biz_adapter::QueryOptionDeliveryHistoryRequest>(&_session, req, "delivery_history_req",
                                                   biz_adapter::kQueryOptionDeliveryHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryExerciseDeliveryHistory(QueryExerciseDeliveryHistoryReq* req, int request_id) {
    return SendHistoryPage<biz_adapter::QueryExerciseDeliveryHistoryRequest>(&_session, req, "exercise_delivery_req",
                                                   biz_adapter::kQueryExerciseDeliveryHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionContractAssetHistory(QueryOptionContractAssetHistoryReq* req, int request_id) {
    return SendHistoryPage<biz_adapter::QueryOptionContractAssetHistoryRequest>(&_session, req, "contract_asset_req",
                                                   biz_adapter::kQueryOptionContractAssetHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionCombPositionHistory(QueryOptionCombPositionHistoryReq* req, int request_id) {
    return SendHistoryPage<biz_adapter::QueryOptionCombPositionHistoryRequest>(&_session, req, "comb_position_req",
                                                   biz_adapter::kQueryOptionCombPositionHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionSettlementHistory(QueryOptionSettlementHistoryReq* req, int request_id) {
    // A null pos_name skips the positive-position rule. Pos_str is still sent as written, and
    // qry_num is still checked.
    return SendHistoryPage<biz_adapter::QueryOptionSettlementHistoryRequest>(&_session, req, nullptr,
                                                   biz_adapter::kQueryOptionSettlementHistoryRequest, request_id);
}

int OptionTraderApiImpl::QueryOptionDeliveryNettingHistory(
    QueryOptionDeliveryNettingHistoryReq* req, int request_id) {
    ClearLastError();
    // Only the date range is checked and sent. This request has no paging fields, so
    // SendHistoryPage is not used.
    if (int rc = CheckRequest(&_session, req, request_id)) return rc;
    if (int rc = CheckDateRange(req->begin_date, req->end_date)) return rc;
    biz_adapter::QueryOptionDeliveryNettingHistoryRequest msg;
    msg.set_begin_date(req->begin_date);
    msg.set_end_date(req->end_date);
    return SendReq(&_session, msg, biz_adapter::kQueryOptionDeliveryNettingHistoryRequest,
                   request_id);
}

int OptionTraderApiImpl::QueryOptionCombStrategyFile(QueryOptionCombStrategyFileReq* req,
                                                     int request_id) {
    ClearLastError();
    if (int rc = CheckRequest(&_session, req, request_id)) return rc;
    const std::string market = RawField(req->market);
    // An empty market gives code 0, which is sent as is.
    const int code = market.empty() ? 0 : GetMarketCode(market.c_str());
    // Only market codes 10 and 11 pass. Any other non-empty market is refused before a message is
    // built.
    if (!market.empty() && code != 10 && code != 11)
        return RaiseError(kErrInvalidParam, "Invalid market:%s, market must be SHOP or SZOP",
                          market.c_str());
    biz_adapter::QueryOptionCombStrategyFileRequest msg;
    msg.set_market(code);
    // Comb_strategy is copied into the message as given; this function applies no range check to
    // it.
    msg.set_comb_strategy(req->comb_strategy);
    return SendReq(&_session, msg, biz_adapter::kQueryOptionCombStrategyFileRequest, request_id);
}

// The request has no market: only the symbol's code is sent.
int OptionTraderApiImpl::QueryTransferStockPositionHistory(int request_id, const char* symbol,
                                                           int16_t transfer_side) {
    ClearLastError();
    if (int rc = CheckSession(&_session, request_id)) return rc;
    std::vector<std::string> parts;
    // A null or empty symbol means all instruments, and parts stays empty.
    if (int rc = CheckAnySymbol(symbol, AnySymbol::kNullOrEmptyIsAll, &parts)) return rc;
    // Zero means any side and skips the range check. Any other value must be 1..9.
    if (transfer_side != 0)
        if (int rc = CheckTransferSide(transfer_side)) return rc;
    biz_adapter::QueryTransferStockPositionHistoryRequest msg;
    // Only the code from parts[1] is used. The market in parts[0] is validated but not sent.
    if (!parts.empty()) msg.set_code(Utf8Text(parts[1]));
    // Transfer_side is always set, so 0 goes out explicitly when the caller asks for any side.
    msg.set_transfer_side(transfer_side);
    return SendReq(&_session, msg, biz_adapter::kQueryTransferStockPositionHistoryRequest,
                   request_id);
}

}  // namespace ZOR
