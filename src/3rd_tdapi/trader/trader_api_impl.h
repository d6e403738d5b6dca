// TraderApiImpl: the object behind every TraderApi (internal).
//
// It owns one trading session (TraderCommonImpl), keeps the application's
// callback object, and receives through OnMsg every answer whose type the
// session does not handle itself. OnMsg routes each answer to its handler
// by message type (the tables of trader_messages.h); unknown types go to the
// virtual OnOtherMsg, which the extended interface overrides.
//
// Threads: operations run on application threads; OnMsg, OnOtherMsg and the
// handlers run on the session's network thread, one message at a time, and
// call the application with no lock held. The callback pointer is atomic, so
// RegisterSpi racing with an answer is not undefined behaviour; OnMsg reads it
// once per message, so a registration takes effect from the next message.
// RegisterSpi outside any callback returns once the message being delivered
// has ended (TraderCommonImpl::AwaitDelivery), so the earlier object is then
// called no more; inside a callback of any object it does not wait.
//
// Lifetime: created by TraderApi::CreateTraderApi, ended by Release. The
// destructor joins the network thread before any member goes, so no answer
// is dispatched into a half-destroyed object; Release from a callback of
// this object is refused (TraderCommonImpl::BeginRelease), also while
// another thread's Release of it waits for that callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/trader/pending_guid_map.h"
#include "TraderApi.h"
#include "htpp.pb.h"

namespace ZOR {

class TraderApiImpl : public virtual TraderApi {
public:
    // A session over its own gateway link.
    TraderApiImpl();
    // A session over another link (tests: an in-process fake).
    explicit TraderApiImpl(std::unique_ptr<SessionLink> link);
    ~TraderApiImpl() override;

    // Message types that the dispatcher has no case for (network thread).
    virtual void OnOtherMsg(const zor::Htpp& htpp);

    // The session's message callback (network thread).
    void OnMsg(const zor::Htpp& htpp);

    TraderCommonImpl& session() { return _session; }
    PendingGuidMap& pending_guids() { return _pending_guids; }
    // The callback object of the message being delivered: OnMsg reads the
    // registration once per message and every call of that message goes to
    // this one object, also when a callback registers another one (or none)
    // halfway through a list. Network thread, inside OnMsg only.
    TraderSpi* spi() const { return _msg_spi; }
    // The registration in force now (any thread).
    TraderSpi* registered_spi() const { return _cb_spi.load(std::memory_order_acquire); }

    // CreditStockBack prunes its pending GUIDs once the map holds more than
    // this many, removing those older than kPendingGuidMaxAgeSec.
    static constexpr size_t kPendingGuidPruneSize = 100;
    static constexpr int64_t kPendingGuidMaxAgeSec = 10;

