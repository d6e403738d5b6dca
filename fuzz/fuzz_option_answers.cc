// Answers and pushes of the option interface (OptionTraderApi) through the
// session's receive callback; input format in trading_fuzz.h,
// structure-aware mutations in trading_mutator.h.
#include "3rd_tdapi/option/option_messages.h"
#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "trading_mutator.h"

namespace {

const fuzz::TypeTable& Types() {
    static const fuzz::TypeTable table = [] {
        fuzz::TypeTable t;
        fuzz::AddSessionTypes(&t);
#define ZOR_FUZZ_ANSWER_ROW(Name, Struct, Callback, End, Fail, Fill) \
    t.Add(biz_adapter::k##Name##Response, biz_adapter::Name##Response::default_instance());
        ZOR_OPTION_ANSWER_ROWS(ZOR_FUZZ_ANSWER_ROW)
#undef ZOR_FUZZ_ANSWER_ROW
#define ZOR_FUZZ_PUSH_ROW(Name, Struct, Callback, Fill) \
    t.Add(biz_adapter::k##Name, biz_adapter::Name::default_instance());
        ZOR_OPTION_PUSH_ROWS(ZOR_FUZZ_PUSH_ROW)
#undef ZOR_FUZZ_PUSH_ROW
        return t;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Types().ListIfAsked();
    fuzz::SetUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Streamed and always-false lists of this interface mark no call last.
    static auto* kept = new fuzz::KeptInterface<ZOR::OptionTraderApiImpl, fuzz::TouchingOptionTraderSpi>(
        /*require_last=*/false);
    kept->Feed(Types(), data, size);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
    return fuzz::MutateTradingInput(Types(), data, size, max_size, seed);
}
