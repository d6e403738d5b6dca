// One sender (SendReq) per request class and one parser (ParseRsp) per
// answer class of the option interface, instantiated here once. The parsers
// of the fund and position answers (biz_adapter.proto) are the stock
// interface's instances.
#include "3rd_tdapi/option/option_messages.h"
#include "3rd_tdapi/session/session_templates.h"

namespace ZOR {

#define ZOR_OPTION_SENDER(Name)                                                         \
    template int SendReq<biz_adapter::Name##Request>(                                   \
        TraderCommonImpl*, biz_adapter::Name##Request&, int32_t, int32_t, const char*); \
    template int ParseRsp<biz_adapter::Name##Response>(const zor::Htpp&,                \
                                                       biz_adapter::Name##Response*, ErrorInfo*);
ZOR_OPTION_REQUEST_ROWS(ZOR_OPTION_SENDER)
#undef ZOR_OPTION_SENDER

}  // namespace ZOR
