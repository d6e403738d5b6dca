// The envelopes the trading session handles itself, before any interface's
// dispatcher sees them (internal): X(msgtype, data class, handler). The
// session's switch and the fuzz targets are driven by these rows; the data
// class names what the handler parses (users include its header).
#pragma once

#define ZOR_SESSION_ENVELOPE_ROWS(X)                                                        \
    X(90, zor::RiskControlMsg, OnRiskControlMsg)                                            \
    X(92, zor::RiskNotifyMsg, OnRiskNotifyMsg)                                              \
    X(502, zor::GWErrorRsp, OnGWErrorRsp)                                                   \
    X(900001, biz_adapter::FailBackPush, OnFailBackPush)                                    \
    X(900003, biz_adapter::LoginResponse, OnLoginResponse)                                  \
    X(900005, biz_adapter::OrderResponse, OnOrderResponse)                                  \
    X(900007, biz_adapter::BatchOrderResponse, OnBatchOrderResponse)                        \
    X(900009, biz_adapter::CancelResponse, OnCancelResponse)                                \
    X(900011, biz_adapter::BatchCancelResponse, OnBatchCancelResponse)                      \
    X(900012, biz_adapter::MatchPush, OnMatchPush)                                          \
    X(900015, biz_adapter::QueryTradeListResponse, OnQueryTradeListResponse)                \
    X(900017, biz_adapter::QueryTradeListByOrderResponse, OnQueryTradeListByOrderResponse)  \
    X(900018, biz_adapter::OrderPush, OnOrderPush)                                          \
    X(900021, biz_adapter::QueryOrderListResponse, OnQueryOrderListResponse)                \
    X(900029, biz_adapter::QueryOrderResponse, OnQueryOrderResponse)                        \
    X(900117, biz_adapter::UnknownRequestResponse, OnUnknownRequestResponse)                \
    X(900121, biz_adapter::TransferFundInAndOutResponse, OnTransferFundInAndOutResponse)    \
    X(900125, biz_adapter::QueryTransferFundHistoryResponse,                                \
      OnQueryTransferFundHistoryResponse)                                                   \
    X(900127, biz_adapter::QueryJZJYFundResponse, OnQueryJZJYFundResponse)                  \
    X(900183, biz_adapter::MicroServiceResponse, OnMicroServiceResponse)
