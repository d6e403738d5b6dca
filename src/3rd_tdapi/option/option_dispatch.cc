// The option dispatcher (network thread): every message the session does
// not handle itself arrives here and goes to the handler of its row in
// option_messages.h, which delivers through the shared answer path.
//
// The rows' answer shapes:
//
//   | shape          | calls                                                       |
//   |----------------|-------------------------------------------------------------|
//   | kSingle        | one call; after a refusal the struct holds what the row's   |
//   |                | Failure says (kHeadOnly, kHeadAndFields, kFieldsWithoutHead)|
//   | kSingleRecord  | one call with `detail`, else 14020; back-end codes 4011 and |
//   |                | 12032 become 14020                                          |
//   | kFirstRecord   | one call with the first of `details`; none: 14020           |
//   | kPlainList     | a call per record, is_last on the last                      |
//   | kStreamed      | as kPlainList, but the last record's is_last = `finished`   |
//   | kPagedClosing  | finished: every record is_last false, then a closing 14020  |
//   |                | call; not finished: is_last on the last record              |
//   | kCombOrderList | as kPagedClosing, closing only when finished and qry_num>0  |
//   | kListClosing   | every record is_last false, then a closing 14020 call       |
//
// Record calls carry the answer's pos_str (where it has one; kFirstRecord:
// ""). The option pages (kPagedClosing, kCombOrderList) carry it on every
// call, empty, closing and refusal ones too.
//
// Pushes are parsed directly (no return code is read): a push that parses
// reaches its callback with the converted `detail` (its default instance
// when absent); one that does not gives OnError(14006, request id 0).
#include "3rd_tdapi/option/option_converters.h"
#include "3rd_tdapi/option/option_messages.h"
#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "3rd_tdapi/session/answer_path.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {
namespace {

enum class OptionShape {
    kSingle,
    kSingleRecord,
    kFirstRecord,
    kPlainList,
    kStreamed,
    kPagedClosing,
    kCombOrderList,
    kListClosing,
};

constexpr ListRule ListRuleOf(OptionShape shape) {
    ListRule rule;
    switch (shape) {
        case OptionShape::kFirstRecord:
            rule.ending = Ending::kFirstRecord;
            break;
        case OptionShape::kStreamed:
            rule.ending = Ending::kStreamed;
            break;
        case OptionShape::kPagedClosing:
            rule.ending = Ending::kPaged;
            rule.pos_on_every = true;
            break;
        case OptionShape::kCombOrderList:
            rule.ending = Ending::kPagedByCount;
            rule.pos_on_every = true;
            break;
        case OptionShape::kListClosing:
            rule.ending = Ending::kClosing;
            break;
        default:
            rule.ending = Ending::kList;
    }
    return rule;
}

// The handler of every answer row: `spi` is the object read for this message.
template <typename Rsp, typename S, OptionShape E, OnRefusal F, typename Cb, typename Fill>
void OptionAnswer(TraderCommonImpl* session, OptionTraderSpi* spi, const zor::Htpp& htpp, Cb cb,
                  Fill fill) {
    if constexpr (E == OptionShape::kSingle) {
        DeliverSingleAnswer<Rsp, S>(session, spi, htpp, cb, F, fill);
    } else if constexpr (E == OptionShape::kSingleRecord) {
        DeliverDetailAnswer<Rsp, S>(session, htpp, fill, AnswerCalls(spi, cb, htpp.seqno()));
    } else if constexpr (E == OptionShape::kFirstRecord) {
        DeliverList<Rsp, S>(session, spi, htpp, cb, ListRuleOf(E),
                            [](const Rsp& r) -> const auto& { return r.details(); }, fill, NoPos{});
    } else {
        DeliverList<Rsp, S>(session, spi, htpp, cb, ListRuleOf(E),
                            [](const Rsp& r) -> const auto& { return r.details(); }, fill,
                            AnswerPos{});
    }
}

// The handler of every push row.
template <typename Push, typename S, typename Cb, typename Fill>
void OptionPush(TraderCommonImpl* session, OptionTraderSpi* spi, const zor::Htpp& htpp, Cb cb,
                Fill fill) {
    Push push;
    if (!push.ParseFromString(htpp.data())) {
        ErrorInfo err{};
        ReportParseFailure(htpp, &err);
        spi->OnError(&err, 0);
        return;
    }
    S out;
    ResetAnswer(session, &out);
    fill(push.detail(), &out);
    (spi->*cb)(&out);
}

}  // namespace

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
#define ZOR_OPTION_ANSWER_CASE(Name, Struct, Callback, End, Fail, Fill)                         \
    case biz_adapter::k##Name##Response:                                                        \
        return OptionAnswer<biz_adapter::Name##Response, Struct, OptionShape::End,              \
                            OnRefusal::Fail>(&_session, spi, htpp, &OptionTraderSpi::Callback,  \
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
