// Request builders of the block-trade, Hong Kong corporate-action, ETF and
// IPO, tender-offer and NEEQ operations of the extended interface (internal).
//
// Each builder runs the operation's own checks in their fixed order and, when
// all pass, fills the request message from the caller's struct. It expects
// the operation to have cleared the thread's ErrorInfo and passed
// CheckRequest (so `req` is not null); it fills nothing of fix_param (the
// send template does). Result: 0, or the first failing check's code with its
// text in the calling thread's ErrorInfo and `msg` left unfinished (the
// caller must not send it).
//
// Caller text: every char array is read within its declared width, also
// where it is checked or printed into an error text; every text that goes
// into a string field passes from the ANSI code page to UTF-8 (ASCII stays as
// it is), so the receiver can always parse the request.
//
// Order ids: the NEEQ, tender-offer and ETF subscription orders carry a fresh
// order_uuid (36 lowercase characters with dashes) from `env.new_uuid`, and
// an account from `env.secuid_of` (the session's shareholder account of a
// market number, "" when it has none) where the struct gives none.
//
// They run on the calling application thread; `env`'s functions must be
// safe to call there.
//
//   ClearLastError();
//   if (int rc = CheckRequest(session, req, request_id)) return rc;
//   biz_adapter_block::BlockOrderRequest msg;
//   if (int rc = BuildBlockOrder(req, &msg, env)) return rc;
//   return SendReq(session, msg, biz_adapter_block::kBlockOrderRequest, request_id);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ext/ext_block_hk_etf_neeq.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_block.pb.h"
#include "biz_adapter_boost.pb.h"
#include "biz_adapter_hkex.pb.h"

