// The common queries and fund operations of the trading session: each
// checks its arguments on the caller's thread, fills one request and queues
// it (0, or the error code with its text in the calling thread's ErrorInfo).
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/session/validators.h"
#include "TraderApi.h"
#include "biz_adapter.pb.h"

namespace ZOR {
namespace {

// Message types passed to SendReq, one per operation; kMaxQueryNum is the upper bound each paged
// query hands to CheckQueryNum.
constexpr int32_t kQueryOrderType = 900028;
constexpr int32_t kQueryOrderListType = 900020;
constexpr int32_t kQueryTradeListByOrderType = 900016;
constexpr int32_t kQueryTradeListType = 900014;
constexpr int32_t kQueryPositionType = 900030;
constexpr int32_t kQueryPositionListType = 900024;
constexpr int32_t kQueryFundType = 900022;
constexpr int32_t kQueryJZJYFundType = 900126;
constexpr int32_t kTransferFundType = 900120;
constexpr int32_t kQueryTransferHistoryType = 900124;
constexpr int32_t kMicroServiceType = 900182;
constexpr int32_t kMaxQueryNum = 500;

// The markets each kind of query accepts, with the text of a refusal.
struct MarketSet {
  // Market numbers as GetMarketCode yields them; a number outside the list is refused.
  std::vector<int> markets;
  // A printf-style text with one %s, filled by CheckMarketIn with the caller's raw market text.
  const char *refusal;
};

const MarketSet kOrderQueryMarkets{{1, 2, 7, 12, 13, 15},
                                   "Invalid specified market:%s, market must "
                                   "be SH, SZ, HK, SHHK, SZHK or NEEQ)"};
// Same numbers as kOrderQueryMarkets; only the refusal text differs.
const MarketSet kTradeByOrderMarkets{{1, 2, 7, 12, 13, 15},
                                     "Invalid specified market:%s, market must "
                                     "be SH, SZ, HK, SHHK, SZHK or NEEQ"};
// The refusal keeps the gateway documentation's own punctuation (a blank
// before the second comma, a full-width comma after NEEQ).
const MarketSet kListMarkets{
    {1, 2, 7, 10, 11, 12, 13, 15},
    "Invalid specified market:%s, market must be SH, SZ, HK, SHHK , SZHK, "
    "NEEQ\xef\xbc\x8cSHOP or SZOP"};
const MarketSet kFundQueryMarkets{
    {1, 2}, "Invalid specified market:%s, market must be SH or SZ"};
// Same numbers as kFundQueryMarkets, with its own refusal text.
const MarketSet kTransferMarkets{
    {1, 2}, "Invalid specified market:%s, market must be SH, SZ"};

// The number of a market text that is empty (0) or in `set`; else 14001.
int CheckMarketIn(const std::string &market, const MarketSet &set,
                  int32_t *number) {
  *number = 0;
  // An empty market means no market filter and is sent as 0.
  if (market.empty())
    return 0;
  // Example: with kFundQueryMarkets {1, 2}, a text GetMarketCode reads as 2 is accepted as 2,
  // while one it reads as 7 is refused with 14001 and the set's text showing the market.
  const int code = GetMarketCode(market.c_str());
  for (int m : set.markets) {
    if (m == code) {
      *number = code;
      return 0;
    }
  }
  return RaiseError(kErrInvalidParam, set.refusal, market.c_str());
}

// Checks a required "market.code" and splits it.
int SymbolParts(const std::string &symbol, int32_t *market, std::string *code) {
  std::vector<std::string> parts;
  // CheckSymbol's own code and text go back unchanged; the parts are indexed right after, so this
  // relies on CheckSymbol succeeding only when both the market and the code part are present.
  if (int rc = CheckSymbol(symbol.c_str(), &parts, true))
    return rc;
  *market = GetMarketCode(parts[0].c_str());
  *code = parts[1];
  return 0;
}

// A text of at most `width` bytes from a caller's pointer (no NUL needed
// within the width).
std::string BoundedText(const char *text, size_t width) {
  // Stops at the first NUL or after width bytes, whichever comes first: with width 8, "SH" gives
  // "SH" and ten non-NUL bytes give the first 8; the pointer must have that many readable bytes or
  // a NUL before them.
  size_t n = 0;
  while (n < width && text[n] != '\0')
    ++n;
  return std::string(text, n);
}

} // namespace

int TraderCommonImpl::QueryOrder(QueryOrderReq *req, int request_id) {
  // Each operation clears the thread's last error first, so a 0 return leaves no stale text from
  // an earlier call.
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  // A null req yields a null text, which CheckNotEmpty must refuse: the market check below
  // dereferences req.
  if (int rc = CheckNotEmpty(
          req == nullptr ? nullptr : RawField(req->order_id).c_str(), nullptr))
    return rc;
  int32_t market = 0;
  if (int rc =
          CheckMarketIn(RawField(req->market), kOrderQueryMarkets, &market))
    return rc;
  biz_adapter::QueryOrderRequest msg;
  // The id goes out converted to UTF-8, while the check above used its raw bytes.
  msg.set_counter_id(Utf8Field(req->order_id));
  msg.set_market(market);
  return SendReq(this, msg, kQueryOrderType, request_id);
}

int TraderCommonImpl::QueryOrderList(QueryOrderListBySymbolReq *req,
                                     int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  // A null req is reported exactly as a missing symbol, with CheckSymbol's own code and text.
  if (req == nullptr)
    return CheckSymbol(nullptr, nullptr, true);
  biz_adapter::QueryOrderListRequest msg;
  int32_t market = 0;
  // The symbol is checked before query_num, so a request with both wrong reports the symbol; the
  // code part is written straight into the message's code field.
  if (int rc = SymbolParts(RawField(req->symbol), &market, msg.mutable_code()))
    return rc;
  if (int rc = CheckQueryNum(req->query_num, kMaxQueryNum))
    return rc;
  msg.set_market(market);
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->query_num);
  // Only this by-symbol variant sets sdk_page.
  msg.set_sdk_page(true);
  return SendReq(this, msg, kQueryOrderListType, request_id);
}

