// The option order operations over a fake gateway link: what each sends (as
// protoc decodes it), every refusal with its code and whole text, the
// forwarded operations, and the operations of later builds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "option_fixture.h"

namespace ZOR {
namespace option_test {
namespace {

using Op = std::function<int(OptionTraderApiImpl*, int request_id)>;

// Drives each option order and query operation of OptionTraderApiImpl against the link inside
// ApiUnderTest, and checks either what reaches the link or why nothing does. Request rows pair a
// call with its message type, the decoded protoc lines it must produce, and the raw top-level
// field numbers it must leave out. Refusal rows pair a broken request with its return code, the
// thread's error code and the full error text. The Make helpers build requests that pass every
// check. With, History and PosZero break one or two fields of such a request, so a refusal can be
// traced to those fields.
ExerciseReq MakeExercise() {
    ExerciseReq r{};
    strcpy(r.cl_order_id, "E1");
    strcpy(r.symbol, "shop.10004321");
    r.qty = 3;
    r.exercise_type = 1;
    return r;
}
CancelExerciseReq MakeCancel() {
    CancelExerciseReq r{};
    strcpy(r.counter_order_id, "K9");
    return r;
}
// comb_type 1 is the combine case, which needs no exch_comb_id. Strategy 7 is the top of the [1,7]
// range that the refusal rows enforce, so this baseline also shows that the upper bound passes.
// Upper-case SZOP maps to market 11 in the request rows.
CombOrderReq MakeComb() {
    CombOrderReq r{};
    strcpy(r.cl_order_id, "B1");
    strcpy(r.symbol, "SZOP.90000001");
    r.comb_type = 1;
    r.comb_strategy = 7;
    r.volume = 2;
    return r;
}
// The call leg is written in upper case and the put leg in lower case. Both map to market 10, so
// the same-market check passes and the request rows expect a single market line and both codes
// without their prefix.
CombExerciseReq MakeCombExercise() {
    CombExerciseReq r{};
    strcpy(r.cl_order_id, "X1");
    strcpy(r.call_symbol, "SHOP.10000001");
    strcpy(r.put_symbol, "shop.10000002");
    r.qty = 4;
    return r;
}
// The lower-case "sh" prefix maps to market 1 in the LockStock row. lock_type 2 is the top of the
// [1,2] range that the refusal rows check.
LockStockReq MakeLock() {
    LockStockReq r{};
    strcpy(r.cl_order_id, "L1");
    strcpy(r.symbol, "sh.510050");
    r.lock_type = 2;
    r.volume = 100;
    return r;
}
// transfer_type 4 and transfer_side 9 are the upper ends of [1,4] and [1,9]. The baseline
// therefore shows that both bounds are inclusive, and the refusal rows step one past them.
TransferStockPositionReq MakeTransfer() {
    TransferStockPositionReq r{};
    strcpy(r.symbol, "SZ.000001");
    r.transfer_type = 4;
    r.transfer_side = 9;
    r.transfer_qty = 500;
    return r;
}

// ---------------------------------------------------------------- requests

struct RequestRow {
    // Given to SCOPED_TRACE, so a failed expectation names the row it came from.
    const char* name;
    // Runs the operation with the api under test and the request id that the loop picks. It must
    // return 0 for the row to go on.
    Op call;
    // The message type that the single sent message must carry. Several singular and list queries
    // share one type. For example, QueryCombOrder and QueryCombOrderList both send 900148.
    int msgtype;
    // The full protobuf message name that ProtocDecode uses to turn the payload bytes into text.
    const char* type;
    std::vector<std::string> lines;  // top-level lines of protoc's text
    std::vector<int> absent;         // top-level fields not on the wire
};

// A row passes only if five things hold: the call returns 0, errcode stays 0, exactly one message
// is sent, its type and seqno match, and every listed line is present while no listed field is.
TEST(OptionRequests, EachSenderSendsItsClassUnderItsTypeWithTheRequestId) {
    // Thirty-three bytes copied with memcpy carry no terminator. The rows use them to see how much
    // of a char field each sender reads: Exercise, QueryExerciseList and
    // QuerySplitCombMarginDifference send all 33 bytes, while CombOrder sends only 32.
    std::string c33(33, 'c');
    const RequestRow rows[] = {
        {"Exercise",
         [](OptionTraderApiImpl* a, int id) {
             ExerciseReq r = MakeExercise();
             return a->Exercise(&r, id);
         },
         900128,
         "biz_adapter.ExerciseRequest",
         {"market: 10", "code: \"10004321\"", "exercise_type: 1", "qty: 3", "cl_order_id: \"E1\""},
         {7}},
        {"Exercise: any qty, an unterminated id read within its width",
         [c33](OptionTraderApiImpl* a, int id) {
             ExerciseReq r = MakeExercise();
             // Exercise does not range-check qty. The value goes out as -5, as the expected "qty:
             // -5" line shows.
             r.qty = -5;
             // The field gets 33 bytes and no terminator. The expected cl_order_id line holds
             // exactly those 33 characters, so the sender stops at the field's width.
             memcpy(r.cl_order_id, c33.data(), 33);
             return a->Exercise(&r, id);
         },
         900128,
         "biz_adapter.ExerciseRequest",
         {"qty: -5", "cl_order_id: \"" + c33 + "\""},
         {7}},
        {"CancelExercise without client ids",
         [](OptionTraderApiImpl* a, int id) {
             // Only the counter's id is set. The absent list shows that fields 8 and 9 stay off
             // the wire while the client ids are empty.
             CancelExerciseReq r = MakeCancel();
             return a->CancelExercise(&r, id);
         },
         900130,
         "biz_adapter.CancelExerciseRequest",
         {"counter_order_id: \"K9\""},
         {2, 4, 5, 8, 9}},
        {"CancelExercise with client ids",
         [](OptionTraderApiImpl* a, int id) {
             CancelExerciseReq r = MakeCancel();
             // With both client ids set they appear in the text, and fields 8 and 9 leave the
             // absent list. The client ids are sent only when they are non-empty.
             strcpy(r.cl_order_id, "C1");
             strcpy(r.cl_cancel_id, "D1");
             return a->CancelExercise(&r, id);
         },
         900130,
         "biz_adapter.CancelExerciseRequest",
         {"counter_order_id: \"K9\"", "cl_order_id: \"C1\"", "cl_cancel_id: \"D1\""},
         {2, 4, 5}},
        {"CancelCombExercise",
         [](OptionTraderApiImpl* a, int id) {
             // Only the counter's id and the cancel id are set. cl_cancel_id goes out, while
             // fields 2, 3, 4 and 8 stay off. An empty counter_order_id is refused in the refusal
             // rows even when cl_order_id is set.
             CancelCombExerciseReq r{};
             strcpy(r.counter_order_id, "K8");
             strcpy(r.cl_cancel_id, "D2");
             return a->CancelCombExercise(&r, id);
         },
         900146,
         "biz_adapter.CancelCombExerciseRequest",
         {"counter_order_id: \"K8\"", "cl_cancel_id: \"D2\""},
         {2, 3, 4, 8}},
        {"CombOrder combine",
         [c33](OptionTraderApiImpl* a, int id) {
             CombOrderReq r = MakeComb();
             // CombOrder cuts the copied id to 32 characters, so the expected line holds the first
             // 32 'c' bytes only. CombOrderBoundsTheCallersIdInPlace shows that the cut is a
             // terminator written into the caller's own struct.
             memcpy(r.cl_order_id, c33.data(), 33);
             return a->CombOrder(&r, id);
         },
         900140,
         "biz_adapter.CombOrderRequest",
         {"market: 11", "code: \"90000001\"", "qty: 2", "comb_type: 1", "comb_strategy: 7",
          "cl_order_id: \"" + c33.substr(0, 32) + "\""},
         {7, 9}},
        {"CombOrder split",
         [](OptionTraderApiImpl* a, int id) {
             CombOrderReq r = MakeComb();
             // comb_type 2 requires exch_comb_id, which then goes out as exchange_comb_id. That is
             // why field 7 leaves the absent list here. Strategy 1 is the bottom of the accepted
             // [1,7] range.
             r.comb_type = 2;
             r.comb_strategy = 1;
             strcpy(r.exch_comb_id, "EX77");
             return a->CombOrder(&r, id);
         },
         900140,
         "biz_adapter.CombOrderRequest",
         {"comb_type: 2", "comb_strategy: 1", "exchange_comb_id: \"EX77\""},
         {9}},
        {"CombExercise",
         [](OptionTraderApiImpl* a, int id) {
             // The market line comes from the legs: both are SHOP under different case, so the
             // request carries market 10 once, and each leg's code goes out without its prefix.
             CombExerciseReq r = MakeCombExercise();
             return a->CombExercise(&r, id);
         },
         900144,
         "biz_adapter.CombExerciseRequest",
         {"market: 10", "call_code: \"10000001\"", "put_code: \"10000002\"", "qty: 4",
          "cl_order_id: \"X1\""},
         {7}},
        {"LockStock",
         [](OptionTraderApiImpl* a, int id) {
             // "sh.510050" splits into market 1 and code 510050. volume 100 goes out as qty, and
             // lock_type 2 is sent as is.
             LockStockReq r = MakeLock();
             return a->LockStock(&r, id);
         },
         900160,
         "biz_adapter.LockStockRequest",
         {"market: 1", "code: \"510050\"", "qty: 100", "lock_type: 2", "cl_order_id: \"L1\""},
         {7}},
        {"TransferStockPosition",
         [](OptionTraderApiImpl* a, int id) {
             // The SZ prefix maps to market 2. The code keeps its leading zeros because it is sent
             // as a string.
             TransferStockPositionReq r = MakeTransfer();
             return a->TransferStockPosition(&r, id);
         },
         900170,
         "biz_adapter.TransferStockPositionRequest",
         {"market: 2", "code: \"000001\"", "transfer_qty: 500", "transfer_type: 4",
          "transfer_side: 9"},
         {}},
        // order queries
        {"QueryExercise",
         [](OptionTraderApiImpl* a, int id) { return a->QueryExercise("CE1", id); },
         900134,
         "biz_adapter.QueryExerciseRequest",
         {"counter_order_id: \"CE1\""},
         {}},
        {"QueryExerciseList first page",
         [](OptionTraderApiImpl* a, int id) {
             // Without a pos_str the first page is requested and field 2 stays off. A page size of
             // 500 is accepted; the lock and combination list queries refuse 501 with 14027 in the
             // refusal rows.
             QueryExerciseListReq r{};
             r.query_num = 500;
             return a->QueryExerciseList(&r, id);
         },
         900136,
         "biz_adapter.QueryExerciseListRequest",
         {"qry_num: 500"},
         {2}},
        {"QueryExerciseList next page, an unterminated pos_str read within its width",
         [c33](OptionTraderApiImpl* a, int id) {
             QueryExerciseListReq r{};
             // pos_str is filled with 33 bytes and no terminator. The expected line carries all
             // 33, so the sender reads this field up to its width.
             memcpy(r.pos_str, c33.data(), 33);
             r.query_num = 1;
             return a->QueryExerciseList(&r, id);
         },
         900136,
         "biz_adapter.QueryExerciseListRequest",
         {"pos_str: \"" + c33 + "\"", "qry_num: 1"},
         {}},
        {"QueryLockStockList by symbol",
         [](OptionTraderApiImpl* a, int id) { return a->QueryLockStockList("sh.510050", id); },
         900164,
         "biz_adapter.QueryLockStockListRequest",
         {"market: 1", "code: \"510050\""},
         {2, 3}},
        {"QueryLockStockList by page",
         [](OptionTraderApiImpl* a, int id) {
             // The page overload leaves fields 4 and 5 off and sends pos_str and qry_num. The
             // symbol overload in the row above sends market and code and leaves 2 and 3 off. Both
             // overloads share message type 900164.
             QueryLockStockListReq r{};
             strcpy(r.pos_str, "PL");
             r.query_num = 20;
             return a->QueryLockStockList(&r, id);
         },
         900164,
         "biz_adapter.QueryLockStockListRequest",
         {"pos_str: \"PL\"", "qry_num: 20"},
         {4, 5}},
        {"QueryCombOrder sends only the counter's id",
         [](OptionTraderApiImpl* a, int id) { return a->QueryCombOrder("CB1", id); },
         900148,
         "biz_adapter.QueryCombOrderListRequest",
         {"counter_order_id: \"CB1\""},
         {2, 3, 4, 5, 7, 8}},
        {"QueryCombOrderList by symbol",
         [](OptionTraderApiImpl* a, int id) { return a->QueryCombOrderList("SZOP.90000001", id); },
         900148,
         "biz_adapter.QueryCombOrderListRequest",
         {"market: 11", "code: \"90000001\""},
         {2, 3, 6}},
        {"QueryCombOrderList by page",
         [](OptionTraderApiImpl* a, int id) {
             // With no pos_str and no symbol, only qry_num goes out. The symbol overload above
             // sends market and code instead, and QueryCombOrder sends only a counter id; all
             // three share message type 900148.
             QueryCombOrderListReq r{};
             r.query_num = 7;
             return a->QueryCombOrderList(&r, id);
         },
         900148,
         "biz_adapter.QueryCombOrderListRequest",
         {"qry_num: 7"},
         {2, 4, 5, 6}},
        {"QueryCombExercise",
         [](OptionTraderApiImpl* a, int id) { return a->QueryCombExercise("CX1", id); },
         900150,
         "biz_adapter.QueryCombExerciseListRequest",
         {"counter_order_id: \"CX1\""},
         {2, 3, 4}},
        {"QueryCombExerciseList",
         [](OptionTraderApiImpl* a, int id) {
             // This shares message type 900150 with QueryCombExercise. The page form sends pos_str
             // and qry_num while leaving fields 4 and 7 off.
             QueryCombExerciseListReq r{};
             strcpy(r.pos_str, "PX");
             r.query_num = 3;
             return a->QueryCombExerciseList(&r, id);
         },
         900150,
         "biz_adapter.QueryCombExerciseListRequest",
         {"pos_str: \"PX\"", "qry_num: 3"},
         {4, 7}},
        // positions and limits: a symbol, or all instruments
        {"QueryStockPosition of one stock",
         [](OptionTraderApiImpl* a, int id) { return a->QueryStockPosition(id, "sh.510050"); },
         900168,
         "biz_adapter.QueryStockPositionRequest",
         {"market: 1", "code: \"510050\""},
         {}},
        {"QueryStockPosition, null is all",
         [](OptionTraderApiImpl* a, int id) { return a->QueryStockPosition(id, nullptr); },
         900168,
         "biz_adapter.QueryStockPositionRequest",
         {},
         {2, 3}},
        {"QueryLockPositionList, empty is all",
         [](OptionTraderApiImpl* a, int id) { return a->QueryLockPositionList(id, ""); },
         900166,
         "biz_adapter.QueryLockPositionListRequest",
         {},
         {2, 3}},
        {"QueryLockPositionList of one stock",
         [](OptionTraderApiImpl* a, int id) { return a->QueryLockPositionList(id, "SZ.159919"); },
         900166,
         "biz_adapter.QueryLockPositionListRequest",
         {"market: 2", "code: \"159919\""},
         {}},
        {"QueryPositionLimits, null is all",
         [](OptionTraderApiImpl* a, int id) { return a->QueryPositionLimits(id, nullptr); },
         900156,
         "biz_adapter.QueryPositionLimitsRequest",
         {},
         {2, 3}},
        {"QueryPositionLimits of one contract",
         [](OptionTraderApiImpl* a, int id) { return a->QueryPositionLimits(id, "SHOP.10004321"); },
         900156,
         "biz_adapter.QueryPositionLimitsRequest",
         {"market: 10", "code: \"10004321\""},
         {}},
        {"QueryOptionInquiryStockPositions",
         [](OptionTraderApiImpl* a, int id) {
             // Upper-case SH maps to market 1, the same as the lower-case "sh" in the other rows,
             // so prefix case does not change the market.
             return a->QueryOptionInquiryStockPositions(id, "SH.510050");
         },
         900259,
         "biz_adapter.QueryOptionInquiryStockPositionsRequest",
         {"market: 1", "code: \"510050\""},
         {}},
        {"QueryAmountLimits, any case",
         [](OptionTraderApiImpl* a, int id) { return a->QueryAmountLimits("szop", id); },
         900222,
         "biz_adapter.QueryAmountLimitsRequest",
         {"market: 11"},
         {}},
        {"QueryOptionMarginRisk",
         [](OptionTraderApiImpl* a, int id) { return a->QueryOptionMarginRisk(id); },
         900237,
         "biz_adapter.QueryOptionMarginRiskRequest",
         {},
         {}},
        {"QueryOptionMaxOrderVolume, signed 16-bit fields widened, order_flag 0",
         [](OptionTraderApiImpl* a, int id) {
             // side 38 is the top of the accepted [1,38] range. order_type -1 passes because only
             // 9 to 11 are refused. order_flag 0 passes too, but it leaves field 6 off, while 7
             // (the next row) is sent.
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "SZOP.90000001");
             r.side = 38;
             r.order_type = -1;
             r.order_flag = 0;
             // price is sent as the integer given, with no scaling; the expected line is "price:
             // 12345".
             r.price = 12345;
             return a->QueryOptionMaxOrderVolume(&r, id);
         },
         900239,
         "biz_adapter.QueryOptionMaxOrderVolumeRequest",
         {"market: 11", "contract_id: \"90000001\"", "side: 38", "order_type: -1",
          "price: 12345"},
         {6}},
        {"QueryOptionMaxOrderVolume, order_flag 7",
         [](OptionTraderApiImpl* a, int id) {
             // order_flag 7, the top of [1,7], is sent as "order_flag: 7". So field 6 is missing
             // only when the flag is 0.
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "shop.10004321");
             r.side = 1;
             r.order_type = 8;
             r.order_flag = 7;
             return a->QueryOptionMaxOrderVolume(&r, id);
         },
         900239,
         "biz_adapter.QueryOptionMaxOrderVolumeRequest",
         {"market: 10", "side: 1", "order_type: 8", "order_flag: 7"},
         {}},
        // contracts and combination positions
        {"QueryContractInfo of one contract",
         [](OptionTraderApiImpl* a, int id) { return a->QueryContractInfo(id, "SZOP.90000001"); },
         900138,
         "biz_adapter.QueryContractInfoRequest",
         {"contract_id: \"90000001\"", "market: 11"},
         {}},
        {"QueryContractInfo, null is all",
         [](OptionTraderApiImpl* a, int id) { return a->QueryContractInfo(id, nullptr); },
         900138,
         "biz_adapter.QueryContractInfoRequest",
         {},
         {2, 3}},
        {"QueryContractInfo, empty is all",
         [](OptionTraderApiImpl* a, int id) { return a->QueryContractInfo(id, ""); },
         900138,
         "biz_adapter.QueryContractInfoRequest",
         {},
         {2, 3}},
        {"QueryCombContractInfo with a strategy",
         [](OptionTraderApiImpl* a, int id) {
             // With a symbol and a strategy in range, contract_id, market and comb_strategy all go
             // out. A strategy outside [1,7] is refused, including -1 and 65537.
             return a->QueryCombContractInfo(id, "SHOP.10004321", 7);
         },
         900154,
         "biz_adapter.QueryCombContractInfoRequest",
         {"contract_id: \"10004321\"", "market: 10", "comb_strategy: 7"},
         {}},
        {"QueryCombPositionList, any strategy sends 0",
         [](OptionTraderApiImpl* a, int id) { return a->QueryCombPositionList(id, "", 0); },
         900152,
         "biz_adapter.QueryCombPositionListRequest",
         {},
         {2, 3, 4}},
        {"QueryCombPositionList of one contract",
         [](OptionTraderApiImpl* a, int id) {
             // With a symbol and strategy 3 all three fields go out. The row above passes an empty
             // symbol and strategy 0 and sends none of fields 2, 3 and 4, so 0 there means any
             // strategy.
             return a->QueryCombPositionList(id, "SHOP.10004321", 3);
         },
         900152,
         "biz_adapter.QueryCombPositionListRequest",
         {"market: 10", "code: \"10004321\"", "comb_strategy: 3"},
         {}},
        {"QueryCombPositionSubDetailList, null symbol is all",
         [](OptionTraderApiImpl* a, int id) {
             // A null symbol means all instruments here and leaves fields 2 and 3 off. The refusal
             // rows show that an empty string is refused by this method, unlike
             // QueryLockPositionList, which takes it as all.
             return a->QueryCombPositionSubDetailList(id, nullptr, 1);
         },
         900214,
         "biz_adapter.QueryCombPositionSubDetailListRequest",
         {"comb_strategy: 1"},
         {2, 3}},
        {"QuerySplitCombMarginDifference",
         [c33](OptionTraderApiImpl* a, int id) {
             QuerySplitCombMarginDifferenceReq r{};
             strcpy(r.symbol, "SHOP.10004321");
             r.comb_strategy = 2;
             r.volume = 4;
             // The expected exchange_comb_id line holds all 33 bytes, so this field is read up to
             // its width and not cut to 32 as in CombOrder.
             memcpy(r.exch_comb_id, c33.data(), 33);  // read within its width
             return a->QuerySplitCombMarginDifference(&r, id);
         },
         900233,
         "biz_adapter.QuerySplitCombMarginDifferenceRequest",
         {"market: 10", "contract_id: \"10004321\"", "volume: 4", "comb_strategy: 2",
          "exchange_comb_id: \"" + c33 + "\""},
         {}},
        {"QueryExerciseAppointment, the symbol's market wins",
         [](OptionTraderApiImpl* a, int id) {
             // The market field says SHOP, which would be 10, but the symbol's szop prefix gives
             // 11. The expected "market: 11" shows that the symbol decides the market when both
             // are given.
             QueryExerciseAppointmentReq r{};
             strcpy(r.market, "SHOP");
             strcpy(r.symbol, "szop.90000001");
             return a->QueryExerciseAppointment(&r, id);
         },
         900235,
         "biz_adapter.QueryExerciseAppointmentRequest",
         {"market: 11", "contract_id: \"90000001\""},
         {}},
        {"QueryExerciseAppointment by market",
         [](OptionTraderApiImpl* a, int id) {
             // Market alone sends market 10 and leaves field 3 off. Lower-case "shop" maps like
             // upper case.
             QueryExerciseAppointmentReq r{};
             strcpy(r.market, "shop");
             return a->QueryExerciseAppointment(&r, id);
         },
         900235,
         "biz_adapter.QueryExerciseAppointmentRequest",
         {"market: 10"},
         {3}},
        {"QueryExerciseAppointment, all",
         [](OptionTraderApiImpl* a, int id) {
             // With neither market nor symbol, fields 2 and 3 both stay off and the query is not
             // refused.
             QueryExerciseAppointmentReq r{};
             return a->QueryExerciseAppointment(&r, id);
         },
         900235,
         "biz_adapter.QueryExerciseAppointmentRequest",
         {},
         {2, 3}},
        // history
        {"QueryOptionOrderHistory",
         [](OptionTraderApiImpl* a, int id) {
             QueryOptionOrderHistoryReq r{};
             r.begin_date = 20240101;
             r.end_date = 20240131;
             strcpy(r.pos_str, "12abc");  // reads as 12, sent as written
             // 50 lies under the page cap of 500. The history rows refuse 501 with code 14027.
             r.query_num = 50;
             return a->QueryOptionOrderHistory(&r, id);
         },
         900241,
         "biz_adapter.QueryOptionOrderHistoryRequest",
         {"begin_date: 20240101", "end_date: 20240131", "pos_str: \"12abc\"", "qry_num: 50"},
         {2}},
        {"QueryOptionTradeHistory, a long position passes",
         [](OptionTraderApiImpl* a, int id) {
             QueryOptionTradeHistoryReq r{};
             r.begin_date = r.end_date = 20240105;
             // The digits exceed the int32 range. The refusal rows show that such values are held
             // at the int32 limit, so this one reads as a large positive number and passes. The
             // text still goes out exactly as written.
             strcpy(r.pos_str, "99999999999");
             r.query_num = 1;
             return a->QueryOptionTradeHistory(&r, id);
         },
         900243,
         "biz_adapter.QueryOptionTradeHistoryRequest",
         {"pos_str: \"99999999999\""},
         {2}},
        {"QueryExerciseAppointmentHistory",
         [](OptionTraderApiImpl* a, int id) {
             QueryExerciseAppointmentHistoryReq r{};
             r.currency_type = 2;
             r.begin_date = 20230101;
             r.end_date = 20231231;
             // The leading space does not stop the number from reading as 7, so the pos_str check
             // passes. The string is sent with its space.
             strcpy(r.pos_str, " 7");
             r.query_num = 500;
             return a->QueryExerciseAppointmentHistory(&r, id);
         },
         900245,
         "biz_adapter.QueryExerciseAppointmentHistoryRequest",
         {"currency_type: 2", "begin_date: 20230101", "end_date: 20231231", "pos_str: \" 7\"",
          "qry_num: 500"},
         {}},
        {"QueryOptionSettlementHistory sends an empty pos_str",
         [](OptionTraderApiImpl* a, int id) {
             // pos_str is left empty and still accepted. This query does not check pos_str,
             // although its query_num of 0 is refused in the refusal rows.
             QueryOptionSettlementHistoryReq r{};
             r.begin_date = r.end_date = 20240105;
             r.query_num = 10;
             return a->QueryOptionSettlementHistory(&r, id);
         },
         900257,
         "biz_adapter.QueryOptionSettlementHistoryRequest",
         {"begin_date: 20240105", "end_date: 20240105", "qry_num: 10"},
         {}},
        {"QueryOptionDeliveryNettingHistory checks only the dates",
         [](OptionTraderApiImpl* a, int id) {
             // No pos_str and no query_num are set, yet the query is accepted. Only the dates are
             // validated, as the end-before-begin refusal row shows.
             QueryOptionDeliveryNettingHistoryReq r{};
             r.begin_date = 20240101;
             r.end_date = 20240102;
             return a->QueryOptionDeliveryNettingHistory(&r, id);
         },
         900253,
         "biz_adapter.QueryOptionDeliveryNettingHistoryRequest",
         {"begin_date: 20240101", "end_date: 20240102"},
         {}},
        {"QueryOptionCombStrategyFile shop is market 10",
         [](OptionTraderApiImpl* a, int id) {
             QueryOptionCombStrategyFileReq r{};
             strcpy(r.market, "shop");
             // A negative strategy is not range-checked by this query and goes out as -3.
             // Lower-case "shop" still maps to market 10.
             r.comb_strategy = -3;
             return a->QueryOptionCombStrategyFile(&r, id);
         },
         900279,
         "biz_adapter.QueryOptionCombStrategyFileRequest",
         {"market: 10", "comb_strategy: -3"},
         {}},
        {"QueryOptionCombStrategyFile without a market",
         [](OptionTraderApiImpl* a, int id) {
             // An empty market is accepted and leaves fields 2 and 3 off. A non-empty market other
             // than SHOP or SZOP is refused.
             QueryOptionCombStrategyFileReq r{};
             return a->QueryOptionCombStrategyFile(&r, id);
         },
         900279,
         "biz_adapter.QueryOptionCombStrategyFileRequest",
         {},
         {2, 3}},
        {"QueryTransferStockPositionHistory sends the code only",
         [](OptionTraderApiImpl* a, int id) {
             // Side 0 leaves field 3 off. Only the code is sent from the symbol; no market line is
             // expected.
             return a->QueryTransferStockPositionHistory(id, "SZOP.90000001", 0);
         },
         900172,
         "biz_adapter.QueryTransferStockPositionHistoryRequest",
         {"code: \"90000001\""},
         {3}},
        {"QueryTransferStockPositionHistory of all, one side",
         [](OptionTraderApiImpl* a, int id) {
             // A null symbol means all and leaves field 2 off. Side 9 is the top of [1,9] and goes
             // out.
             return a->QueryTransferStockPositionHistory(id, nullptr, 9);
         },
         900172,
         "biz_adapter.QueryTransferStockPositionHistoryRequest",
         {"transfer_side: 9"},
         {2}},
        {"QueryOptionDeliveryHistory",
         [](OptionTraderApiImpl* a, int id) {
             // This and the next three history queries take the same dates, pos_str and page. Each
             // sends all four fields, and each is refused by the PosZero rows when pos_str is
             // empty.
             QueryOptionDeliveryHistoryReq r{};
             r.begin_date = 20240101;
             r.end_date = 20240102;
             strcpy(r.pos_str, "1");
             r.query_num = 2;
             return a->QueryOptionDeliveryHistory(&r, id);
         },
         900247,
         "biz_adapter.QueryOptionDeliveryHistoryRequest",
         {"begin_date: 20240101", "end_date: 20240102", "pos_str: \"1\"", "qry_num: 2"},
         {}},
        {"QueryExerciseDeliveryHistory",
         [](OptionTraderApiImpl* a, int id) {
             QueryExerciseDeliveryHistoryReq r{};
             r.begin_date = 20240101;
             r.end_date = 20240102;
             strcpy(r.pos_str, "1");
             r.query_num = 2;
             return a->QueryExerciseDeliveryHistory(&r, id);
         },
         900249,
         "biz_adapter.QueryExerciseDeliveryHistoryRequest",
         {"begin_date: 20240101", "end_date: 20240102", "pos_str: \"1\"", "qry_num: 2"},
         {}},
        {"QueryOptionContractAssetHistory",
         [](OptionTraderApiImpl* a, int id) {
             QueryOptionContractAssetHistoryReq r{};
             r.begin_date = 20240101;
             r.end_date = 20240102;
             strcpy(r.pos_str, "1");
             r.query_num = 2;
             return a->QueryOptionContractAssetHistory(&r, id);
         },
         900251,
         "biz_adapter.QueryOptionContractAssetHistoryRequest",
         {"begin_date: 20240101", "end_date: 20240102", "pos_str: \"1\"", "qry_num: 2"},
         {}},
        {"QueryOptionCombPositionHistory",
         [](OptionTraderApiImpl* a, int id) {
             // Like the three rows above, the expected text lists both dates, pos_str "1" and
             // qry_num 2 as top-level lines.
             QueryOptionCombPositionHistoryReq r{};
             r.begin_date = 20240101;
             r.end_date = 20240102;
             strcpy(r.pos_str, "1");
             r.query_num = 2;
             return a->QueryOptionCombPositionHistory(&r, id);
         },
         900255,
         "biz_adapter.QueryOptionCombPositionHistoryRequest",
         {"begin_date: 20240101", "end_date: 20240102", "pos_str: \"1\"", "qry_num: 2"},
         {}},
        // Forwarded: the option interface takes any page size.
        {"QueryPositionList with query_num 0",
         [](OptionTraderApiImpl* a, int id) {
             QueryPositionListReq r{};
             // query_num 0 is accepted and no qry_num line appears. The query names itself
             // forwarded because it skips the page checks of the option list queries.
             return a->QueryPositionList(&r, id);
         },
         900024,
         "biz_adapter.QueryPositionListRequest",
         {},
         {}},
        {"QueryPositionList with query_num 1000",
         [](OptionTraderApiImpl* a, int id) {
             QueryPositionListReq r{};
             // 1000 passes even though the option list queries cap pages at 500, so no cap applies
             // to this forwarded query.
             r.query_num = 1000;
             return a->QueryPositionList(&r, id);
         },
         900024,
         "biz_adapter.QueryPositionListRequest",
         {"qry_num: 1000"},
         {}},
        {"QueryFund",
         [](OptionTraderApiImpl* a, int id) { return a->QueryFund(nullptr, id); },
         900022,
         "biz_adapter.QueryFundRequest",
         {},
         {}},
        {"QueryPosition",
         [](OptionTraderApiImpl* a, int id) { return a->QueryPosition("SHOP.10004321", id); },
         900030,
         "biz_adapter.QueryPositionRequest",
         {"code: \"10004321\""},
         {}},
    };
    // Ids start at 501 and rise by one per row. Each seqno check therefore ties a message to its
    // own row.
    int request_id = 500;
    for (const RequestRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh ApiUnderTest per row means the link's Sent list holds only this row's message,
        // which lets the size check of 1 catch extra sends.
        ApiUnderTest t;
        ++request_id;
        // ASSERT stops this row at the first refusal and prints the thread's error text, so the
        // later checks do not run on an empty Sent list.
        ASSERT_EQ(row.call(t.api, request_id), 0) << GetLastErrorInfo()->errmsg;
        EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
        std::vector<zor::Htpp> sent = t.link->Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].msgtype(), row.msgtype);
        EXPECT_EQ(sent[0].seqno(), request_id);
        // The leading newline lets each expected line, even the first one, be found as
        // "\n"+line+"\n", that is, as a whole line. Fields nested in fix_param are indented by
        // protoc's text format, so they cannot match a top-level expectation.
        std::string text = "\n" + ProtocDecode(row.type, sent[0].data());
        EXPECT_NE(text.find("\nfix_param {"), std::string::npos) << text;
        for (const std::string& line : row.lines)
            EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
        // The field numbers are read from the raw payload rather than from the decoded text. The
        // absent checks therefore test what is on the wire.
        std::set<int> fields = RawTopFields(sent[0].data());
        for (int f : row.absent) EXPECT_EQ(fields.count(f), 0u) << "field " << f << "\n" << text;
    }
}

