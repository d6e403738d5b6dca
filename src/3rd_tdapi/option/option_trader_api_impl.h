// OptionTraderApiImpl: the object behind every OptionTraderApi (internal).
//
// It owns one trading session (TraderCommonImpl) by value, keeps the
// application's callback object, forwards the session's operations, builds
// the option requests itself, and receives through OnMsg every message the
// session does not handle: the option answers and pushes and the answers of
// the fund and position queries, whose option form it delivers. The rows of
// option_messages.h drive the senders and the dispatcher.
//
// Threads: operations run on application threads and report into the
// calling thread's ErrorInfo; OnMsg and the handlers run on the session's
// network thread, one message at a time, and call the application with no
// lock held. The callback pointer is atomic and loaded once per message, so
// RegisterSpi racing with an answer is no data race (it should still come
// before Login); outside any callback it returns once the message being
// delivered has ended (TraderCommonImpl::AwaitDelivery).
//
// Lifetime: created by OptionTraderApi::CreateOptionTraderApi, ended by
// Release. The destructor joins the network thread before any member goes;
// Release from a callback of this object is refused
// (TraderCommonImpl::BeginRelease), also while another thread's Release of
// it waits for that callback.
#pragma once

#include <atomic>
#include <memory>

#include "3rd_tdapi/session/trader_common_impl.h"
#include "OptionTraderApi.h"
#include "htpp.pb.h"

namespace ZOR {

class OptionTraderApiImpl : public OptionTraderApi {
public:
    // A session over its own gateway link.
    OptionTraderApiImpl();
    // A session over another link (tests: an in-process fake).
    explicit OptionTraderApiImpl(std::unique_ptr<SessionLink> link);
    ~OptionTraderApiImpl() override;

    // The session's message callback (network thread).
    void OnMsg(const zor::Htpp& htpp);

    TraderCommonImpl& session() { return _session; }
    OptionTraderSpi* spi() const { return _spi.load(std::memory_order_acquire); }

    // ---- validators: 0, or 14001 with the text in the calling thread's ErrorInfo ----
    static int CheckCombType(int comb_type);
    static int CheckCombStrategy(int comb_strategy);
    static int CheckTransferType(int transfer_type);
    static int CheckTransferSide(int transfer_side);
    // Every check of a combination order; on success bounds cl_order_id to
    // 32 characters by writing NUL into its last byte.
    static int CheckCombOrder(CombOrderReq* order);

