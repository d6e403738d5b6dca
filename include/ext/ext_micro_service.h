// public: request and answer structs of the extended interface's micro-service
// operations (Qyt subscription, extension, forecast and direct orders; QC
// voucher and appointment-contract queries; Hong Kong connect corporate
// information; fund confirmations; IPO lottery deductions; total assets and
// risk assessments). Included by ExtTraderApi.h.
//
// Text is NUL-terminated ANSI (GBK). The library reads a caller's char array
// only up to its declared width, so an unterminated array is read as its
// full width and never past it; every text it writes is cut to the array
// size minus one and terminated.
//
// Units: rates of the Qyt orders are in 1/10000 (12345 is 1.2345, sent as
// "1.23"); dates are yyyymmdd, times hhmmss unless a field says otherwise.
//
// Widths the service leaves open, chosen here: an entrust number 33, a list
// of entrust numbers or codes 257, a list of status codes 33, a paging index
// of the appointment contracts 129 (the width of the index handed out in
// QQueryAppointmentContractRspDetail::lastindex, so that it fits back), a
// customer type and a confirmation serial number 33.
#pragma once

#include <cstdint>

#include "../TraderApi.h"
#include "ext_account_head.h"

namespace ZOR {

// ============================ Qyt subscription orders ============================

struct QytSubscribeOrderReq {
    char symbol[33];  // market name, a dot and the code, e.g. SH.600000
    char clientType;
    char limitType;
    char enType;  // '1'..'9', 'a', 'b'
    int64_t amount;
    int64_t minAmount;
    int32_t timeLimit;
    int32_t minTimeLimit;
    int64_t adminRate;  // 1/10000
    int64_t rate;       // 1/10000
    int32_t validEndTimeStr;  // yyyymmdd
};

struct QytSubscribeOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char entrustNo[33];
};

// The same fields for the order list and the trade list. pos_str is the page
// to fetch (empty: the first); at most 90 days between the two dates.
struct QueryQytSubscribeOrderListReq {
    char pos_str[33];
    int64_t begin_date;
    int64_t end_date;
    char keyWords[17];
    char entrustStatusList[33];  // codes separated by ","
    char entrustNo[33];
};

struct QueryQytSubscribeTradeListReq {
    char pos_str[33];
    int64_t begin_date;
    int64_t end_date;
    char keyWords[17];
    char entrustStatusList[33];
    char entrustNo[33];
};

struct QytSubscribeOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t entrustDate;  // yyyymmdd; -1 when the service's date is malformed
    int32_t entrustTime;  // hhmmss; -1 when malformed
    char stockName[33];
    char stockCode[33];
    int32_t timeLimit;
    int64_t rate;  // 1/10000
    int64_t amount;
    int64_t dealAmount;
    int16_t entrustStatus;
    int16_t otherStatus;  // the service's status plus one
    char enType;
    char entrustNo[33];
    int64_t validStartTime;  // yyyymmddhhmmss
    int64_t validEndTime;    // yyyymmddhhmmss
    char limitType;
    int32_t minTimeLimit;
    int64_t adminRate;  // 1/10000
    int64_t minAmount;
};

struct CancelQytSubscribeOrderReq {
    char entrustNos[257];
};

struct CancelQytSubscribeOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char data[257];
};

struct QytSubscribeTradeDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t dealDate;  // yyyymmdd
    int32_t dealTime;  // hhmmss
    char stockName[33];
    char stockCode[33];
    int32_t timeLimit;
    int64_t rate;  // 1/10000
    int64_t dealAmount;
    int16_t allotStatus;
    char dealNo[33];
    char limitType;
    char direction;
    char entrustNo[33];
};

// ===================== Qyt extension, forecast and direct orders =====================

struct QytExtensionPreJudgeReq {
    char symbol[33];
    int32_t sys_date;
    char sno[33];
    int32_t old_end_date;
};

struct QytExtensionPreJudgeRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char data[129];
};

struct QytExtensionOrderReq {
    char cust_type;  // '0' or '1'
    char symbol[33];
    int32_t sys_date;
    char sno[33];
    int32_t old_end_date;
    int64_t admin_rate;  // 1/10000
    int64_t fee_rate;    // 1/10000
    int16_t directed_type;  // 1 or 2
    int16_t wy_status;      // 0 or 1
    int64_t qty;
    int32_t new_end_date;
};

