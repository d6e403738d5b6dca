// public: the structs that all three trading interfaces (TraderApi,
// ExtTraderApi, OptionTraderApi) share with the application.
//
// Conventions:
//  - char arrays hold NUL-terminated text in the ANSI code page (GBK), but
//    for the three error texts of MicroServiceRsp (UTF-8, see there);
//    everything the library writes into them is cut to the array size minus
//    one, before a double-byte character that would not fit whole, and ends
//    with a NUL. Arrays the application fills are read only up to their
//    declared width, so a missing NUL is never over-read.
//  - The server's texts in LoginRsp and in the shareholder accounts
//    (GetSecuids, GetAllSecuids) arrive in UTF-8. The session keeps each of
//    them in its array as the server sent it, cut there in UTF-8 before a
//    character that would not fit whole; only the token and its serial
//    number (user_token, token_serial_no) are also kept whole, and requests
//    send those whole. Everything else goes back as it is kept. cust_name
//    is converted first and cut in GBK.
//  - The application's copies hold the kept texts in GBK; a character that
//    has no GBK form is '?'. Such a copy passed back unchanged in a request
//    (a secuid or cust_id from these structs) goes out as the kept text it
//    is the copy of, that character included, also when the copy is pure
//    ASCII ("A?"). A secuid is looked up among the shareholder accounts of
//    both lists, a cust_id as the customer id; a text that is no such copy
//    goes out converted as the application's own. When kept texts that
//    differ have that same copy (two shareholder accounts that differ only
//    in characters without a GBK form), the request is refused with 14001
//    and a text naming the field, and nothing is sent: the copy cannot tell
//    which account is meant.
//  - Answer and push structs passed to callbacks live only during the
//    callback; copy what you keep.
//  - Most answer structs open with the account head (account_id,
//    account_type, cust_orgid, cust_branchid) filled from the session;
//    TransferFundDetail carries account_type after cust_branchid.
//
// The field orders and widths below are the binary interface: do not
// reorder them.
#pragma once

#include <cstdint>