int TraderCommonImpl::QueryOrderList(QueryOrderListReq *req, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  if (req == nullptr)
    return RaiseError(kErrInvalidParam, "Invalid param, req is null");
  if (int rc = CheckQueryNum(req->query_num, kMaxQueryNum))
    return rc;
  // query_flag must be 0, 1 or 2; 3 is refused as "query_flag:3 is not in [0,2] range".
  if (req->query_flag < 0 || req->query_flag > 2)
    return RaiseError(kErrInvalidParam,
                      "Invalid param, query_flag:%d is not in [%d,%d] range",
                      req->query_flag, 0, 2);
  int32_t market = 0;
  if (int rc = CheckMarketIn(RawField(req->market), kListMarkets, &market))
    return rc;
  biz_adapter::QueryOrderListRequest msg;
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->query_num);
  msg.set_qry_flag(req->query_flag);
  msg.set_market(market);
  return SendReq(this, msg, kQueryOrderListType, request_id);
}

int TraderCommonImpl::QueryTradeListByOrder(QueryTradeListByOrderReq *req,
                                            int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  if (int rc = CheckNotEmpty(
          req == nullptr ? nullptr : RawField(req->order_id).c_str(), nullptr))
    return rc;
  int32_t market = 0;
  if (int rc =
          CheckMarketIn(RawField(req->market), kTradeByOrderMarkets, &market))
    return rc;
  biz_adapter::QueryTradeListByOrderRequest msg;
  msg.set_counter_id(Utf8Field(req->order_id));
  msg.set_market(market);
  return SendReq(this, msg, kQueryTradeListByOrderType, request_id);
}

int TraderCommonImpl::QueryTradeList(QueryTradeListBySymbolReq *req,
                                     int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  if (req == nullptr)
    return CheckSymbol(nullptr, nullptr, true);
  biz_adapter::QueryTradeListRequest msg;
  int32_t market = 0;
  if (int rc = SymbolParts(RawField(req->symbol), &market, msg.mutable_code()))
    return rc;
  if (int rc = CheckQueryNum(req->query_num, kMaxQueryNum))
    return rc;
  msg.set_market(market);
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->query_num);
  return SendReq(this, msg, kQueryTradeListType, request_id);
}

int TraderCommonImpl::QueryTradeList(QueryTradeListReq *req, int request_id) {
  ClearLastError();
  // CheckRequest takes the session and req together, so unlike the other list queries no separate
  // null test follows.
  if (int rc = CheckRequest(this, req, request_id))
    return rc;
  if (int rc = CheckQueryNum(req->query_num, kMaxQueryNum))
    return rc;
  const std::string market = RawField(req->market);
  // This variant validates the market through CheckMarket rather than a MarketSet, then maps it
  // the same way: empty gives 0.
  if (int rc = CheckMarket(market.c_str(), false))
    return rc;
  biz_adapter::QueryTradeListRequest msg;
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->query_num);
  msg.set_market(market.empty() ? 0 : GetMarketCode(market.c_str()));
  // Any nonzero filter_etf is sent as true.
  msg.set_filter_etf(req->filter_etf != 0);
  msg.set_counter_order_id(Utf8Field(req->order_id));
  return SendReq(this, msg, kQueryTradeListType, request_id);
}

int TraderCommonImpl::QueryPosition(const char *symbol, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  if (symbol == nullptr)
    return CheckSymbol(nullptr, nullptr, true);
  biz_adapter::QueryPositionRequest msg;
  int32_t market = 0;
  // The symbol argument is read within 32 bytes, so a longer text is cut there before the symbol
  // check sees it.
  if (int rc =
          SymbolParts(BoundedText(symbol, 32), &market, msg.mutable_code()))
    return rc;
  msg.set_market(market);
  return SendReq(this, msg, kQueryPositionType, request_id);
}

