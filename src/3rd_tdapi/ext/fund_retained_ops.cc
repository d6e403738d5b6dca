// Operations of the extended interface: open-end funds, retained-account
// queries and the total-asset breakdown.
//
// Each one clears the calling thread's error record, runs CheckRequest
// (CheckSession for QueryFundBonusType), builds its row's request with its
// builder (fund_retained_requests.h: the operation's own checks, then the
// mapping) and sends it under the row's message type. Application threads.
#include "3rd_tdapi/ext/ext_rows.h"
#include "3rd_tdapi/ext/ext_text.h"
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/ext/fund_retained_requests.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/validators.h"

namespace ZOR {
namespace {

using fund_retained::RequestContext;

// The session's side of the builders: fresh dashed order UUIDs and the
// login's shareholder account of a market (none is no failure here).
RequestContext ContextOf(TraderCommonImpl* session) {
    return RequestContext{
        [] { return NewDashedUuid(); },
        [session](int32_t market) {
            std::string secuid;
            if (session->GetSecuid(market, &secuid) != 0) secuid.clear();
            ClearLastError();
            return secuid;
        },
        [session](const char* name, const char* text, size_t n, std::string* out) {
            return session->PassedBackText(KeptKind::kSecuid, name, text, n, out);
        }};
}

template <typename Row, typename Req, typename Build>
int RunOperation(TraderCommonImpl* session, const Req* req, int request_id, Build build) {
    ClearLastError();
    if (int rc = CheckRequest(session, req, request_id)) return rc;
    typename Row::Request msg;
    if (int rc = build(*req, ContextOf(session), &msg)) return rc;
    return SendReq(session, msg, Row::kRequestType, request_id);
}

}  // namespace

#define ZOR_FUND_OP(Op)                                                                       \
    int ExtTraderApiImpl::Op(Op##Req* req, int request_id) {                                  \
        return RunOperation<ext_rows::Op>(&session(), req, request_id, fund_retained::Build##Op); \
    }
ZOR_FUND_OP(FundReDeposit)
ZOR_FUND_OP(SZLOFDividendMethodSet)
ZOR_FUND_OP(PrivateOfferingPurchase)
ZOR_FUND_OP(FundPurchase)
ZOR_FUND_OP(FundRedeem)
ZOR_FUND_OP(FundOrderCancel)
ZOR_FUND_OP(FundTransform)
ZOR_FUND_OP(FundSetBonusType)
ZOR_FUND_OP(QueryOfOrder)
ZOR_FUND_OP(QueryOfPosition)
ZOR_FUND_OP(QueryFundMarketData)
ZOR_FUND_OP(CreatFundAccount)
ZOR_FUND_OP(QueryFundAccountInfo)
ZOR_FUND_OP(QueryRetainedTotalAssets)
ZOR_FUND_OP(QueryRetainedTotalAssetsType)
ZOR_FUND_OP(QueryFundByRetained)
ZOR_FUND_OP(QueryPositionListByRetained)
ZOR_FUND_OP(QueryOrderListByRetained)
ZOR_FUND_OP(QueryRetainedCancelOrderList)
ZOR_FUND_OP(QueryRetainedTradeList)
ZOR_FUND_OP(QueryRetainedTradeListTotal)
ZOR_FUND_OP(QueryTotalFundAssetDetail)
ZOR_FUND_OP(QueryFundConfirmInfoJZ)
ZOR_FUND_OP(QueryFundSettleMent)
ZOR_FUND_OP(QueryFundHisTransac)
ZOR_FUND_OP(SignFundRiskGgreement)
#undef ZOR_FUND_OP

// The request carries nothing but the header the send template fills.
int ExtTraderApiImpl::QueryFundBonusType(int request_id) {
    ClearLastError();
    if (int rc = CheckSession(&session(), request_id)) return rc;
    ext_rows::QueryFundBonusType::Request msg;
    return SendReq(&session(), msg, ext_rows::QueryFundBonusType::kRequestType, request_id);
}

}  // namespace ZOR