    // ---- OptionTraderApi ----
    void Release() override;
    ErrorInfo* GetLastErrorInfo() override;
    void RegisterSpi(OptionTraderSpi* spi) override;
    int Login(const char* ip, int port, AccountInfo* account_info,
              const char* terminal_info) override;
    int GetTradeSystemType() override;
    int GetSecuids(SecurityAccount* secuids, int* count) override;
    int GetLocalAddr(LocalAddr* localAddr) override;
    int Order(OrderReq* req, int request_id) override;
    int BatchOrder(OrderReq* orders, int count, int request_id) override;
    int Cancel(CancelReq* req, int request_id) override;
    int BatchCancel(CancelReq* cancels, int count, int request_id) override;
    int Exercise(ExerciseReq* req, int request_id) override;
    int CancelExercise(CancelExerciseReq* req, int request_id) override;
    int QueryOrder(QueryOrderReq* req, int request_id) override;
    int QueryOrderList(QueryOrderListBySymbolReq* req, int request_id) override;
    int QueryOrderList(QueryOrderListReq* req, int request_id) override;
    int QueryTradeList(QueryTradeListBySymbolReq* req, int request_id) override;
    int QueryTradeList(QueryTradeListReq* req, int request_id) override;
    int QueryPosition(const char* symbol, int request_id) override;
    int QueryPositionList(QueryPositionListReq* req, int request_id) override;
    int QueryFund(const char* market, int request_id) override;
    int QueryJZJYFund(int request_id) override;
    int TransferFundInAndOut(TransferFundInAndOutReq* req, int request_id) override;
    int QueryExercise(const char* order_id, int request_id) override;
    int QueryExerciseList(QueryExerciseListReq* req, int request_id) override;
    int QueryContractInfo(int request_id, const char* symbol) override;
    int QueryStockPosition(int request_id, const char* symbol) override;
    int TransferStockPosition(TransferStockPositionReq* req, int request_id) override;
    int QueryTransferStockPositionHistory(int request_id, const char* symbol,
                                          int16_t transfer_side) override;
    int LockStock(LockStockReq* req, int request_id) override;
    int QueryLockStockList(const char* symbol, int request_id) override;
    int QueryLockStockList(QueryLockStockListReq* req, int request_id) override;
    int QueryLockPositionList(int request_id, const char* symbol) override;
    int CombOrder(CombOrderReq* req, int request_id) override;
    int CombExercise(CombExerciseReq* req, int request_id) override;
    int CancelCombExercise(CancelCombExerciseReq* req, int request_id) override;
    int QueryCombOrder(const char* order_id, int request_id) override;
    int QueryCombOrderList(const char* symbol, int request_id) override;
    int QueryCombOrderList(QueryCombOrderListReq* req, int request_id) override;
    int QueryCombExercise(const char* order_id, int request_id) override;
    int QueryCombExerciseList(QueryCombExerciseListReq* req, int request_id) override;
    int QueryCombPositionList(int request_id, const char* symbol, int16_t comb_strategy) override;
    int QueryCombContractInfo(int request_id, const char* symbol, int comb_strategy) override;
    int QueryTransferFundHistory(int request_id) override;
    int QueryCombPositionSubDetailList(int request_id, const char* symbol,
                                       int16_t comb_strategy) override;
    int MicroService(MicroServiceReq* req, int request_id) override;
    int QueryPositionLimits(int request_id, const char* symbol) override;
    int QueryAmountLimits(const char* market, int request_id) override;
    int QuerySplitCombMarginDifference(QuerySplitCombMarginDifferenceReq* req,
                                       int request_id) override;
    int QueryExerciseAppointment(QueryExerciseAppointmentReq* req, int request_id) override;
    int QueryOptionMarginRisk(int request_id) override;
    int QueryOptionMaxOrderVolume(QueryOptionMaxOrderVolumeReq* req, int request_id) override;
    int QueryOptionInquiryStockPositions(int request_id, const char* symbol) override;
    int QueryOptionOrderHistory(QueryOptionOrderHistoryReq* req, int request_id) override;
    int QueryOptionTradeHistory(QueryOptionTradeHistoryReq* req, int request_id) override;
    int QueryExerciseAppointmentHistory(QueryExerciseAppointmentHistoryReq* req,
                                        int request_id) override;
    int QueryOptionDeliveryHistory(QueryOptionDeliveryHistoryReq* req, int request_id) override;
    int QueryExerciseDeliveryHistory(QueryExerciseDeliveryHistoryReq* req, int request_id) override;
    int QueryOptionContractAssetHistory(QueryOptionContractAssetHistoryReq* req,
                                        int request_id) override;
    int QueryOptionDeliveryNettingHistory(QueryOptionDeliveryNettingHistoryReq* req,
                                          int request_id) override;
    int QueryOptionCombPositionHistory(QueryOptionCombPositionHistoryReq* req,
                                       int request_id) override;
    int QueryOptionSettlementHistory(QueryOptionSettlementHistoryReq* req, int request_id) override;
    int QueryOptionCombStrategyFile(QueryOptionCombStrategyFileReq* req, int request_id) override;

private:
    // Shared body of CancelExercise and CancelCombExercise.
    template <typename Request, typename Req>
    int SendCancel(Req* req, int32_t msgtype, int request_id);

    std::atomic<OptionTraderSpi*> _spi{nullptr};
    TraderCommonImpl _session;
};

}  // namespace ZOR
