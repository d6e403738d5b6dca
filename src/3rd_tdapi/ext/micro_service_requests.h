// The 22 micro-service operations of the extended interface (internal):
// Qyt subscription, extension, forecast and direct orders (target system
// "104", the Qyt common block, no header), QC voucher and appointment
// queries ("104", neither block), Hong Kong connect, fund-confirmation and
// IPO-deduction calls ("129", common fields, a header in fix_param), and the
// total-asset ("10") and risk-assessment ("27") queries.
//
// Each runs the whole request path on the caller's thread: clears the
// thread's ErrorInfo, checks the session and the request, checks the
// arguments, builds the content and sends the call; 0 when queued, else the
// code with its text in the thread's ErrorInfo, nothing sent. The interface
// object's operations are these functions on its session.
//
// Every char array of a request is read within its declared width, and every
// text goes into the message as UTF-8 (ANSI text converted; ASCII unchanged).
#pragma once

#include <cstdint>
#include <string>

#include "ext/ext_micro_service.h"

namespace ZOR {

class TraderCommonImpl;

// Qyt subscription orders.
int MsQytSubscribeOrder(TraderCommonImpl* session, QytSubscribeOrderReq* req, int request_id);
int MsQueryQytSubscribeOrderList(TraderCommonImpl* session, QueryQytSubscribeOrderListReq* req, int request_id);
int MsCancelQytSubscribeOrder(TraderCommonImpl* session, CancelQytSubscribeOrderReq* req, int request_id);
int MsQueryQytSubscribeTradeList(TraderCommonImpl* session, QueryQytSubscribeTradeListReq* req, int request_id);

// Qyt extension, forecast and direct orders.
int MsQytExtensionPreJudge(TraderCommonImpl* session, QytExtensionPreJudgeReq* req, int request_id);
int MsQytExtensionOrder(TraderCommonImpl* session, QytExtensionOrderReq* req, int request_id);
int MsQueryQytExtensionOrderList(TraderCommonImpl* session, QueryQytExtensionOrderListReq* req, int request_id);
int MsCancelQytExtensionOrder(TraderCommonImpl* session, CancelQytExtensionOrderReq* req, int request_id);
int MsQytForecastOrder(TraderCommonImpl* session, QytForecastOrderReq* req, int request_id);
int MsQytDirectOrder(TraderCommonImpl* session, QytDirectOrderReq* req, int request_id);

// QC voucher and appointment-contract queries.
int MsQCQueryVoucher(TraderCommonImpl* session, QCQueryVoucherReq* req, int request_id);
int MsQCQueryVoucherSummary(TraderCommonImpl* session, QCQueryVoucherSummaryReq* req, int request_id);
int MsQCQueryAppointmentContract(TraderCommonImpl* session, QCQueryAppointmentContractReq* req, int request_id);

// Hong Kong connect corporate information.
int MsQueryHKYesterdaySettleSpotRate(TraderCommonImpl* session, QueryHKYesterdaySettleSpotRateReq* req,
                                     int request_id);
int MsQueryHGTNoticeInforn(TraderCommonImpl* session, QueryHGTNoticeInfornReq* req, int request_id);
int MsQueryHKCompanyHisBehavior(TraderCommonImpl* session, QueryHKCompanyHisBehaviorReq* req, int request_id);
int MsQueryHKRegisDateRightsQty(TraderCommonImpl* session, QueryHKRegisDateRightsQtyReq* req, int request_id);

// Fund confirmations and IPO lottery deductions.
int MsQueryFundConfirmInfo(TraderCommonImpl* session, QueryFundConfirmInfoReq* req, int request_id);
int MsQueryIPOLotteryDeductSeq(TraderCommonImpl* session, QueryIPOLotteryDeductSeqReq* req, int request_id);
int MsSetIPOLotteryDeductSeq(TraderCommonImpl* session, SetIPOLotteryDeductSeqReq* req, int request_id);

// Total assets and risk assessment.
int MsQueryTotalAssetDetail(TraderCommonImpl* session, QueryTotalAssetDetailReq* req, int request_id);
int MsQueryCustRiskAssessmentInfo(TraderCommonImpl* session, QueryCustRiskAssessmentInfoReq* req,
                                  int request_id);

// The page a Qyt or QC list asks for: 1 for an empty pos_str or one that
// reads below 2, else its value. 14001 "Invalid param, pos_str:%s" (and
// nothing sent) when it reads above 2147483647.
int MsPageOfPosStr(const std::string& pos_str, int64_t* page);

}  // namespace ZOR
