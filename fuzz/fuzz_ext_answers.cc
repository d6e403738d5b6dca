// Answers and pushes of the extended interface (ExtTraderApi, which answers
// everything TraderApi answers too) through the session's receive callback;
// input format in trading_fuzz.h, structure-aware mutations in
// trading_mutator.h.
#include "3rd_tdapi/ext/ext_rows.h"
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/trader/trader_messages.h"
#include "trading_mutator.h"

namespace {

// Built once on first use. The table maps each answer or push type code to the protobuf message it
// is decoded and mutated as. The initializer, every input and the custom mutator all share it.
const fuzz::TypeTable& Types() {
    static const fuzz::TypeTable table = [] {
        fuzz::TypeTable t;
        fuzz::AddSessionTypes(&t);
        t.Add(biz_adapter::kCreditNoTradeResponse, biz_adapter::CreditNoTradeResponse::default_instance());
// Each row list is expanded through a local macro that adds one entry per row and is undefined
// right after. Extended rows are registered one above their listed Type.
#define ZOR_FUZZ_ANSWER_ROW(ns, Name, Struct, Callback) \
    t.Add(ns::k##Name##Response, ns::Name##Response::default_instance());
        ZOR_TRADER_ANSWER_ROWS(ZOR_FUZZ_ANSWER_ROW)
#undef ZOR_FUZZ_ANSWER_ROW
#define ZOR_FUZZ_MS_ROW(Type, Struct, Callback) \
    t.Add(Type, microservice::MicroServiceCommRsp::default_instance());
        ZOR_TRADER_MS_ANSWER_ROWS(ZOR_FUZZ_MS_ROW)
#undef ZOR_FUZZ_MS_ROW
#define ZOR_FUZZ_EXT_ROW(Slot, Op, Ns, Msg, Type, ...) \
    t.Add((Type) + 1, Ns::Msg##Response::default_instance());
        ZOR_EXT_BUSINESS_ROWS(ZOR_FUZZ_EXT_ROW)
#undef ZOR_FUZZ_EXT_ROW
#define ZOR_FUZZ_EXT_MS_ROW(Slot, Op, Type, ...) \
    t.Add((Type) + 1, microservice::MicroServiceCommRsp::default_instance());
        ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_FUZZ_EXT_MS_ROW)
#undef ZOR_FUZZ_EXT_MS_ROW
        return t;
    }();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Runs once before any input: the type table is listed if asked, then the process-wide setup
    // is done.
    Types().ListIfAsked();
    fuzz::SetUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Created on the first input and never deleted, so one interface object and its Spi receive
    // every input of the run.
    static auto* kept = new fuzz::KeptInterface<ZOR::ExtTraderApiImpl, fuzz::TouchingExtTraderSpi>(
        /*require_last=*/true, ZOR::ForgetFollowUpTags);
    kept->Feed(Types(), data, size);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
    // Mutations follow the same type table that decoding uses.
    return fuzz::MutateTradingInput(Types(), data, size, max_size, seed);
}