struct QytExtensionOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char entrustNo[33];
};

// pos_str is sent as it is; entrustStatusList (codes 1 to 6 separated by
// ",") is required; at most 90 days between the two dates.
struct QueryQytExtensionOrderListReq {
    char pos_str[33];
    int32_t begin_date;
    int32_t end_date;
    char keyWords[17];
    char entrustStatusList[33];
};

struct QytExtensionOrderRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char pos_str[33];
    int64_t entrustTime;  // hhmmss * 1000
    char stockName[33];
    char stockCode[17];
    int32_t timeLimit;
    int64_t rate;  // 1/10000
    int64_t amount;
    int16_t entrustStatus;
    char entrustNo[33];
    int32_t newEnddate;
    int32_t oldEnddate;
    int32_t sysdate;
    char sno[33];
    char treatyNumber[33];
    int16_t otherStatus;    // the service's status plus one
    int16_t processStatus;  // the service's status plus one
    char channel;
};

struct CancelQytExtensionOrderReq {
    char order_id[257];  // the entrust numbers to cancel
};

struct CancelQytExtensionOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char data[129];
};

struct QytForecastOrderReq {
    char symbol[33];
    char clientType;
    char limitType;
    int64_t amount;
    int64_t minAmount;
    int32_t timeLimit;
    int32_t minTimeLimit;
    int64_t adminRate;  // 1/10000
    int64_t rate;       // 1/10000
    int32_t validEndTimeStr;
};

struct QytForecastOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char entrustNo[33];
};

struct QytDirectOrderReq {
    char symbol[33];
    char clientType;
    char limitType;
    int64_t amount;
    int32_t timeLimit;
    int64_t rate;  // 1/10000
    int32_t validEndTimeStr;
    char qdId[33];
    char dxzrtid[33];
};

struct QytDirectOrderRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char entrustNo[33];
};

// ================== QC voucher and appointment-contract queries ==================

// qc_type 1 to 4; pos_str the page (empty: the first).
struct QCQueryVoucherReq {
    int16_t qc_type;
    char pos_str[33];
    char stkcodes[257];  // codes separated by "|"; may be empty
};

struct QueryVoucherRspDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int16_t vc_type;
    char dropid[33];
    char symbol[33];
    int32_t startdate;
    int32_t limitdate;
    int32_t reslimit;
    int64_t floorrate;  // 1/1000000
    int64_t upperrate;  // 1/1000000
    char relatedcustid[33];
    int32_t applydate;
    char contractid[33];
    char applyid[33];
};

struct QCQueryVoucherSummaryReq {
    int16_t qc_type;
    char pos_str[33];
    char market[17];  // SH, SZ, SHHK or SZHK
    char stkcode[33];
};

struct QueryVoucherSummaryRspDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[33];
    int32_t actualleftqty;
    int32_t startdate;
    int64_t floorrate;  // 1/1000000
};

// Paging: lastindex = the pos_str of the last contract of the previous page.
struct QCQueryAppointmentContractReq {
    int32_t query_num;  // 1 to 200
    char hy_status;     // '1', '2' or '3'
    char stkcode[33];
    char lastindex[129];
};

struct QQueryAppointmentContractRspDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char symbol[33];
    char stkname[33];
    char sno[33];
    char hystatus;
    int32_t lockqty;
    int32_t salefrz;
    int32_t usedqty;
    int32_t backqty;
    char exttype;
    int32_t begindate;
    int32_t backdate;
    int32_t enddate;
    int32_t realdate;
    int32_t lastdate;
    char haveextend;
    int64_t usedfeerate;    // 1/1000000
    int64_t unusedfeerate;  // 1/1000000
    int64_t usedfee;        // 1/10000
    int64_t unusedfee;      // 1/10000
    char specialbook;
    char lastindex[129];
};

// ====================== Hong Kong connect corporate information ======================

struct QueryHKYesterdaySettleSpotRateReq {
    char pos_str[33];  // query index; empty for the first page
    int32_t query_num;  // 1 to 500
    char jzqsMultiMarketList[33];  // market names separated by ","
    int16_t bcurcode;  // 1 CNY, 2 HKD, 3 USD, other: none
};

struct HKYesterdaySettleSpotRateRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char market[33];
    int16_t curcode;
    int16_t bcurcode;
    int32_t lastdate;
    int64_t lastbuyrate;   // 1e-8
    int64_t lastsalerate;  // 1e-8
    char pos_str[33];
    int32_t totalnum;
    char serverid[33];
};

