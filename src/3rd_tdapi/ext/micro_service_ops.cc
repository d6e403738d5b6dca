// Operations of the extended interface: the micro-service calls. Each runs
// its whole request path on the object's session (micro_service_requests.h).
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/ext/micro_service_requests.h"

namespace ZOR {

#define ZOR_EXT_MS_OPERATION(Slot, Op, Type, Callback, Struct, Head) \
    int ExtTraderApiImpl::Op(Op##Req* req, int request_id) { return Ms##Op(&session(), req, request_id); }
ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_EXT_MS_OPERATION)
#undef ZOR_EXT_MS_OPERATION

}  // namespace ZOR
