// The request senders, answer parsers and head fillers of the extended
// interface, instantiated here once per row and per answer struct.
#include "3rd_tdapi/ext/ext_rows.h"

namespace ZOR {

#define ZOR_EXT_SEND_PARSE(Slot, Op, Ns, Msg, Type, Callback, Struct, Head, Shape, FailPos)             \
    template int SendReq<Ns::Msg##Request>(TraderCommonImpl*, Ns::Msg##Request&, int32_t, int32_t, \
                                           const char*);                                           \
    template int ParseRsp<Ns::Msg##Response>(const zor::Htpp&, Ns::Msg##Response*, ErrorInfo*);
ZOR_EXT_BUSINESS_ROWS(ZOR_EXT_SEND_PARSE)
#undef ZOR_EXT_SEND_PARSE

#define ZOR_EXT_FILL(Struct) template void FillAccount<Struct>(TraderCommonImpl*, Struct*);
ZOR_EXT_HEAD_STRUCTS(ZOR_EXT_FILL)
#undef ZOR_EXT_FILL

}  // namespace ZOR
