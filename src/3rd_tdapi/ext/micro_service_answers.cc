// Answer handlers of the extended micro-service operations.
// Interim bodies: each answer reaches its callback once, with the parse or
// back-end failure as it is, or with 14030 (see OnUnconvertedMsAnswer).
#include "3rd_tdapi/ext/ext_answer_shapes.h"

namespace ZOR {

#define ZOR_EXT_INTERIM(Slot, Op, Type, Callback, Struct, Head)        \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) { \
        OnUnconvertedMsAnswer<ext_rows::Op>(this, htpp);             \
    }
ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_EXT_INTERIM)
#undef ZOR_EXT_INTERIM

}  // namespace ZOR