namespace ZOR {

// Outcome of an operation or an answer: 0 and "" for success, a library code
// 14000..14043, or a code passed through from the back end or the gateway.
struct ErrorInfo {
    int32_t errcode;
    char errmsg[257];
};

// The identity given to the login operation.
struct AccountInfo {
    char account_id[17];    // the fund account
    int16_t account_type;   // AccountType value
    char account_pwd[17];   // account password
    char cust_orgid[9];     // customer organisation code
    char cust_branchid[9];  // customer branch code
    char cl_system_id[33];  // client system id issued for the gateway
};

// One shareholder account. An entry whose secuid is empty is a free slot.
struct SecurityAccount {
    char market[9];   // market name, "SH", "SZ", ...
    char secuid[17];  // shareholder account
    char fund_id[33];
    int16_t account_type;   // from asset_prop: '0' -> 1, '1' -> 4, 'a' -> 3, else 0
    char stkholder_status;  // ' ' when not given
    char gt_secucls;        // ' ' when not given
};

// The login answer (and the session's login block).
struct LoginRsp {
    char account_id[17];
    int16_t account_type;
    char cust_orgid[9];
    char cust_branchid[9];
    char cust_id[17];
    char cust_name[129];
    SecurityAccount accounts[10];  // first shareholder list
    char cif_account[33];
    char user_code[33];
    char user_token[257];
    char token_serial_no[257];
    char password_digest[65];  // 64 lowercase hex digits
    int32_t gt_sysnodeid;
    char gt_clearchange_flag;
    char gt_tradechange_flag;
    char gt_serverid[9];  // located back-end server
    char operway;
    int16_t sys_shbond_type;
    SecurityAccount ext_accounts[10];  // second list; empty in the OnLogin copy
    char branch_no[9];
};

// The client's address as the gateway saw it at the gateway login.
struct LocalAddr {
    char ip[41];
    int32_t port;
};

// One order. The order check forces cl_order_id[32] to NUL.
struct OrderReq {
    char cl_order_id[33];
    char symbol[33];     // "market.code", e.g. "SH.600000"
    int16_t order_type;  // OrderType, 1..15
    int16_t side;        // OrderSide, 1..118
    int64_t volume;      // > 0
    int64_t price;
    int16_t order_flag;  // OrderFlag, 0..7
    uint16_t policy_id;
    int16_t share_property;  // single orders only
};

// One cancel; the last five fields optionally describe the target order.
// The cancel check forces cl_order_id[32] and cl_cancel_id[32] to NUL.
struct CancelReq {
    char order_id[33];  // back end's id of the order; required
    char cl_order_id[33];
    char cl_cancel_id[33];
    char symbol[33];
    int16_t order_type;
    int16_t side;
    int64_t volume;
    int64_t price;
};

// Scope of a cancel of all open orders.
struct BatchCancelAllReq {
    char cust_id[17];
    char secu_id[33];
    char symbol[33];  // optional "market.code"
    int32_t market;   // MarketType value
};

// Result of one order.
struct OrderRsp {
    char account_id[17];
    int16_t account_type;
    char cust_orgid[9];
    char cust_branchid[9];
    int32_t order_date;
    char order_id[33];
    char cl_order_id[33];
    char contract_id[33];
    char ex_order_id[33];
};

// Result of one cancel.
struct CancelRsp {
    char account_id[17];
    int16_t account_type;
    char cust_orgid[9];
    char cust_branchid[9];
    char order_id[33];
    char cl_order_id[33];
    char cl_cancel_id[33];
    char cancel_id[33];
    char ex_order_id[33];
};

// State of one order (push and query answers).
struct OrderDetail {
    char account_id[17];
    int16_t account_type;
    char cust_orgid[9];
    char cust_branchid[9];
    char order_id[33];
    char cl_order_id[33];
    char orig_order_id[33];
    char symbol[33];
    int16_t order_status;
    int16_t order_type;
    int16_t side;
    int64_t volume;
    int64_t price;
    int64_t filled_volume;
    int64_t filled_amt;
    int64_t avg_filled_price;
    int64_t cancel_volume;
    int16_t cancel_flag;
    int32_t order_date;
    int32_t order_time;
    int32_t ret_code;
    char msg[257];
    char secuid[17];
    char name[33];
    int64_t freeze_amt;
    char contract_id[33];
    char ex_order_id[33];
};

// One trade (push and query answers).
struct TradeDetail {
    char account_id[17];
    int16_t account_type;
    char cust_orgid[9];
    char cust_branchid[9];
    char order_id[33];
    char cl_order_id[33];
    char symbol[33];
    int16_t order_type;
    int16_t side;
    int16_t report_type;
    char report_no[33];
    int64_t trade_volume;
    int64_t trade_price;
    int64_t trade_amount;
    int32_t trade_date;
    int32_t trade_time;
    int32_t ret_code;
    char msg[257];
    char secuid[17];
    char name[33];
    char contract_id[33];
    char ex_report_no[33];
    char ex_order_id[33];
    int16_t margin_amt_type;
    int64_t order_price;
    int64_t order_volume;
};

// One funds-transfer record (account_type after cust_branchid).
struct TransferFundDetail {
    char account_id[17];
    char cust_orgid[9];
    char cust_branchid[9];
    int16_t account_type;
    char serial_number[33];
    int32_t transact_date;
    int32_t transact_time;
    int64_t transfer_value;
    int16_t transfer_side;
    int16_t transfer_status;
    char remark[257];
};

// A risk notice of the gateway.
struct RiskNotify {
    char secuid[17];
    char alarm_score[33];
    char alarm_status[33];
    char rule_name[33];
    char alarm_date_time[33];
    char detail_msg[257];
};

// One fail-back notice of the back end.
struct FailBackNotify {
    char system_id[9];
    char node_id[9];
    char status;
    char credit_node_flag;
    char urgent_flag;
    char update_source[17];
};

// Answer to an application's micro-service call. The two list pointers
// point into the received answer and are valid only during the callback.
// error_code, error_info and error_extra hold the server's texts as they
// came, in UTF-8 like the two lists (not GBK), each cut before a character
// that would not fit whole; when the answer could not be read, error_code
// is the library's code in decimal and error_info its text.
struct MicroServiceRsp {
    char account_id[17];
    int16_t account_type;
    char cust_orgid[9];
    char cust_branchid[9];
    bool call_status;
    char error_code[17];
    char error_info[257];
    char error_extra[513];
    const char* response_list_first;
    int32_t response_list_first_len;
    const char* response_list_second;
    int32_t response_list_second_len;
};

}  // namespace ZOR
