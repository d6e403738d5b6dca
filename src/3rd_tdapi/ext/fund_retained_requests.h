// Request builders of the fund, retained-account and total-asset operations
// of the extended interface (internal).
//
// Each builder runs its operation's own checks in order and then fills the
// request message from the caller's struct. The operation has already
// cleared the thread's ErrorInfo and passed CheckRequest:
//
//   ClearLastError();
//   if (int rc = CheckRequest(session, req, request_id)) return rc;
//   biz_adapter_boost::FundPurchaseRequest msg;
//   if (int rc = BuildFundPurchase(*req, context, &msg)) return rc;
//   return SendReq(session, msg, biz_adapter_boost::kFundPurchaseRequest, request_id);
//
// A builder returns 0, or the code of the first failed check with code and
// text in the calling thread's ErrorInfo (and the error log); it leaves the
// message half-filled then. fix_param stays for the send template.
//
// Caller text: every char array is read within its declared width. Every
// text goes into its string field as UTF-8 (the ANSI text converted; ASCII
// unchanged); a one-character code is a one-character text (NUL included),
// and a code above 0x7F goes through the same conversion.
//
// Builders run on the calling application thread; they read the market table
// and call the context's functions, nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"
#include "ext/ext_fund_retained.h"

namespace ZOR {
namespace fund_retained {

// What some builders need from the session.
struct RequestContext {
    // A fresh order UUID in its 36-character text form.
    std::function<std::string()> order_uuid;
    // The session's shareholder account for a market number, "" when the
    // login holds none (not a failure).
    std::function<std::string(int32_t market)> secuid;
    // The UTF-8 of a caller's shareholder account `name`, which may be a
    // copy the library handed out, into *out: 0, or 14001 when the copy
    // stands for several shareholder accounts
    // (TraderCommonImpl::PassedBackText).
    std::function<int(const char* name, const char* text, size_t n, std::string* out)> passed_back;
};

// ---- fund orders and settings ----
int BuildFundReDeposit(const FundReDepositReq& req, const RequestContext& ctx,
                       biz_adapter_boost::FundReDepositRequest* msg);
int BuildSZLOFDividendMethodSet(const SZLOFDividendMethodSetReq& req, const RequestContext& ctx,
                                biz_adapter_boost::SZLOFDividendMethodSetRequest* msg);
int BuildPrivateOfferingPurchase(const PrivateOfferingPurchaseReq& req, const RequestContext& ctx,
                                 biz_adapter_boost::PrivateOfferingPurchaseRequest* msg);
int BuildFundPurchase(const FundPurchaseReq& req, const RequestContext& ctx,
                      biz_adapter_boost::FundPurchaseRequest* msg);
int BuildFundRedeem(const FundRedeemReq& req, const RequestContext& ctx,
                    biz_adapter_boost::FundRedeemRequest* msg);
int BuildFundOrderCancel(const FundOrderCancelReq& req, const RequestContext& ctx,
                         biz_adapter_boost::FundOrderCancelRequest* msg);
int BuildFundTransform(const FundTransformReq& req, const RequestContext& ctx,
                       biz_adapter_boost::FundTransformRequest* msg);
int BuildFundSetBonusType(const FundSetBonusTypeReq& req, const RequestContext& ctx,
                          biz_adapter_boost::FundSetBonusTypeRequest* msg);
int BuildCreatFundAccount(const CreatFundAccountReq& req, const RequestContext& ctx,
                          biz_adapter_boost::CreatFundAccountRequest* msg);
// 14001 "Invalid param, req.tacode <= 0", then "Invalid param, req.ofcode is empty".
int BuildSignFundRiskGgreement(const SignFundRiskGgreementReq& req, const RequestContext& ctx,
                               biz_adapter_boost::SignFundRiskGgreementRequest* msg);

// ---- fund queries (QueryFundBonusType carries nothing of its own) ----
int BuildQueryOfOrder(const QueryOfOrderReq& req, const RequestContext& ctx,
                      biz_adapter_boost::QueryOfOrderRequest* msg);
int BuildQueryOfPosition(const QueryOfPositionReq& req, const RequestContext& ctx,
                         biz_adapter_boost::QueryOfPositionRequest* msg);
int BuildQueryFundMarketData(const QueryFundMarketDataReq& req, const RequestContext& ctx,
                             biz_adapter_boost::QueryFundMarketDataRequest* msg);
int BuildQueryFundAccountInfo(const QueryFundAccountInfoReq& req, const RequestContext& ctx,
                              biz_adapter_boost::QueryFundAccountInfoRequest* msg);
// count 1..500 (texts name it query_num).
int BuildQueryFundConfirmInfoJZ(const QueryFundConfirmInfoJZReq& req, const RequestContext& ctx,
                                biz_adapter_boost::QueryFundConfirmInfoJZRequest* msg);
int BuildQueryFundSettleMent(const QueryFundSettleMentReq& req, const RequestContext& ctx,
                             biz_adapter_boost::QueryFundSettleMentRequest* msg);
int BuildQueryFundHisTransac(const QueryFundHisTransacReq& req, const RequestContext& ctx,
                             biz_adapter_boost::QueryFundHisTransacRequest* msg);

// ---- total-asset breakdown ----
int BuildQueryTotalFundAssetDetail(const QueryTotalFundAssetDetailReq& req,
                                   const RequestContext& ctx,
                                   biz_adapter::QueryTotalFundAssetDetailRequest* msg);

// ---- retained-account queries ----
int BuildQueryRetainedTotalAssets(const QueryRetainedTotalAssetsReq& req, const RequestContext& ctx,
                                  biz_adapter_boost::QueryRetainedTotalAssetsRequest* msg);
int BuildQueryRetainedTotalAssetsType(const QueryRetainedTotalAssetsTypeReq& req,
                                      const RequestContext& ctx,
                                      biz_adapter_boost::QueryRetainedTotalAssetsTypeRequest* msg);
int BuildQueryFundByRetained(const QueryFundByRetainedReq& req, const RequestContext& ctx,
                             biz_adapter_boost::QueryFundByRetainedRequest* msg);
int BuildQueryPositionListByRetained(const QueryPositionListByRetainedReq& req,
                                     const RequestContext& ctx,
                                     biz_adapter_boost::QueryPositionListByRetainedRequest* msg);
int BuildQueryOrderListByRetained(const QueryOrderListByRetainedReq& req, const RequestContext& ctx,
                                  biz_adapter_boost::QueryOrderListByRetainedRequest* msg);
int BuildQueryRetainedCancelOrderList(const QueryRetainedCancelOrderListReq& req,
                                      const RequestContext& ctx,
                                      biz_adapter_boost::QueryRetainedCancelOrderListRequest* msg);
int BuildQueryRetainedTradeList(const QueryRetainedTradeListReq& req, const RequestContext& ctx,
                                biz_adapter_boost::QueryRetainedTradeListRequest* msg);
int BuildQueryRetainedTradeListTotal(const QueryRetainedTradeListTotalReq& req,
                                     const RequestContext& ctx,
                                     biz_adapter_boost::QueryRetainedTradeListTotalRequest* msg);

}  // namespace fund_retained
}  // namespace ZOR
