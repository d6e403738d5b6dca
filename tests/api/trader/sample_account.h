// The account the end-to-end programs of this folder log in with (the
// stand-in gateways take any identity), and the order they place.
#pragma once

#include <cstring>

#include "TraderApi.h"

inline ZOR::AccountInfo SampleAccount() {
    ZOR::AccountInfo a{};
    strcpy(a.account_id, "8001");
    a.account_type = 1;
    strcpy(a.account_pwd, "pw123456");
    strcpy(a.cust_orgid, "12");
    strcpy(a.cust_branchid, "0101");
    strcpy(a.cl_system_id, "SYS1");
    return a;
}

inline ZOR::OrderReq SampleOrder() {
    ZOR::OrderReq order{};
    strcpy(order.cl_order_id, "CL1");
    strcpy(order.symbol, "SH.600000");
    order.order_type = 1;
    order.side = 1;
    order.volume = 100;
    order.price = 10000;
    return order;
}
