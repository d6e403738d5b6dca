// One sender (SendReq) per request class and one parser (ParseRsp) per
// answer class of the stock and credit interface, instantiated here once.
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/trader/trader_messages.h"

namespace ZOR {

#define ZOR_SENDER(ns, Name)                                                                \
    template int SendReq<ns::Name##Request>(TraderCommonImpl*, ns::Name##Request&, int32_t, \
                                            int32_t, const char*);
ZOR_TRADER_REQUEST_ROWS(ZOR_SENDER)
#undef ZOR_SENDER

#define ZOR_PARSER(ns, Name, Struct, Callback) \
    template int ParseRsp<ns::Name##Response>(const zor::Htpp&, ns::Name##Response*, ErrorInfo*);
ZOR_TRADER_ANSWER_ROWS(ZOR_PARSER)
#undef ZOR_PARSER
template int ParseRsp<biz_adapter::CreditNoTradeResponse>(const zor::Htpp&,
                                                          biz_adapter::CreditNoTradeResponse*,
                                                          ErrorInfo*);

}  // namespace ZOR