struct QueryHGTNoticeInfornReq {
    char market[33];
    char zqdm[33];
    char gxdm[33];
    int32_t ywlx;  // 62 to 66, 80 to 82
    int32_t tzlb;
    int32_t append_date;  // yyyymmdd, 0 for none
    char pos_str[33];
    int32_t query_num;
    char ciftype[33];
};

struct HGTNoticeInfornDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char stkname[33];
    char symbol[33];
    char gxdm[33];
    int32_t gqdjrq;
    int32_t sbqsrq;
    int32_t sbjzrq;
    int32_t ywlx;
    int32_t tzlb;
    int32_t tzrq;
    char zqlb[5];
    char ltlx;
    char qylb[5];
    int32_t gpnf;
    int32_t qycs;
    int32_t hkgsffrq;
    int64_t jg1;
    int64_t jg2;
    int32_t bz;
    int64_t bl1;  // 1e-10
    int64_t bl2;  // 1e-10
    char lx1[5];
    char lx2[5];
    char fzdm2[33];
    char fjsm1[129];
    char fjsm2[129];
    char beiy[65];
    char reserve1;
    char reserve2;
    int32_t reserve3;
    int32_t reserve4;
    int64_t reserve5;
    char reserve6[129];
    char qybh[17];
    char gfxz[5];
    int32_t sszt;  // 1 'Y', 2 'N', 0 other
    int32_t zt;    // 1 'Y', 2 'N', 0 other
    int64_t sl1;
    int64_t sl2;
    char nextqueryindex[33];
};

struct QueryHKCompanyHisBehaviorReq {
    char pos_str[33];
    int32_t query_num;  // 1 to 500
    char jzqsMultiMarketList[33];
    char stkcode[17];
    int32_t ywdate;
    int64_t sbbh;
    int16_t ywlx;  // 62 to 66, 80 to 83
    int16_t sblx;
};

struct HKCompanyHisBehaviorRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char sbbh[33];
    char market[33];
    char cdbh[33];
    char bizmsgidr[33];
    int32_t sysdate;
    char gxdm[33];
    int16_t ywlx;
    char zqzh[33];
    char zqdm[17];
    int16_t zqlb;
    int16_t ltlx;
    int16_t qylb;
    int32_t gpnf;
    int32_t qycs;
    int64_t sbsl;
    int64_t jg;
    int64_t je;
    char fzdm[33];
    char qsbh[33];
    int16_t rptstatus;
    char slbh[33];
    int64_t slsj;
    int32_t jgdm;
    char jgsm[129];
    char bz[257];
    int16_t sblx;
    char isin[33];
    char ggbh[33];
    char yabh[33];
    int64_t zcsl;
    int64_t fdsl;
    int64_t qqsl;
    char pos_str[33];
    int32_t totalnum;
};

struct QueryHKRegisDateRightsQtyReq {
    char pos_str[33];
    int32_t query_num;  // 1 to 500
    char jzqsMultiMarketList[33];
    char stkcode[17];
    int16_t ywlx;
};

struct HKRegisDateRightsQtyRecord {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int16_t ywlx;
    char stkcode[17];
    int64_t stkbal;
    int32_t bonusdate;
    char pos_str[33];
    int32_t totalnum;
};

// ============== fund confirmations and IPO lottery deductions ==============

struct QueryFundConfirmInfoReq {
    char pos_str[33];
    int32_t query_num;  // 1 to 500
    int32_t begin_date;
    int32_t end_date;
    int64_t tacode;
    char taacct[17];
    char transacct[33];
    char ofcode[9];
    int16_t shareclass;  // 2, 3, 4; anything else: none
    char qry_direct;
    char tsbztype;
    char tsbz[129];
    int32_t orderdate;
    char ordersno[33];
    int32_t matchdate;
    char matchsno[33];
};