// After the call, byte 32 of the caller's cl_order_id holds a terminator, and the string reads as
// 32 'z' bytes. CombOrder thus changes the request it is given.
TEST(OptionRequests, CombOrderBoundsTheCallersIdInPlace) {
    ApiUnderTest t;
    CombOrderReq r = MakeComb();
    // The whole field is filled with 'z' and has no terminator, so any terminator found after the
    // call was written by CombOrder.
    memset(r.cl_order_id, 'z', sizeof(r.cl_order_id));
    ASSERT_EQ(t.api->CombOrder(&r, 9), 0);
    EXPECT_EQ(r.cl_order_id[32], '\0');
    EXPECT_EQ(std::string(r.cl_order_id), std::string(32, 'z'));
}

// ---------------------------------------------------------------- refusals

struct FailRow {
    const char* name;
    std::function<int(OptionTraderApiImpl*)> call;
    // The code must match both the call's return value and the thread's errcode.
    int code;
    // Compared in full with the thread's errmsg, so any change to the wording fails the row.
    std::string text;
};

// Builds a valid request with make, applies change, then calls the member op with request id 1. Id
// 1 passes the id check, so only the change can cause the refusal.
template <typename Req>
std::function<int(OptionTraderApiImpl*)> With(Req (*make)(), std::function<void(Req*)> change,
                                              int (OptionTraderApiImpl::*op)(Req*, int)) {
    return [make, change, op](OptionTraderApiImpl* a) {
        Req r = make();
        change(&r);
        return (a->*op)(&r, 1);
    };
}