int TraderCommonImpl::QueryPositionList(QueryPositionListReq *req,
                                        int request_id, bool check_num) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  if (req == nullptr)
    return RaiseError(kErrInvalidParam, "Invalid param, req is null");
  // With check_num false, query_num is sent without the upper bound check.
  if (check_num) {
    if (int rc = CheckQueryNum(req->query_num, kMaxQueryNum))
      return rc;
  }
  int32_t market = 0;
  // Shares kListMarkets with the QueryOrderListReq variant.
  if (int rc = CheckMarketIn(RawField(req->market), kListMarkets, &market))
    return rc;
  biz_adapter::QueryPositionListRequest msg;
  msg.set_pos_str(Utf8Field(req->pos_str));
  msg.set_qry_num(req->query_num);
  msg.set_market(market);
  return SendReq(this, msg, kQueryPositionListType, request_id);
}

int TraderCommonImpl::QueryFund(const char *market, int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  // A null market reads as "all markets", like an empty one.
  int32_t number = 0;
  if (market != nullptr) {
    // The market text is read within 8 bytes.
    if (int rc =
            CheckMarketIn(BoundedText(market, 8), kFundQueryMarkets, &number))
      return rc;
  }
  biz_adapter::QueryFundRequest msg;
  msg.set_market(number);
  return SendReq(this, msg, kQueryFundType, request_id);
}

int TraderCommonImpl::QueryJZJYFund(int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  // No arguments to check: an empty request goes out once the session check passes.
  biz_adapter::QueryJZJYFundRequest msg;
  return SendReq(this, msg, kQueryJZJYFundType, request_id);
}

int TraderCommonImpl::TransferFundInAndOut(TransferFundInAndOutReq *req,
                                           int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  if (req == nullptr)
    return RaiseError(kErrInvalidParam, "Invalid param, req is null");
  // Only sides 1 and 2 pass; the checks run side, value, market, and the first failure is the one
  // reported.
  if (req->transfer_side != 1 && req->transfer_side != 2)
    return RaiseError(kErrInvalidParam, "Invalid param, transfer_side:%d",
                      req->transfer_side);
  if (int rc = CheckTransferValue(req->transfer_value))
    return rc;
  int32_t market = 0;
  if (int rc = CheckMarketIn(RawField(req->market), kTransferMarkets, &market))
    return rc;
  biz_adapter::TransferFundInAndOutRequest msg;
  msg.set_transfer_side(req->transfer_side);
  msg.set_transfer_value(req->transfer_value);
  msg.set_market(market);
  return SendReq(this, msg, kTransferFundType, request_id);
}

int TraderCommonImpl::QueryTransferFundHistory(int request_id) {
  ClearLastError();
  if (int rc = CheckSession(this, request_id))
    return rc;
  biz_adapter::QueryTransferFundHistoryRequest msg;
  return SendReq(this, msg, kQueryTransferHistoryType, request_id);
}

int TraderCommonImpl::MicroService(MicroServiceReq *req, int request_id) {
  ClearLastError();
  // No session check: request id 0 is allowed, and the link refuses the
  // send when it is not ready.
  if (req == nullptr)
    return RaiseError(kErrInvalidParam, "Invalid param, req is null");
  // Both texts are checked raw for emptiness and converted only when the message is built.
  const std::string function_id = RawField(req->function_id);
  // The text always reports length 0, the only length that reaches it.
  if (function_id.empty())
    return RaiseError(kErrInvalidParam,
                      "Invalid param, len(function_id):%zu <= 0", size_t{0});
  // The target system is read as a text of at most 20 bytes.
  const std::string tar_sys = BoundedText(req->tar_sys, 20);
  if (tar_sys.empty())
    return RaiseError(kErrInvalidParam, "Invalid param, len(tar_sys):%zu <= 0",
                      size_t{0});
  // request_len must be positive, which also keeps its cast to size_t below from wrapping a
  // negative value.
  if (req->request_content == nullptr || req->request_len <= 0)
    return RaiseError(
        kErrInvalidParam,
        "Invalid param, request_content is null or request_len:%d <= 0",
        req->request_len);
  biz_adapter::MicroServiceRequest msg;
  // The request carries the link's local IP as GetLocalIp reports it.
  msg.set_req_ip(link().GetLocalIp());
  msg.set_function_id(Utf8Text(function_id));
  msg.set_tar_sys(Utf8Text(tar_sys));
  // The application's text (JSON) in UTF-8 like every caller text; its
  // request_len bytes are read as they are, NUL bytes included.
  AssignUtf8(msg.mutable_request_content(), req->request_content,
             static_cast<size_t>(req->request_len));
  return SendReq(this, msg, kMicroServiceType, request_id);
}

} // namespace ZOR