    // ---- TraderApi ----
    void Release() override;
    ErrorInfo* GetLastErrorInfo() override;
    void RegisterSpi(TraderSpi* spi) override;
    int Login(const char* ip, int port, AccountInfo* account_info,
              const char* terminal_info) override;
    int GetTradeSystemType() override;
    int GetSecuids(SecurityAccount* secuids, int* count) override;
    int GetAllSecuids(SecurityAccount* secuids, int* count) override;
    int GetLocalAddr(LocalAddr* localAddr) override;
    int Order(OrderReq* req, int request_id) override;
    int BatchOrder(OrderReq* orders, int count, int request_id) override;
    int Cancel(CancelReq* req, int request_id) override;
    int BatchCancel(CancelReq* cancels, int count, int request_id) override;
    int BatchCancelAll(BatchCancelAllReq* req, int request_id) override;
    int QueryOrder(QueryOrderReq* req, int request_id) override;
    int QueryOrderList(QueryOrderListBySymbolReq* req, int request_id) override;
    int QueryOrderList(QueryOrderListReq* req, int request_id) override;
    int QueryTradeListByOrder(QueryTradeListByOrderReq* req, int request_id) override;
    int QueryTradeList(QueryTradeListBySymbolReq* req, int request_id) override;
    int QueryTradeList(QueryTradeListReq* req, int request_id) override;
    int QueryETFTradeList(QueryETFTradeListReq* req, int request_id) override;
    int QueryPosition(const char* symbol, int request_id) override;
    int QueryPositionList(QueryPositionListReq* req, int request_id) override;
    int QueryFund(const char* market, int request_id) override;
    int QueryJZJYFund(int request_id) override;
    int TransferFundInAndOut(TransferFundInAndOutReq* req, int request_id) override;
    int TransferFundBetweenSecuids(TransferFundBetweenSecuidsReq* req, int request_id) override;
    int QueryETFBasicInfo(QueryETFBasicInfoReq* req, int request_id) override;
    int QueryETFBasketInfo(QueryETFBasketInfoReq* req, int request_id) override;
    int QueryOrderMaxCount(QueryOrderMaxCountReq* req, int request_id) override;
    int QueryIPOMaxPurchase(int request_id) override;
    int QueryIPOStock(QueryIPOStockReq* req, int request_id) override;
    int QuerySecurityBaseInfo(const char* symbol, int request_id) override;
    int CreditNoTrade(CreditNoTradeReq* req, int request_id) override;
    int CreditStockBack(CreditNoTradeReq* req, int request_id) override;
    int CreditPayBack(CreditPayBackReq* req, int request_id) override;
    int AppointContractDirectRepay(AppointContractDirectRepayReq* req, int request_id) override;
    int QueryCreditStock(QueryCreditStockReq* req, int request_id) override;
    int QueryCreditMortgageHold(QueryCreditMortgageHoldReq* req, int request_id) override;
    int QueryCreditAssets(int request_id) override;
    int QueryCreditFinance(QueryCreditFinanceReq* req, int request_id) override;
    int QueryCreditShortsell(QueryCreditShortsellReq* req, int request_id) override;
    int QueryCreditRepayAmount(int request_id) override;
    int QueryCreditRepayStock(QueryCreditRepayStockReq* req, int request_id) override;
    int QueryCreditSecurityQty(QueryCreditSecurityQtyReq* req, int request_id) override;
    int QueryStockHolderAccountLevel(QueryStockHolderAccountLevelReq* req, int request_id) override;
    int QueryHKRate(const char* market, int request_id) override;
    int QueryHKStock(QueryHKStockReq* req, int request_id) override;
    int QueryHKFund(int request_id) override;
    int QueryHKMinPriceUnit(QueryHKMinPriceUnitReq* req, int request_id) override;
    int QueryHKTradeCalendar(QueryHKTradeCalendarReq* req, int request_id) override;
    int QueryLockSecurityDetail(QueryLockSecurityDetailReq* req, int request_id) override;
    int ExtendLockSecurity(ExtendLockSecurityReq* req, int request_id) override;
    int QueryLockSecurityExtension(QueryLockSecurityExtensionReq* req, int request_id) override;
    int QueryTransferFundHistory(int request_id) override;
    int QueryCreditDebtsFlow(QueryCreditDebtsFlowReq* req, int request_id) override;
    int QueryCreditAssetFlow(QueryCreditAssetFlowReq* req, int request_id) override;
    int QueryCreditDebts(QueryCreditDebtsReq* req, int request_id) override;
    int MicroService(MicroServiceReq* req, int request_id) override;
    int QueryBankBalance(QueryBankBalanceReq* req, int request_id) override;
    int QueryBankInfo(QueryBankInfoReq* req, int request_id) override;
    int BankSecTransfer(BankSecTransferReq* req, int request_id) override;
    int QueryBankSecurTransfer(QueryBankSecurTransferReq* req, int request_id) override;
    int QueryHisBankSecurTrans(QueryHisBankSecurTransReq* req, int request_id) override;
    int AvailableAmtTransfer(AvailableAmtTransferReq* req, int request_id) override;
    int QueryDayAdversInquire(QueryDayAdversInquireReq* req, int request_id) override;
    int QueryHisOrderList(QueryHisOrderListReq* req, int request_id) override;
    int QueryHisTranList(QueryHisTranListReq* req, int request_id) override;
    int QueryMarkDeliveOrder(QueryMarkDeliveOrderReq* req, int request_id) override;
    int QueryStateOrder(QueryStateOrderReq* req, int request_id) override;
    int QueryExchangeListsNew(QueryExchangeListsNewReq* req, int request_id) override;
    int PasswordModify(PasswordModifyReq* req, int request_id) override;
    int QueryPHXX(QueryPHXXReq* req, int request_id) override;
    int QueryZQXX(QueryZQXXReq* req, int request_id) override;
    int QueryCreditStkLock(QueryCreditStkLockReq* req, int request_id) override;
    int QueryCreditContract(int request_id) override;
    int QueryCreditDebtsCollect(QueryCreditDebtsCollectReq* req, int request_id) override;
    int QueryCustMarginAvl(QueryCustMarginAvlReq* req, int request_id) override;
    int QueryCreditPreMaturityDebts(QueryCreditPreMaturityDebtsReq* req, int request_id) override;
    int CreditDebtsDelayApply(CreditDebtsDelayApplyReq* req, int request_id) override;
    int QueryCreditDebtsDelayApplyResult(QueryCreditDebtsDelayApplyResultReq* req,
                                         int request_id) override;
    int QueryVotingProposal(QueryVotingProposalReq* req, int request_id) override;
    int QueryCreditVoteCount(QueryCreditVoteCountReq* req, int request_id) override;
    int QueryCreditVote(QueryCreditVoteReq* req, int request_id) override;
    int QueryOnlineVotingRights(QueryOnlineVotingRightsReq* req, int request_id) override;
    int QueryOnlineVotingResult(QueryOnlineVotingResultReq* req, int request_id) override;
    int QueryOnlineAvailableVotingNum(QueryOnlineAvailableVotingNumReq* req,
                                      int request_id) override;
    int AppointContractSellStockRepay(AppointContractSellStockRepayReq* req,
                                      int request_id) override;
    int QueryStkConcentration(StkConcentrationReq* req, int request_id) override;
    int QueryHKHisOrderList(QueryHKHisOrderListReq* req, int request_id) override;
    int QueryFundMaxWithdraw(const char* market, int request_id) override;
    int QueryTradeListTotal(QueryTradeListTotalReq* req, int request_id) override;
    int ETFSubscriptCancel(ETFSubscriptCancelReq* cancel, int request_id) override;
    int QueryNetVoteOrder(QueryNetVoteOrderReq* req, int request_id) override;
    int NetVotingOrderNew(NetVotingOrderNewReq* req, int request_id,
                          const char* terminal_info) override;
    int CreditVoteNew(CreditVoteNewReq* req, int request_id, const char* terminal_info) override;
    int QueryMSCash(QueryMSCashReq* req, int request_id) override;
    int QueryMSPositions(QueryMSPositionsReq* req, int request_id) override;
    int QueryMSCreditDebtsFlow(QueryMSCreditDebtsFlowReq* req, int request_id) override;

private:
    // Shared body of CreditNoTrade and CreditStockBack.
    int SendCreditNoTrade(CreditNoTradeReq* req, int request_id, bool stock_back);

    // Handlers (network thread).
    void OnCreditNoTradeResponse(const zor::Htpp& htpp);

    std::atomic<TraderSpi*> _cb_spi{nullptr};
    TraderSpi* _msg_spi = nullptr;  // network thread: the message's snapshot of _cb_spi
    TraderCommonImpl _session;
    PendingGuidMap _pending_guids;

    // The micro-service operations and their answer handlers are members
    // defined with the micro-service frame, in their own folder.
#include "3rd_tdapi/microservice/ms_members.inc"
};

}  // namespace ZOR
