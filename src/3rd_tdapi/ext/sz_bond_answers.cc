// Answer handlers of the extended interface: Shenzhen bond trading.
// Interim bodies: each answer reaches its callback once, with the parse or
// back-end failure as it is, or with 14030 (see OnUnconvertedExtAnswer).
#include "3rd_tdapi/ext/ext_answer_shapes.h"

namespace ZOR {

#define ZOR_EXT_INTERIM(Slot, Op, Ns, Msg, Type, Callback, Struct, Head, Shape, FailPos) \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) {                     \
        OnUnconvertedExtAnswer<ext_rows::Op>(this, htpp);                                \
    }
ZOR_EXT_ROWS_SZ_BOND(ZOR_EXT_INTERIM)
#undef ZOR_EXT_INTERIM

}  // namespace ZOR
