// How an answer handler of the extended interface delivers its answer
// (internal): the rows of ext_rows.h bound to the shared answer path
// (session/answer_path.h), which makes every call.
//
// A family's handler is as a rule one line:
//
//   void ExtTraderApiImpl::OnQueryBlockPreOrderResponse(const zor::Htpp& htpp) {
//       DeliverExtAnswer<ext_rows::QueryBlockPreOrder>(this, htpp, ConvertBlockPreOrder);
//   }
//
// DeliverExtAnswer drops the answer (log "_ext_cb_spi is nullptr") when the
// message has no extended callback object; otherwise the row's shape says:
//
//   | shape        | ending                                  | a refusal's struct        |
//   |--------------|-----------------------------------------|---------------------------|
//   | Single       | one call                                | head only                 |
//   | SingleAlways | one call                                | head and converted fields |
//   | Finished     | paged: closing 14020 call when finished | head only                 |
//   | Last         | is_last on the last record              | head only                 |
//   | Closing      | always a closing 14020 call             | head only                 |
//   | Unmarked     | one call per record (no is_last)        | head only                 |
//
// A list's failure call carries the answer's pos_str where the row's FailPos
// says Answer; record calls carry the answer's pos_str (or what the
// handler's `pos` gives). Head None: no struct gets the account head.
//
// Converters (free functions or lambdas of the family):
//   single shapes: void(const Response&, Struct*), or
//                  void(const Response&, Struct*, bool ok) (ok: parse and return code were 0)
//   list shapes:   void(const Record&, Struct*), or
//                  void(const Response&, const Record&, Struct*)
//
// Everything runs on the network thread; the struct, the ErrorInfo and the
// pos_str live only during the call.
#pragma once

#include "3rd_tdapi/ext/ext_rows.h"
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/session/answer_path.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {

// The message's extended callback object, or null after logging "_ext_cb_spi is nullptr".
inline ExtTraderSpi* ExtSpiOrLog(ExtTraderApiImpl* api) {
    ExtTraderSpi* spi = api->ext_spi();
    if (spi == nullptr) ZLOG_ERROR("_ext_cb_spi is nullptr");
    return spi;
}

// The list rule of a row.
template <typename Row>
constexpr ListRule ExtListRule() {
    ListRule rule;
    rule.ending = Row::kShape == ExtShape::Finished  ? Ending::kPaged
                  : Row::kShape == ExtShape::Closing ? Ending::kClosing
                                                     : Ending::kList;
    rule.failure_pos = Row::kFailPos == ExtFailPos::Answer;
    rule.head = Row::kHead != ExtHead::None;
    rule.finished_by_default = false;
    return rule;
}

template <typename Row, typename Convert, typename Pos = AnswerPos>
void DeliverExtAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp, Convert&& convert,
                      Pos&& pos = Pos{}, ListRule rule = ExtListRule<Row>()) {
    using S = typename Row::Struct;
    using Rsp = typename Row::Response;
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    constexpr ExtShape shape = Row::kShape;
    if constexpr (shape == ExtShape::Single || shape == ExtShape::SingleAlways) {
        DeliverSingleAnswer<Rsp, S>(
            &api->session(), spi, htpp, Row::kCallback,
            shape == ExtShape::SingleAlways ? OnRefusal::kHeadAndFields : OnRefusal::kHeadOnly, convert);
    } else {
        DeliverList<Rsp, S>(&api->session(), spi, htpp, Row::kCallback, rule,
                            [](const Rsp& r) -> const auto& { return r.details(); }, convert, pos);
    }
}

}  // namespace ZOR
