// The option dispatcher (network thread): every message the session does
// not handle itself arrives here and goes to the handler of its row in
// option_messages.h.
#include "3rd_tdapi/option/option_answers.h"
#include "3rd_tdapi/option/option_converters.h"
#include "3rd_tdapi/option/option_messages.h"
#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {

void OptionTraderApiImpl::OnMsg(const zor::Htpp& htpp) {
    // One load per message: a registration racing with this message changes
    // the next one, never this one halfway.
    OptionTraderSpi* spi = this->spi();
    if (spi == nullptr) {
        ZLOG_ERROR(
            "TraderSpi callback object not register, seqno:{}, msgtype:{}, msg_guid:{}, cid:{}",
            htpp.seqno(), htpp.msgtype(), htpp.msg_guid(), htpp.cid());
        return;
    }
    switch (htpp.msgtype()) {
#define ZOR_OPTION_ANSWER_CASE(Name, Struct, Callback, End, Fail, Fill)                       \
    case biz_adapter::k##Name##Response:                                                      \
        return OptionAnswer<biz_adapter::Name##Response, Struct, Ending::End, Failure::Fail>( \
            &_session, spi, htpp, &OptionTraderSpi::Callback,                                 \
            [](const auto& in, Struct* out) { Fill(in, out); });
        ZOR_OPTION_ANSWER_ROWS(ZOR_OPTION_ANSWER_CASE)
#undef ZOR_OPTION_ANSWER_CASE
#define ZOR_OPTION_PUSH_CASE(Name, Struct, Callback, Fill)    \
    case biz_adapter::k##Name:                                \
        return OptionPush<biz_adapter::Name, Struct>(         \
            &_session, spi, htpp, &OptionTraderSpi::Callback, \
            [](const auto& in, Struct* out) { Fill(in, out); });
        ZOR_OPTION_PUSH_ROWS(ZOR_OPTION_PUSH_CASE)
#undef ZOR_OPTION_PUSH_CASE
        default:
            ZLOG_ERROR("Receive unsupported msgtype:{}, seqno:{}, msg_guid:{}, cid:{}",
                       htpp.msgtype(), htpp.seqno(), htpp.msg_guid(), htpp.cid());
    }
}

}  // namespace ZOR
