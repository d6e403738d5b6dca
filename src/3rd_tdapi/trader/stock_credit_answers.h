// Answer handlers of the ETF, fund and position, Hong Kong and IPO, and
// margin-credit operations (internal).
//
// DispatchStockCreditAnswer is called by TraderApiImpl::OnMsg before its own
// table: it hands every answer type of these operations to its handler and
// returns false for any other type.
//
// The handlers differ on purpose in what they deliver on a failed answer
// (the account head or nothing, the answer's pos_str or an empty one) and
// in how a page ends; the shapes below bind those to the shared answer path
// (session/answer_path.h), which makes every call:
//
//   SingleAnswer   one call; `copy_on_failure` also converts a refusal
//   ListAnswer     one call per record, is_last on the last; none: 14020
//   FirstRecord    the first record only; none: 14020
//   PerRecord      one call per record without is_last; none: 14020
//   PagedAnswer    one call per record with a position text; an unfinished
//                  page ends with is_last on its last record, a finished one
//                  with a zeroed struct, 14020, is_last and ""; none: 14020
//
// All of it runs on the network thread, through the callback object that
// OnMsg read for the message; struct, ErrorInfo and pos_str live only during
// the call.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/record_converters.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/answer_path.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "htpp.pb.h"

namespace ZOR {

bool DispatchStockCreditAnswer(TraderApiImpl* api, const zor::Htpp& htpp);

// Handlers of each group (defined beside their operations).
bool DispatchEtfAnswer(TraderApiImpl* api, const zor::Htpp& htpp);
bool DispatchFundAnswer(TraderApiImpl* api, const zor::Htpp& htpp);
bool DispatchHkIpoAnswer(TraderApiImpl* api, const zor::Htpp& htpp);
bool DispatchCreditAnswer(TraderApiImpl* api, const zor::Htpp& htpp);
bool DispatchCreditQueryAnswer(TraderApiImpl* api, const zor::Htpp& htpp);
bool DispatchCreditListAnswer(TraderApiImpl* api, const zor::Htpp& htpp);

// ---- small conversions ----

// The first character of a text, 0 when it is empty.
inline char FirstChar(const std::string& text) { return text.empty() ? '\0' : text[0]; }

// The decimal number at the start of a text (0 when there is none), cut to
// 32 bits.
inline int32_t LeadingInt(const std::string& text) {
  return static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10)));
}

// Low 32 bits of a 64-bit value.
inline int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Milliseconds-style time divided by 1000 toward zero, in 32 bits.
inline int32_t DivThousand(int64_t value) { return Low32(value / 1000); }

// Market name of a number into a char array ("" when unknown).
template <size_t N>
inline void CopyMarketName(char (&dst)[N], int market) {
  CopyText(dst, GetMarketName(market));
}

// Where the position text of a failed paged answer comes from.
enum class FailPos { kAnswer, kEmpty };

// ---- the handlers' shapes, over the shared answer path ----
// SingleAnswer: one call; `copy_on_failure` also converts a refusal that parsed.

template <typename Rsp, typename S, typename Cb, typename Conv>
void SingleAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, bool copy_on_failure, Conv conv) {
  DeliverSingleAnswer<Rsp, S>(&api->session(), api->spi(), htpp, cb,
                              copy_on_failure ? OnRefusal::kHeadAndFields : OnRefusal::kHeadOnly, conv);
}

// The record lists: their record calls pass no pos_str.
template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void ListAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, Records records, Conv conv) {
  ListRule rule;
  DeliverList<Rsp, S>(&api->session(), api->spi(), htpp, cb, rule, records, conv, NoPos{});
}

template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void FirstRecordAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, Records records, Conv conv) {
  ListRule rule;
  rule.ending = Ending::kFirstRecord;
  DeliverList<Rsp, S>(&api->session(), api->spi(), htpp, cb, rule, records, conv, NoPos{});
}

// Callbacks without is_last: one call per record.
template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void PerRecordAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, Records records, Conv conv) {
  ListAnswer<Rsp, S>(api, htpp, cb, records, conv);
}

// Options of one paged handler.
struct PagedRules {
  FailPos fail_pos = FailPos::kAnswer;
  bool head_on_failure = true;     // false: a failed answer gets a struct of zeros only
  bool record_pos = false;         // true: each record carries its own pos_str
};

template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void PagedAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, PagedRules rules, Records records,
                 Conv conv) {
  ListRule rule;
  rule.ending = Ending::kPaged;
  rule.failure_pos = rules.fail_pos == FailPos::kAnswer;
  rule.head_on_failure = rules.head_on_failure;
  DeliverList<Rsp, S>(&api->session(), api->spi(), htpp, cb, rule, records, conv,
                      [&](const Rsp& rsp, int i, const S&) -> const char* {
                        if constexpr (HasPosStr<std::decay_t<decltype(records(rsp).Get(i))>>::value) {
                          if (rules.record_pos) return records(rsp).Get(i).pos_str().c_str();
                        }
                        return PosOf(rsp);
                      });
}

}  // namespace ZOR
