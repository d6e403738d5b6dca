// Answer handlers of the extended micro-service operations: the extended
// callback object first ("_ext_cb_spi is nullptr" and the answer dropped when
// there is none), then the answer's own unpacking (micro_service_replies.h),
// each call going to the row's callback.
#include <functional>

#include "3rd_tdapi/ext/ext_answers.h"
#include "3rd_tdapi/ext/micro_service_replies.h"

namespace ZOR {
namespace {

// A callback of the extended callback object as the sink of a handler.
template <typename... A>
std::function<void(A...)> SpiSink(ExtTraderSpi* spi, void (ExtTraderSpi::*callback)(A...)) {
    return [spi, callback](A... a) { (spi->*callback)(a...); };
}

}  // namespace

#define ZOR_EXT_MS_ANSWER(Slot, Op, Type, Callback, Struct, Head)             \
    void ExtTraderApiImpl::On##Op##Response(const zor::Htpp& htpp) {          \
        ExtTraderSpi* spi = ExtSpiOrLog(this);                                \
        if (spi == nullptr) return;                                           \
        OnMs##Op(&session(), htpp, SpiSink(spi, &ExtTraderSpi::Callback));    \
    }
ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_EXT_MS_ANSWER)
#undef ZOR_EXT_MS_ANSWER

}  // namespace ZOR
