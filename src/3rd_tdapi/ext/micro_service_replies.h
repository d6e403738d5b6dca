// The answers of the extended interface's 22 micro-service operations
// (internal): each function takes the answer envelope on the network thread,
// judges and unpacks it, converts its records into the answer struct (the
// session's account head first) and hands every call to its sink, which the
// interface object binds to its ExtTraderSpi callback. The request id of
// every call is the envelope's seqno.
//
// List endings. Exactly one call of an answer carries is_last, the last one;
// a closing 14020 call carries the account head alone and pos_str "". A
// failure (14006 unparsable answer, 14037 service failure, 14004 unreadable
// paging text, 14020 for an index-walked list without records) is one call
// with the head alone, is_last set and pos_str "".
//   Qyt subscription lists: page|size echoed in inner_param, finished when
//     page x size reaches totalCount (64-bit arithmetic);
//   Qyt extension list: page in inner_param, finished below 100 records or
//     when page x 100 reaches totalCount;
//   QC voucher and summary lists: page|rows, finished when total <= 0, when
//     page x rows reaches total, or without records;
//   QC appointment contracts: each record's own lastindex as pos_str,
//     finished below the number asked for;
//   Hong Kong, IPO lists: walked by each record's nextqueryindex (a negative
//     one stops the walk before the record; one reaching totalnum finishes);
//   fund confirmations: each record's own index, closed only by a stop;
//   risk assessments: always closed by a 14020 call.
#pragma once

#include <functional>

#include "ext/ext_micro_service.h"
#include "htpp.pb.h"

namespace ZOR {

class TraderCommonImpl;

template <typename S>
using MsSingleSink = std::function<void(S*, ErrorInfo*, int request_id)>;
template <typename S>
using MsLastSink = std::function<void(S*, ErrorInfo*, int request_id, bool is_last)>;
template <typename S>
using MsPagedSink = std::function<void(S*, ErrorInfo*, int request_id, bool is_last, const char* pos_str)>;

// Qyt subscription orders.
void OnMsQytSubscribeOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                           const MsSingleSink<QytSubscribeOrderRsp>& sink);
void OnMsQueryQytSubscribeOrderList(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QytSubscribeOrderRecord>& sink);
void OnMsCancelQytSubscribeOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                                 const MsSingleSink<CancelQytSubscribeOrderRsp>& sink);
void OnMsQueryQytSubscribeTradeList(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QytSubscribeTradeDetail>& sink);

// Qyt extension, forecast and direct orders.
void OnMsQytExtensionPreJudge(TraderCommonImpl* session, const zor::Htpp& htpp,
                              const MsSingleSink<QytExtensionPreJudgeRsp>& sink);
void OnMsQytExtensionOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                           const MsSingleSink<QytExtensionOrderRsp>& sink);
void OnMsQueryQytExtensionOrderList(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QytExtensionOrderRecord>& sink);
void OnMsCancelQytExtensionOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                                 const MsSingleSink<CancelQytExtensionOrderRsp>& sink);
void OnMsQytForecastOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                          const MsSingleSink<QytForecastOrderRsp>& sink);
void OnMsQytDirectOrder(TraderCommonImpl* session, const zor::Htpp& htpp,
                        const MsSingleSink<QytDirectOrderRsp>& sink);

// QC queries.
void OnMsQCQueryVoucher(TraderCommonImpl* session, const zor::Htpp& htpp,
                        const MsPagedSink<QueryVoucherRspDetail>& sink);
void OnMsQCQueryVoucherSummary(TraderCommonImpl* session, const zor::Htpp& htpp,
                               const MsPagedSink<QueryVoucherSummaryRspDetail>& sink);
void OnMsQCQueryAppointmentContract(TraderCommonImpl* session, const zor::Htpp& htpp,
                                    const MsPagedSink<QQueryAppointmentContractRspDetail>& sink);

// Hong Kong connect.
void OnMsQueryHKYesterdaySettleSpotRate(TraderCommonImpl* session, const zor::Htpp& htpp,
                                        const MsPagedSink<HKYesterdaySettleSpotRateRecord>& sink);
void OnMsQueryHGTNoticeInforn(TraderCommonImpl* session, const zor::Htpp& htpp,
                              const MsPagedSink<HGTNoticeInfornDetail>& sink);
void OnMsQueryHKCompanyHisBehavior(TraderCommonImpl* session, const zor::Htpp& htpp,
                                   const MsPagedSink<HKCompanyHisBehaviorRecord>& sink);
void OnMsQueryHKRegisDateRightsQty(TraderCommonImpl* session, const zor::Htpp& htpp,
                                   const MsPagedSink<HKRegisDateRightsQtyRecord>& sink);

// Fund confirmations, IPO lottery deductions.
void OnMsQueryFundConfirmInfo(TraderCommonImpl* session, const zor::Htpp& htpp,
                              const MsPagedSink<FundConfirmInfoDetail>& sink);
void OnMsQueryIPOLotteryDeductSeq(TraderCommonImpl* session, const zor::Htpp& htpp,
                                  const MsPagedSink<IPOLotteryDeductSeqDetail>& sink);
void OnMsSetIPOLotteryDeductSeq(TraderCommonImpl* session, const zor::Htpp& htpp,
                                const MsSingleSink<SetIPOLotteryDeductSeqRsp>& sink);

// Total assets, risk assessment.
void OnMsQueryTotalAssetDetail(TraderCommonImpl* session, const zor::Htpp& htpp,
                               const MsSingleSink<QueryTotalAssetDetailRsp>& sink);
void OnMsQueryCustRiskAssessmentInfo(TraderCommonImpl* session, const zor::Htpp& htpp,
                                     const MsLastSink<CustRiskAssessmentInfoRecord>& sink);

}  // namespace ZOR