struct FundConfirmInfoDetail {
    ZOR_ACCOUNT_HEAD;
    int32_t matchdate;
    char sno[33];
    int64_t tacode;
    char taacct[17];
    char transacct[33];
    char ofcode[9];
    char ofname[33];
    int32_t orderdate;
    char ordersno[33];
    char busitype[17];
    char businame[65];
    char dividmethod;
    char dividmethodname[33];
    char redeemtype;
    char redeemtypename[33];
    char operway;
    char operwayname[33];
    int64_t orderamt;
    int64_t orderqty;
    int64_t matchqty;
    int64_t matchamt;
    int64_t nav;
    char sendsn[33];
    char othertaacct[17];
    char othertransacct[33];
    char otherofcode[9];
    char errcode[5];
    char errmsg[33];
    int64_t fee;
    int64_t backfare;
    int64_t feestamptax;
    int64_t agentfee;
    int64_t otherfee;
    int64_t confirmedamt;
    int64_t discratio;
    char extstr2[257];
    int64_t transqty;
    int64_t totalnum;
};

struct QueryIPOLotteryDeductSeqReq {
    char pos_str[33];
    int32_t query_num;  // 1 to 500
};

struct IPOLotteryDeductSeqDetail {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    int32_t sysdate;
    char sno[33];
    char custid[17];
    int16_t moneytype;
    char symbol[33];
    char secuid[33];
    int16_t stktype;
    int16_t stkproperty;
    char stkname[33];
    char busitype[17];
    int32_t orderdate;
    int64_t matchqty;
    int64_t matchprice;
    char mateno[33];
    char ballotno[33];
    int16_t giveupflag;
    int64_t hitqty;
    int64_t payamt;
    int64_t settlepayamt;
    int32_t paydate;
    int64_t giveupqty;
    int64_t giveupamt;
    int16_t giveupstatus;
    int16_t giveupable;
    int32_t serialno;
    char pos_str[33];
    int32_t totalnum;
};

struct SetIPOLotteryDeductSeqReq {
    int32_t busi_date;  // > 0
    char sno[33];       // not empty
    int32_t serial_no;  // >= 0
};

struct SetIPOLotteryDeductSeqRsp {
    ZOR_ACCOUNT_HEAD_TYPE_LAST;
    char msg[257];
    int64_t msgcode;
};

// ===================== total assets and risk assessment =====================

struct QueryTotalAssetDetailReq {
    char account_id[17];   // the account whose fund id is asked for
    int16_t account_type;  // 1, 3 or 4; anything else asks for no asset property
};

struct QueryTotalAssetDetailRsp {
    ZOR_ACCOUNT_HEAD;
    int16_t MONEY_TYPE;
    int64_t TOTAL_ASSET;
    int64_t FUND_TOTAL_ASSET;
    int64_t STOCK_TOTAL_ASSET;
    int64_t BOND_TOTAL_ASSET;
    int64_t OFFUND_TOTAL_ASSET;
    int64_t TOTAL_DEBT;
    int64_t BOND_ASSET_RZGH;
    int64_t RZCS_ASSET;
    int64_t OTC_GD_BANK_ASSET;
    int64_t ZY_DEBTS;
    char FUNC_SOURCE[33];
    int64_t STOCK_ASSET_DETAIL;
    int64_t ZY_WY_MKTVALUE;
    int64_t ZY_MTKVALUE;
    int64_t EN_MKTVALUE;
    int64_t STOCK_ASSET_UNCOME;
    int64_t BOND_ASSET_DETAIL;
    int64_t BOND_ASSET_ZY;
    int64_t XYZY_ASSET;
    int64_t EN_DEBTS;
    int64_t TOTAL_CREDIT_QUOTA;
    int64_t CREDIT_ASSURE_SCALE;
    int64_t FLOAT_PROFIT;
    int64_t FUNDASSETSTKWXXJ;
    int64_t FUNDASSETADJUST_XSF;
    int64_t FUNDASSETADJUST_QT;
};

struct QueryCustRiskAssessmentInfoReq {
    char paper_type;  // '1'..'7', 'A', 'B', 'a'..'f', 'z'
};

struct CustRiskAssessmentInfoRecord {
    ZOR_ACCOUNT_HEAD;
    char paper_type;
    char organ_flag;
    int32_t paper_score;
    int16_t corp_risk_level;
    char cif_account[33];
    char op_entrust_way;
    int32_t curr_date;
    int64_t curr_time;  // hhmmss * 1000
    char paper_answer[2049];
    int32_t corp_begin_date;
    int32_t corp_end_date;
    char cert_sn[65];
    char auth_product_type;
    char remark[129];
    bool gt_first_flag;
    char gt_version[17];
};

}  // namespace ZOR
