/*
 * Maps integer result codes to their names by a linear search of a fixed table; each name is a
 * string literal with static lifetime, and a code without a row yields null.
 */
#include "marketdata/net/result_codes.h"

namespace md {
namespace {

struct CodeName {
    int code;
    const char* name;
};

// Every code appears once, so the first match is the only one; the order of rows does not matter
// to the lookup.
constexpr CodeName kCodes[] = {
    {0, "OK"},
    {1, "ERROR"},
    {-1, "INVALID_IXOHANDLE"},
    {2, "IXOE_TCPCONNECTERR"},
    {3, "IXOE_PROXY_CONNECTERR"},
    {4, "IXOE_PROXY_AUTHERR"},
    {5, "IXOE_DISCONNECT"},
    {6, "IXOE_TCPIOERR"},
    {7, "IXOE_CONSVRFAIL"},
    {8, "IXOE_SENDBLOCK"},
    {10, "IXOE_TCPMSGERR"},
    {11, "IXOE_TIMEOUT"},
    {13, "IXOE_PGMERR"},
    {14, "IXOE_MCBERR"},
    {15, "IXOE_ASYNCONNECTOK"},
    {16, "IXOE_ASYNCONNECTERR"},
    {100, "IXOE_PKGFMT"},
    {110, "IXOE_PKGCODE"},
    {111, "IXOE_PKGDATA"},
    {120, "IXOE_VERSION"},
    {121, "IXOE_NOUSER"},
    {122, "IXOE_USERAUTH"},
    {123, "IXOE_NOPOWER"},
    {124, "IXOE_NOTAG"},
    {125, "IXOE_NODATA"},
    {126, "IXOE_MSGTYPE"},
    {127, "IXOE_MSGSIZE"},
    {128, "IXOE_NOMCBOUT"},
    {129, "IXOE_NOPGMOUT"},
    {130, "IXOE_DATALINE"},
    {131, "IXOE_DSLCONFULL"},
    {132, "IXOE_TAGMSGSEQNO"},
    {140, "IXOE_CONNECTFULL"},
    {141, "IXOE_SSCFULL"},
    {142, "IXOE_USERLOCKED"},
    {143, "IXOE_USEREXDATE"},
    {150, "IXOE_ERRARGS"},
    {151, "IXOE_DSLMAINEXIST"},
    {152, "IXOE_SVRMEMERR"},
    {180, "IXOE_SVREXIST"},
    {191, "IXOE_TDAUSERERR"},
    {192, "IXOE_TAGNOTSUBSCRIPT"},
    {193, "IXOE_TDAUSERFULL"},
    {194, "IXOE_TDANOUSERID"},
    {195, "IXOE_SYSTAG"},
    {196, "IXOE_NOSVR"},
    {197, "IXOE_CTRLCODE"},
    {198, "IXOE_CTRLOPTFULL"},
    {200, "IXOE_COOKIE"},
};
// The build fails if rows are added or removed without updating this count.
static_assert(sizeof kCodes / sizeof kCodes[0] == 49, "the table has 49 rows");

}  // namespace

const char* ResultCodeName(int code) {
    for (const CodeName& c : kCodes) {
        if (c.code == code) return c.name;
    }
    // Codes in the gaps, such as 9 or 12, and any unlisted negative code, end here.
    return nullptr;
}

}  // namespace md
