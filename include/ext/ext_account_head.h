// public: the two orders of the account head that open the answer structs of
// ExtTraderApi. TraderApi.h drops its own definitions at its end, so the
// extended struct headers define them here (the same fields) and
// ExtTraderApi.h drops them again at its end.
#pragma once

#include <cstdint>

// Order A: account_type right after account_id (the order of LoginRsp).
#ifndef ZOR_ACCOUNT_HEAD
#define ZOR_ACCOUNT_HEAD  \
    char account_id[17];  \
    int16_t account_type; \
    char cust_orgid[9];   \
    char cust_branchid[9]
#endif

// Order B: account_type after the two organisation codes.
#ifndef ZOR_ACCOUNT_HEAD_TYPE_LAST
#define ZOR_ACCOUNT_HEAD_TYPE_LAST \
    char account_id[17];           \
    char cust_orgid[9];            \
    char cust_branchid[9];         \
    int16_t account_type
#endif