// QueryOptionOrderHistory with a valid request changed by `change`.
template <typename Change>
std::function<int(OptionTraderApiImpl*)> History(Change change) {
    // Starts from an order-history request that passes every check. A row that breaks two fields
    // shows by its text which check runs first.
    return [change](OptionTraderApiImpl* a) {
        QueryOptionOrderHistoryReq r{};
        r.begin_date = 20240101;
        r.end_date = 20240131;
        strcpy(r.pos_str, "1");
        r.query_num = 10;
        change(&r);
        return a->QueryOptionOrderHistory(&r, 1);
    };
}
// A history query with valid dates and page size and an empty pos_str.
template <typename Req>
std::function<int(OptionTraderApiImpl*)> PosZero(int (OptionTraderApiImpl::*op)(Req*, int)) {
    // Value-initialising leaves pos_str empty, which reads as 0 and is refused. Each history
    // type's text starts with its own request name, so one helper covers all six.
    return [op](OptionTraderApiImpl* a) {
        Req r{};
        r.begin_date = r.end_date = 20240105;
        r.query_num = 10;
        return (a->*op)(&r, 1);
    };
}

TEST(OptionRequests, EveryCheckRefusesWithItsCodeAndWholeText) {
    using A = OptionTraderApiImpl;
    // 33 'A' bytes without a terminator, for symbols read up to their width. They appear in full
    // in the expected text.
    std::string a33(33, 'A');
    const FailRow rows[] = {
        // null requests
        {"Exercise null", [](A* a) { return a->Exercise(nullptr, 1); }, 14001,
         "Invalid param, req is null"},
        {"CancelExercise null", [](A* a) { return a->CancelExercise(nullptr, 1); }, 14001,
         "Invalid param, order_id is null"},
        {"CancelCombExercise null", [](A* a) { return a->CancelCombExercise(nullptr, 1); }, 14001,
         "Invalid param, order_id is null"},
        {"CombOrder null", [](A* a) { return a->CombOrder(nullptr, 1); }, 14001,
         "Invalid param, order is null"},
        {"CombExercise null", [](A* a) { return a->CombExercise(nullptr, 1); }, 14001,
         "Invalid param, req is null"},
        {"LockStock null", [](A* a) { return a->LockStock(nullptr, 1); }, 14001,
         "Invalid param, lock_req is null"},
        {"TransferStockPosition null", [](A* a) { return a->TransferStockPosition(nullptr, 1); },
         14001, "Invalid param, transfer_req is null"},
        // exercise
        {"Exercise empty symbol",
         With<ExerciseReq>(
             MakeExercise, [](ExerciseReq* r) { r->symbol[0] = 0; }, &A::Exercise),
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"Exercise unknown market",
         With<ExerciseReq>(
             MakeExercise, [](ExerciseReq* r) { strcpy(r->symbol, "XX.1"); }, &A::Exercise),
         14001, "Invalid market in symbol:XX.1"},
        {"Exercise drop",
         With<ExerciseReq>(
             MakeExercise, [](ExerciseReq* r) { r->exercise_type = 2; }, &A::Exercise),
         14001, "Invalid exercise_type:2 != 1"},
        {"Exercise negative type",
         With<ExerciseReq>(
             MakeExercise, [](ExerciseReq* r) { r->exercise_type = -1; }, &A::Exercise),
         14001, "Invalid exercise_type:-1 != 1"},
        {"CancelExercise empty id",
         With<CancelExerciseReq>(
             MakeCancel, [](CancelExerciseReq* r) { r->counter_order_id[0] = 0; },
             &A::CancelExercise),
         14001, "Invalid param, len(order_id):0 <= 0"},
        {"CancelCombExercise empty id",
         [](A* a) {
             // cl_order_id is set but counter_order_id is empty, and the request is still refused:
             // the client id does not stand in for the counter's id.
             CancelCombExerciseReq r{};
             strcpy(r.cl_order_id, "C1");
             return a->CancelCombExercise(&r, 1);
         },
         14001, "Invalid param, len(order_id):0 <= 0"},
        // combination order
        {"CombOrder type 0",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->comb_type = 0; }, &A::CombOrder),
         14001, "Invalid comb_type:0 not in [1,3] range"},
        {"CombOrder type 4",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->comb_type = 4; }, &A::CombOrder),
         14001, "Invalid comb_type:4 not in [1,3] range"},
        {"CombOrder type -2",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->comb_type = -2; }, &A::CombOrder),
         14001, "Invalid comb_type:-2 not in [1,3] range"},
        {"CombOrder strategy 0",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->comb_strategy = 0; }, &A::CombOrder),
         14001, "Invalid comb_strategy:0 not in [1,7] range"},
        {"CombOrder strategy 8",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->comb_strategy = 8; }, &A::CombOrder),
         14001, "Invalid comb_strategy:8 not in [1,7] range"},
        {"CombOrder volume 0",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->volume = 0; }, &A::CombOrder),
         14001, "Invalid order.volume:0"},
        {"CombOrder volume -1",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->volume = -1; }, &A::CombOrder),
         14001, "Invalid order.volume:-1"},
        {"CombOrder split without id",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->comb_type = 2; }, &A::CombOrder),
         14001, "Invalid exch_comb_id: for comb_type:2"},
        {"CombOrder forced split without id",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { r->comb_type = 3; }, &A::CombOrder),
         14001, "Invalid exch_comb_id: for comb_type:3"},
        {"CombOrder bad symbol",
         With<CombOrderReq>(
             MakeComb, [](CombOrderReq* r) { strcpy(r->symbol, "SZOP"); }, &A::CombOrder),
         14001, "Invalid symbol:SZOP, format is market.code, for example SH.600000"},
        // combination exercise
        {"CombExercise empty put",
         With<CombExerciseReq>(
             MakeCombExercise, [](CombExerciseReq* r) { r->put_symbol[0] = 0; }, &A::CombExercise),
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"CombExercise unterminated call symbol",
         With<CombExerciseReq>(
             MakeCombExercise,
             [a33](CombExerciseReq* r) { memcpy(r->call_symbol, a33.data(), 33); },
             &A::CombExercise),
         14001, "Invalid symbol:" + a33 + ", format is market.code, for example SH.600000"},
        {"CombExercise legs on two markets",
         With<CombExerciseReq>(
             MakeCombExercise, [](CombExerciseReq* r) { strcpy(r->put_symbol, "SZOP.90000002"); },
             &A::CombExercise),
         14001, "Invalid put_symbol:SZOP.90000002, market differs from call_symbol:SHOP.10000001"},
        // lock
        {"LockStock type 0",
         With<LockStockReq>(
             MakeLock, [](LockStockReq* r) { r->lock_type = 0; }, &A::LockStock),
         14001, "Invalid lock_type:0 not in [1,2] range"},
        {"LockStock type 3",
         With<LockStockReq>(
             MakeLock, [](LockStockReq* r) { r->lock_type = 3; }, &A::LockStock),
         14001, "Invalid lock_type:3 not in [1,2] range"},
        {"LockStock volume 0",
         With<LockStockReq>(
             MakeLock, [](LockStockReq* r) { r->volume = 0; }, &A::LockStock),
         14001, "Invalid param, volume:0 <= 0"},
        {"LockStock unknown market",
         With<LockStockReq>(
             MakeLock, [](LockStockReq* r) { strcpy(r->symbol, "QQ.1"); }, &A::LockStock),
         14001, "Invalid market in symbol:QQ.1"},
        // transfer
        {"Transfer type first",
         With<TransferStockPositionReq>(
             MakeTransfer,
             [](TransferStockPositionReq* r) {
                 // Both the type and the side are out of range. The text names the type, so the
                 // type is checked before the side.
                 r->transfer_type = 5;
                 r->transfer_side = 10;
             },
             &A::TransferStockPosition),
         14001, "Invalid transfer_type:5 not in [1,4] range"},
        {"Transfer type 0",
         With<TransferStockPositionReq>(
             MakeTransfer, [](TransferStockPositionReq* r) { r->transfer_type = 0; },
             &A::TransferStockPosition),
         14001, "Invalid transfer_type:0 not in [1,4] range"},
        {"Transfer side 10",
         With<TransferStockPositionReq>(
             MakeTransfer, [](TransferStockPositionReq* r) { r->transfer_side = 10; },
             &A::TransferStockPosition),
         14001, "Invalid transfer_side:10 not in [1,9] range"},
        {"Transfer side -3",
         With<TransferStockPositionReq>(
             MakeTransfer, [](TransferStockPositionReq* r) { r->transfer_side = -3; },
             &A::TransferStockPosition),
         14001, "Invalid transfer_side:-3 not in [1,9] range"},
        {"Transfer qty 0",
         With<TransferStockPositionReq>(
             MakeTransfer, [](TransferStockPositionReq* r) { r->transfer_qty = 0; },
             &A::TransferStockPosition),
         14001, "Invalid param, transfer_qty:0 <= 0"},
        // order queries
        {"QueryExercise null id", [](A* a) { return a->QueryExercise(nullptr, 1); }, 14001,
         "Invalid param, order_id is null"},
        {"QueryExercise empty id", [](A* a) { return a->QueryExercise("", 1); }, 14001,
         "Invalid param, len(order_id):0 <= 0"},
        {"QueryCombOrder empty id", [](A* a) { return a->QueryCombOrder("", 1); }, 14001,
         "Invalid param, len(order_id):0 <= 0"},
        {"QueryCombExercise null id", [](A* a) { return a->QueryCombExercise(nullptr, 1); },
         14001, "Invalid param, order_id is null"},
        {"QueryExerciseList null",
         [](A* a) { return a->QueryExerciseList(static_cast<QueryExerciseListReq*>(nullptr), 1); },
         14001, "Invalid param, req is null"},
        {"QueryLockStockList null req",
         [](A* a) { return a->QueryLockStockList(static_cast<QueryLockStockListReq*>(nullptr), 1); },
         14001, "Invalid param, req is null"},
        {"QueryCombOrderList null req",
         [](A* a) { return a->QueryCombOrderList(static_cast<QueryCombOrderListReq*>(nullptr), 1); },
         14001, "Invalid param, req is null"},
        {"QueryCombExerciseList null", [](A* a) { return a->QueryCombExerciseList(nullptr, 1); },
         14001, "Invalid param, req is null"},
        {"QueryExerciseList query_num 0",
         [](A* a) {
             // query_num is left at 0. The list queries need a positive page size, and 0 is
             // refused with the "<= 0" text.
             QueryExerciseListReq r{};
             return a->QueryExerciseList(&r, 1);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"QueryCombExerciseList query_num -1",
         [](A* a) {
             QueryCombExerciseListReq r{};
             // -1 gets the same "<= 0" text as 0, so the check covers every non-positive size.
             r.query_num = -1;
             return a->QueryCombExerciseList(&r, 1);
         },
         14001, "Invalid param, query_num:-1 <= 0"},
        {"QueryLockStockList query_num 501",
         [](A* a) {
             QueryLockStockListReq r{};
             // 501 is one past the cap of 500. It gets its own code, 14027, rather than the 14001
             // used for invalid values.
             r.query_num = 501;
             return a->QueryLockStockList(&r, 1);
         },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"QueryCombOrderList query_num 501",
         [](A* a) {
             QueryCombOrderListReq r{};
             r.query_num = 501;
             return a->QueryCombOrderList(&r, 1);
         },
         14027, "Exceed max num, query_num:501 > max:500"},
        {"QueryLockStockList null symbol",
         [](A* a) { return a->QueryLockStockList(static_cast<const char*>(nullptr), 1); }, 14001,
         "Invalid param, symbol is null"},
        {"QueryLockStockList empty symbol", [](A* a) { return a->QueryLockStockList("", 1); },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"QueryCombOrderList symbol without code",
         [](A* a) { return a->QueryCombOrderList("SZOP", 1); }, 14001,
         "Invalid symbol:SZOP, format is market.code, for example SH.600000"},
        {"QueryCombOrderList unknown market",
         [](A* a) { return a->QueryCombOrderList("XX.1", 1); }, 14001,
         "Invalid market in symbol:XX.1"},
        // positions and limits
        {"QueryStockPosition bad symbol", [](A* a) { return a->QueryStockPosition(1, "SH"); },
         14001, "Invalid symbol:SH, format is market.code, for example SH.600000"},
        {"QueryLockPositionList unknown market",
         [](A* a) { return a->QueryLockPositionList(1, "XX.1"); }, 14001,
         "Invalid market in symbol:XX.1"},
        {"QueryPositionLimits empty symbol", [](A* a) { return a->QueryPositionLimits(1, ""); },
         14001, "Invalid symbol:, len(symbol):0 <= 0"},
        {"QueryOptionInquiryStockPositions null symbol",
         [](A* a) { return a->QueryOptionInquiryStockPositions(1, nullptr); }, 14001,
         "Invalid param, symbol is null"},
        {"QueryOptionInquiryStockPositions empty symbol",
         [](A* a) { return a->QueryOptionInquiryStockPositions(1, ""); }, 14001,
         "Invalid symbol:, len(symbol):0 <= 0"},
        {"QueryAmountLimits null market", [](A* a) { return a->QueryAmountLimits(nullptr, 1); },
         14001, "Invalid param, market is null"},
        {"QueryAmountLimits empty market", [](A* a) { return a->QueryAmountLimits("", 1); },
         14001, "Invalid param, market is null"},
        {"QueryAmountLimits unknown market", [](A* a) { return a->QueryAmountLimits("XYZ", 1); },
         14001, "Invalid market param:XYZ"},
        // max order volume: symbol, order_type, side, order_flag in that order
        {"QueryOptionMaxOrderVolume null request is a missing symbol",
         [](A* a) { return a->QueryOptionMaxOrderVolume(nullptr, 1); }, 14001,
         "Invalid param, symbol is null"},
        {"QueryOptionMaxOrderVolume unterminated symbol",
         [a33](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             // The 33 bytes contain no dot, so the format check refuses the symbol and its text
             // shows all 33 bytes.
             memcpy(r.symbol, a33.data(), 33);
             r.side = 1;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid symbol:" + a33 + ", format is market.code, for example SH.600000"},
        {"QueryOptionMaxOrderVolume order_type 10 before side, market as written",
         [](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "shop.10004321");
             // order_type 10 falls in the refused [9,11] band, even though side 0 and order_flag 9
             // are also bad. The text shows the order_type check runs first and names the market
             // as written, "shop".
             r.order_type = 10;
             r.side = 0;
             r.order_flag = 9;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid max_order_req, order_type:10 must not in [9,11] for market:shop"},
        {"QueryOptionMaxOrderVolume order_type 9",
         [](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "SZOP.1");
             // 9 is the lower end of the refused band, so the band includes both of its ends.
             r.order_type = 9;
             r.side = 1;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid max_order_req, order_type:9 must not in [9,11] for market:SZOP"},
        {"QueryOptionMaxOrderVolume side 0 before order_flag",
         [](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "SHOP.1");
             // side 0 and order_flag 8 are both invalid. The text names the side, so side is
             // checked before the flag.
             r.side = 0;
             r.order_flag = 8;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid max_order_req, side:0 < 1 or side:0 > 38"},
        {"QueryOptionMaxOrderVolume side 39",
         [](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "SHOP.1");
             // 39 is one past the top side of 38.
             r.side = 39;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid max_order_req, side:39 < 1 or side:39 > 38"},
        {"QueryOptionMaxOrderVolume side -1",
         [](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "SHOP.1");
             r.side = -1;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid max_order_req, side:-1 < 1 or side:-1 > 38"},
        {"QueryOptionMaxOrderVolume order_flag 8",
         [](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "SHOP.1");
             r.side = 1;
             // With the symbol, order_type and side valid, flag 8 is refused. Its text uses a
             // different prefix from the side and type checks.
             r.order_flag = 8;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid order[0], order_flag:8 not in [1,7] range"},
        {"QueryOptionMaxOrderVolume order_flag -1",
         [](A* a) {
             QueryOptionMaxOrderVolumeReq r{};
             strcpy(r.symbol, "SHOP.1");
             r.side = 1;
             // -1 is refused. The request rows show that 0 passes, so 0 is exempt from the [1,7]
             // check.
             r.order_flag = -1;
             return a->QueryOptionMaxOrderVolume(&r, 1);
         },
         14001, "Invalid order[0], order_flag:-1 not in [1,7] range"},
        // contracts and combination positions
        {"QueryContractInfo bad symbol", [](A* a) { return a->QueryContractInfo(1, "SHOP.1.2"); },
         14001, "Invalid symbol:SHOP.1.2, format is market.code, for example SH.600000"},
        {"QueryCombPositionList strategy 8",
         [](A* a) { return a->QueryCombPositionList(1, nullptr, 8); }, 14001,
         "Invalid comb_strategy:8 not in [1,7] range"},
        {"QueryCombPositionList symbol before strategy",
         [](A* a) { return a->QueryCombPositionList(1, "XX.1", 8); }, 14001,
         "Invalid market in symbol:XX.1"},
        {"QueryCombContractInfo strategy -1",
         [](A* a) { return a->QueryCombContractInfo(1, "", -1); }, 14001,
         "Invalid comb_strategy:-1 not in [1,7] range"},
        {"QueryCombContractInfo 32-bit strategy",
         [](A* a) { return a->QueryCombContractInfo(1, nullptr, 65537); }, 14001,
         "Invalid comb_strategy:65537 not in [1,7] range"},
        {"QueryCombPositionSubDetailList empty symbol",
         [](A* a) { return a->QueryCombPositionSubDetailList(1, "", 0); }, 14001,
         "Invalid symbol:, len(symbol):0 <= 0"},
        {"QuerySplitCombMarginDifference null request is a missing symbol",
         [](A* a) { return a->QuerySplitCombMarginDifference(nullptr, 1); }, 14001,
         "Invalid param, symbol is null"},
        {"QuerySplitCombMarginDifference strategy 0",
         [](A* a) {
             // Strategy 0 is refused here, unlike in QueryCombPositionList, where it means any
             // strategy.
             QuerySplitCombMarginDifferenceReq r{};
             strcpy(r.symbol, "SHOP.1");
             r.volume = 1;
             strcpy(r.exch_comb_id, "E");
             return a->QuerySplitCombMarginDifference(&r, 1);
         },
         14001, "Invalid comb_strategy:0 not in [1,7] range"},
        {"QuerySplitCombMarginDifference volume 0",
         [](A* a) {
             // The strategy now passes, so the zero volume is the refusal, with its own text.
             QuerySplitCombMarginDifferenceReq r{};
             strcpy(r.symbol, "SHOP.1");
             r.comb_strategy = 1;
             strcpy(r.exch_comb_id, "E");
             return a->QuerySplitCombMarginDifference(&r, 1);
         },
         14001, "Invalid margin_diff_req.volume:0"},
        {"QuerySplitCombMarginDifference no exchange id",
         [](A* a) {
             // The text ends at the colon because the empty id is printed as is.
             QuerySplitCombMarginDifferenceReq r{};
             strcpy(r.symbol, "SHOP.1");
             r.comb_strategy = 1;
             r.volume = 1;
             return a->QuerySplitCombMarginDifference(&r, 1);
         },
         14001, "Invalid exch_comb_id:"},
        {"QueryExerciseAppointment null", [](A* a) { return a->QueryExerciseAppointment(nullptr, 1); },
         14001, "Invalid param, req is null"},
        {"QueryExerciseAppointment unknown market",
         [](A* a) {
             // The symbol is valid, yet the unknown market is refused. The market field is checked
             // even though a symbol's market would be sent instead.
             QueryExerciseAppointmentReq r{};
             strcpy(r.market, "XYZ");
             strcpy(r.symbol, "SHOP.1");
             return a->QueryExerciseAppointment(&r, 1);
         },
         14001, "Invalid market param:XYZ"},
        {"QueryExerciseAppointment unterminated market",
         [](A* a) {
             QueryExerciseAppointmentReq r{};
             // Filling with sizeof gives nine 'M' bytes and no terminator. The text shows exactly
             // nine, so the market field is read up to its width.
             memset(r.market, 'M', sizeof(r.market));
             return a->QueryExerciseAppointment(&r, 1);
         },
         14001, "Invalid market param:MMMMMMMMM"},
        {"QueryExerciseAppointment bad symbol",
         [](A* a) {
             // A symbol with no dot fails the market.code format even though the market field is
             // empty.
             QueryExerciseAppointmentReq r{};
             strcpy(r.symbol, "SHOP");
             return a->QueryExerciseAppointment(&r, 1);
         },
         14001, "Invalid symbol:SHOP, format is market.code, for example SH.600000"},
        // history: null, dates, pos_str, query_num in that order
        {"QueryOptionOrderHistory null", [](A* a) { return a->QueryOptionOrderHistory(nullptr, 1); },
         14001, "Invalid param, req is null"},
        {"QueryOptionCombStrategyFile null",
         [](A* a) { return a->QueryOptionCombStrategyFile(nullptr, 1); }, 14001,
         "Invalid param, req is null"},
        {"QueryOptionDeliveryNettingHistory null",
         [](A* a) { return a->QueryOptionDeliveryNettingHistory(nullptr, 1); }, 14001,
         "Invalid param, req is null"},
        {"history month 13",
         History([](auto* r) {
             // A month of 13 is refused with the same "<= 0" text as a zero date, so calendar
             // checks share that message.
             r->begin_date = 20241301;
             r->end_date = 20250101;
         }),
         14001,
         "Invalid param, start_date:20241301 <= 0"},
        {"history day 0", History([](auto* r) { r->begin_date = 20240100; }), 14001,
         "Invalid param, start_date:20240100 <= 0"},
        {"history end day 32", History([](auto* r) { r->end_date = 20240132; }), 14001,
         "Invalid param, end_date:20240132 <= 0"},
        {"history end before begin",
         History([](auto* r) {
             // Two dates that are each valid are refused when the end comes before the begin.
             r->begin_date = 20240105;
             r->end_date = 20240104;
         }),
         14001, "Invalid param, end_date:20240104 < start_date:20240105"},
        {"history dates before pos_str",
         History([](auto* r) {
             // Both the date and pos_str are broken, and the text names the date, so dates are
             // checked before pos_str.
             r->begin_date = 0;
             r->pos_str[0] = 0;
         }),
         14001, "Invalid param, start_date:0 <= 0"},
        {"history pos_str before query_num",
         History([](auto* r) {
             // pos_str and query_num are both broken, and the text names pos_str, so pos_str is
             // checked before query_num.
             r->pos_str[0] = 0;
             r->query_num = 0;
         }),
         14001, "Invalid order_history_req, pos_str is null or pos_str:0 <= 0"},
        {"history pos_str -5", History([](auto* r) { strcpy(r->pos_str, "-5"); }), 14001,
         "Invalid order_history_req, pos_str is null or pos_str:-5 <= 0"},
        {"history pos_str held at the int32 range",
         History([](auto* r) { strcpy(r->pos_str, "-99999999999"); }), 14001,
         "Invalid order_history_req, pos_str is null or pos_str:-2147483648 <= 0"},
        {"history pos_str of 33 digits read within its width",
         History([](auto* r) {
             // Filling pos_str with sizeof gives 33 nines and no terminator. The number is
             // positive and passes once held at the int32 limit, so the query_num refusal is the
             // one reported.
             memset(r->pos_str, '9', sizeof(r->pos_str));
             r->query_num = 0;
         }),
         14001, "Invalid param, query_num:0 <= 0"},
        {"history pos_str abc", History([](auto* r) { strcpy(r->pos_str, "abc"); }), 14001,
         "Invalid order_history_req, pos_str is null or pos_str:0 <= 0"},
        {"history query_num 501", History([](auto* r) { r->query_num = 501; }), 14027,
         "Exceed max num, query_num:501 > max:500"},
        {"trade history pos_str", PosZero<QueryOptionTradeHistoryReq>(&A::QueryOptionTradeHistory),
         14001, "Invalid trade_history_req, pos_str is null or pos_str:0 <= 0"},
        {"appointment history pos_str",
         PosZero<QueryExerciseAppointmentHistoryReq>(&A::QueryExerciseAppointmentHistory), 14001,
         "Invalid appoint_history_req, pos_str is null or pos_str:0 <= 0"},
        {"delivery history pos_str",
         PosZero<QueryOptionDeliveryHistoryReq>(&A::QueryOptionDeliveryHistory), 14001,
         "Invalid delivery_history_req, pos_str is null or pos_str:0 <= 0"},
        {"exercise delivery pos_str",
         PosZero<QueryExerciseDeliveryHistoryReq>(&A::QueryExerciseDeliveryHistory), 14001,
         "Invalid exercise_delivery_req, pos_str is null or pos_str:0 <= 0"},
        {"contract asset pos_str",
         PosZero<QueryOptionContractAssetHistoryReq>(&A::QueryOptionContractAssetHistory), 14001,
         "Invalid contract_asset_req, pos_str is null or pos_str:0 <= 0"},
        {"comb position history pos_str",
         PosZero<QueryOptionCombPositionHistoryReq>(&A::QueryOptionCombPositionHistory), 14001,
         "Invalid comb_position_req, pos_str is null or pos_str:0 <= 0"},
        {"settlement history query_num 0",
         [](A* a) {
             QueryOptionSettlementHistoryReq r{};
             // The dates are valid and query_num is left at 0. This query skips pos_str but still
             // needs a positive page size.
             r.begin_date = r.end_date = 20240105;
             return a->QueryOptionSettlementHistory(&r, 1);
         },
         14001, "Invalid param, query_num:0 <= 0"},
        {"delivery netting end before begin",
         [](A* a) {
             QueryOptionDeliveryNettingHistoryReq r{};
             // Delivery netting checks only the dates, and this end date comes before the begin
             // date.
             r.begin_date = 20240105;
             r.end_date = 20240101;
             return a->QueryOptionDeliveryNettingHistory(&r, 1);
         },
         14001, "Invalid param, end_date:20240101 < start_date:20240105"},
        {"strategy file market SH",
         [](A* a) {
             QueryOptionCombStrategyFileReq r{};
             // SH is a stock market prefix. This query accepts only the two option markets named
             // in the text.
             strcpy(r.market, "SH");
             return a->QueryOptionCombStrategyFile(&r, 1);
         },
         14001, "Invalid market:SH, market must be SHOP or SZOP"},
        {"strategy file unterminated market",
         [](A* a) {
             QueryOptionCombStrategyFileReq r{};
             // Nine 'Q' bytes fill the field without a terminator, and the text shows all nine.
             memset(r.market, 'Q', sizeof(r.market));
             return a->QueryOptionCombStrategyFile(&r, 1);
         },
         14001, "Invalid market:QQQQQQQQQ, market must be SHOP or SZOP"},
        {"transfer history side 10",
         [](A* a) { return a->QueryTransferStockPositionHistory(1, "SH.510050", 10); }, 14001,
         "Invalid transfer_side:10 not in [1,9] range"},
        {"transfer history bad symbol",
         [](A* a) { return a->QueryTransferStockPositionHistory(1, "SH", 1); }, 14001,
         "Invalid symbol:SH, format is market.code, for example SH.600000"},
        // forwarded
        {"GetSecuids with room for 9",
         [](A* a) {
             // The array holds 10 accounts, but count claims room for 9. The refusal writes the
             // needed size, 10, back into count. The lambda returns -1 when that write does not
             // happen, so the row fails.
             SecurityAccount accounts[10];
             int count = 9;
             int rc = a->GetSecuids(accounts, &count);
             return count == 10 ? rc : -1;
         },
         14031, "Invalid param, count:9 < need_size:10"},
    };
    // One ApiUnderTest serves every row, so the final check on Sent covers every refused call
    // together.
    ApiUnderTest t;
    for (const FailRow& row : rows) {
        SCOPED_TRACE(row.name);
        // All three must agree for each row: the returned code, the thread's errcode and the whole
        // errmsg.
        EXPECT_EQ(row.call(t.api), row.code);
        EXPECT_EQ(GetLastErrorInfo()->errcode, row.code);
        EXPECT_EQ(std::string(GetLastErrorInfo()->errmsg), row.text);
    }
    // An empty Sent list shows that no refused call reached the link.
    EXPECT_TRUE(t.link->Sent().empty());
}

// Senders, each with a valid request.
const std::pair<const char*, std::function<int(OptionTraderApiImpl*, int)>> kSenders[] = {
    {"Exercise",
     [](OptionTraderApiImpl* a, int id) {
         // Each entry builds a request that passes its own checks, so only the request id or the
         // connection decides the outcome in the test that follows.
         ExerciseReq r = MakeExercise();
         return a->Exercise(&r, id);
     }},
    {"CancelExercise",
     [](OptionTraderApiImpl* a, int id) {
         CancelExerciseReq r = MakeCancel();
         return a->CancelExercise(&r, id);
     }},
    {"CancelCombExercise",
     [](OptionTraderApiImpl* a, int id) {
         CancelCombExerciseReq r{};
         // Only the counter's id is needed for this cancel to be accepted.
         strcpy(r.counter_order_id, "K1");
         return a->CancelCombExercise(&r, id);
     }},
    {"CombOrder",
     [](OptionTraderApiImpl* a, int id) {
         CombOrderReq r = MakeComb();
         return a->CombOrder(&r, id);
     }},
    {"CombExercise",
     [](OptionTraderApiImpl* a, int id) {
         CombExerciseReq r = MakeCombExercise();
         return a->CombExercise(&r, id);
     }},
    {"LockStock",
     [](OptionTraderApiImpl* a, int id) {
         LockStockReq r = MakeLock();
         return a->LockStock(&r, id);
     }},
    {"TransferStockPosition",
     [](OptionTraderApiImpl* a, int id) {
         TransferStockPositionReq r = MakeTransfer();
         return a->TransferStockPosition(&r, id);
     }},    {"QueryExercise", [](OptionTraderApiImpl* a, int id) { return a->QueryExercise("E", id); }},
    {"QueryExerciseList",
     [](OptionTraderApiImpl* a, int id) {
         QueryExerciseListReq r{};
         // 1 is the smallest page size accepted.
         r.query_num = 1;
         return a->QueryExerciseList(&r, id);
     }},
    {"QueryLockStockList",
     [](OptionTraderApiImpl* a, int id) { return a->QueryLockStockList("SH.510050", id); }},    {"QueryStockPosition",
     [](OptionTraderApiImpl* a, int id) { return a->QueryStockPosition(id, nullptr); }},
    {"QueryAmountLimits",
     [](OptionTraderApiImpl* a, int id) { return a->QueryAmountLimits("SHOP", id); }},
};

// Each sender is refused for request id 0, then succeeds with id 3. After that, every sender is
// refused with 14009 while the link reports no connection, and nothing reaches it.
TEST(OptionRequests, TheSessionIsCheckedFirstAndRequestIdZeroIsRefused) {
    ApiUnderTest t;
    for (const auto& [name, op] : kSenders) {
        SCOPED_TRACE(name);
        // Id 0 is refused with 14001 even though the request itself is valid.
        EXPECT_EQ(op(t.api, 0), 14001);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "Invalid param, request_id:0");
        // A later success clears the thread's record.
        EXPECT_EQ(op(t.api, 3), 0);
        EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "");
    }
    // This drops the messages that the successful calls sent, so the final empty check covers only
    // the disconnected calls.
    t.link->ClearSent();
    // With the link marked as not connected, every sender returns 14009 and an error text naming
    // the server.
    t.link->connected = false;
    for (const auto& [name, op] : kSenders) {
        SCOPED_TRACE(name);
        EXPECT_EQ(op(t.api, 3), 14009);
        EXPECT_STREQ(GetLastErrorInfo()->errmsg, "TraderApi not connected, server:127.0.0.1:9");
    }
    EXPECT_TRUE(t.link->Sent().empty());
}

// The margin risk query checks no session: request id 0 is sent (the
// transport numbers it), an unusable session is the send's refusal,
// and a success clears an earlier failure.
TEST(OptionRequests, MarginRiskSkipsTheSessionCheck) {
    ApiUnderTest t;
    // Seeding the thread's error record first lets the success below show that it clears the
    // record.
    RaiseError(14001, "earlier failure");
    // Request id 0 is accepted here, unlike for the senders in kSenders.
    ASSERT_EQ(t.api->QueryOptionMarginRisk(0), 0);
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "");
    std::vector<zor::Htpp> sent = t.link->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].msgtype(), 900237);
    EXPECT_EQ(sent[0].seqno(), 0);  // the transport numbers it (end-to-end test)
    t.link->ClearSent();
    t.link->connected = false;
    // The link's send result becomes the call's return value and errcode. The text also comes from
    // the link, not from a 14009 connection check.
    t.link->send_result = 14011;
    EXPECT_EQ(t.api->QueryOptionMarginRisk(5), 14011);
    EXPECT_EQ(GetLastErrorInfo()->errcode, 14011);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "fake link refused");
    // The link recorded nothing for the refused send, so it refused before recording.
    EXPECT_TRUE(t.link->Sent().empty());
}

}  // namespace
}  // namespace option_test
}  // namespace ZOR