namespace ZOR {

// What the builders need from the session.
struct RequestEnv {
    std::function<std::string(int market)> secuid_of;  // "" when none
    std::function<std::string()> new_uuid;             // 36-character form
    // The UTF-8 of a caller's secuid `name`, which may be a copy the library
    // handed out, into *out: 0, or 14001 when the copy stands for several
    // shareholder accounts (TraderCommonImpl::PassedBackText).
    std::function<int(const char* name, const char* text, size_t n, std::string* out)> passed_back;
};

// Block-trade order check, one instance per block order struct
// (BlockPreOrderReq, BlockOrderReq). Clears the thread's ErrorInfo first;
// 0 or 14001 with its text.
template <typename Req>
int CheckBlockOrder(const Req* req);

// ---- block trades ----
int BuildBlockPreOrder(BlockPreOrderReq* req, biz_adapter_block::BlockPreOrderRequest* msg,
                       const RequestEnv& env);
int BuildQueryBlockPreOrder(QueryBlockPreOrderReq* req,
                            biz_adapter_block::QueryBlockPreOrderRequest* msg,
                            const RequestEnv& env);
int BuildCancelBlockPreOrder(CancelBlockPreOrderReq* req,
                             biz_adapter_block::CancelBlockPreOrderRequest* msg,
                             const RequestEnv& env);
int BuildQueryBlockPreOrderDeptRights(QueryBlockPreOrderDeptRightsReq* req,
                                      biz_adapter_block::QueryBlockPreOrderDeptRightsRequest* msg,
                                      const RequestEnv& env);
int BuildBlockOrder(BlockOrderReq* req, biz_adapter_block::BlockOrderRequest* msg,
                    const RequestEnv& env);
int BuildCancelBlockOrder(CancelBlockOrderReq* req,
                          biz_adapter_block::CancelBlockOrderRequest* msg, const RequestEnv& env);
int BuildQueryBlockMarketData(QueryBlockMarketDataReq* req,
                              biz_adapter_block::QueryBlockMarketDataRequest* msg,
                              const RequestEnv& env);

// ---- Hong Kong corporate actions ----
int BuildHKCompanyBusinessApply(HKCompanyBusinessApplyReq* req,
                                biz_adapter_hkex::HKCompanyBusinessApplyRequest* msg,
                                const RequestEnv& env);
int BuildHKStockVote(HKStockVoteReq* req, biz_adapter_hkex::HKStockVoteRequest* msg,
                     const RequestEnv& env);
int BuildQueryHKCorporateActionAndVote(QueryHKCorporateActionAndVoteReq* req,
                                       biz_adapter_hkex::QueryHKCorporateActionAndVoteRequest* msg,
                                       const RequestEnv& env);

// ---- ETF and IPO ----
int BuildETFOfflineSubscribe(ETFOfflineSubscribeReq* req,
                             biz_adapter_boost::ETFOfflineSubscribeRequest* msg,
                             const RequestEnv& env);
int BuildQueryETFStkSubscribeAbleQty(QueryETFStkSubscribeAbleQtyReq* req,
                                     biz_adapter::QueryETFStkSubscribeAbleQtyRequest* msg,
                                     const RequestEnv& env);
int BuildQueryETFSubscribeInfo(QueryETFSubscribeInfoReq* req,
                               biz_adapter::QueryETFSubscribeInfoRequest* msg,
                               const RequestEnv& env);
int BuildIPOLotteryAbandon(IPOLotteryAbandonReq* req, biz_adapter::IPOLotteryAbandonRequest* msg,
                           const RequestEnv& env);

// ---- tender offers and NEEQ ----
int BuildTenderOfferOrder(TenderOfferOrderReq* req,
                          biz_adapter_boost::TenderOfferOrderRequest* msg, const RequestEnv& env);
int BuildQueryTenderOfferInfo(QueryTenderOfferInfoReq* req,
                              biz_adapter_boost::QueryTenderOfferInfoRequest* msg,
                              const RequestEnv& env);
int BuildQueryTransferSharesInvestorLimitedStock(
    QueryTransferSharesInvestorLimitedStockReq* req,
    biz_adapter_boost::QueryTransferSharesInvestorLimitedStockRequest* msg, const RequestEnv& env);
int BuildQueryPreOffereeUsableOrderQty(QueryPreOffereeUsableOrderQtyReq* req,
                                       biz_adapter_boost::QueryPreOffereeUsableOrderQtyRequest* msg,
                                       const RequestEnv& env);
int BuildNEEQOrder(NEEQOrderReq* req, biz_adapter_boost::NEEQOrderRequest* msg,
                   const RequestEnv& env);
int BuildNEEQDelistOrder(NEEQDelistOrderReq* req, biz_adapter_boost::NEEQDelistOrderRequest* msg,
                         const RequestEnv& env);
int BuildNEEQTransactionOrder(NEEQTransactionOrderReq* req,
                              biz_adapter_boost::NEEQTransactionOrderRequest* msg,
                              const RequestEnv& env);
int BuildNEEQDelistTransactionOrder(NEEQDelistTransactionOrderReq* req,
                                    biz_adapter_boost::NEEQDelistTransactionOrderRequest* msg,
                                    const RequestEnv& env);
int BuildNEEQBlockTradeOrder(NEEQBlockTradeOrderReq* req,
                             biz_adapter_boost::NEEQBlockTradeOrderRequest* msg,
                             const RequestEnv& env);
int BuildNEEQTenderOfferOrder(NEEQTenderOfferOrderReq* req,
                              biz_adapter_boost::NEEQTenderOfferOrderRequest* msg,
                              const RequestEnv& env);
int BuildQueryNEEQSharesDetail(QueryNEEQSharesDetailReq* req,
                               biz_adapter_boost::QueryNEEQSharesDetailRequest* msg,
                               const RequestEnv& env);
int BuildQueryNEEQSubscriptionResultsOfIPO(
    QueryNEEQSubscriptionResultsOfIPOReq* req,
    biz_adapter_boost::QueryNEEQSubscriptionResultsOfIPORequest* msg, const RequestEnv& env);
int BuildQueryTenderOfferUser(QueryTenderOfferUserReq* req,
                              biz_adapter_boost::QueryTenderOfferUserRequest* msg,
                              const RequestEnv& env);

}  // namespace ZOR
