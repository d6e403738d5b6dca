// Answer handlers of the ETF, fund and position, Hong Kong and IPO, and
// margin-credit operations (internal).
//
// DispatchStockCreditAnswer is called by TraderApiImpl::OnMsg before its own
// table: it hands every answer type of these operations to its handler and
// returns false for any other type.
//
// The handlers differ on purpose in what they deliver on a failed answer
// (the account head or nothing, the answer's pos_str or an empty one) and
// in how a page ends; the generic shapes below take those as parameters:
//
//   SingleAnswer   one call; `copy_on_failure` copies what the parse left
//   ListAnswer     one call per record, is_last on the last; none: 14020
//   FirstRecord    the first record only; none: 14020
//   PerRecord      one call per record without is_last; none: 14020
//   PagedAnswer    one call per record with a position text; an unfinished
//                  page ends with is_last on its last record, a finished one
//                  with a zeroed struct, 14020, is_last and ""; none: 14020
//
// All of it runs on the network thread; struct, ErrorInfo and pos_str live
// only during the call.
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
#include "3rd_tdapi/trader/answer_delivery.h"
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

// ---- generic handlers ----

template <typename Rsp, typename S, typename Cb, typename Conv>
void SingleAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, bool copy_on_failure, Conv conv) {
  S out;
  ResetAnswer(&api->session(), &out);
  ErrorInfo err{};
  Rsp rsp;
  if (ParseRsp(htpp, &rsp, &err) == 0 || copy_on_failure) conv(rsp, &out);
  CallSpi(api->spi(), cb, &out, &err, htpp.seqno(), true, "");
}

// Parses the answer and hands its records and the callback to `deliver`, or
// calls back once with the failure.
template <typename Rsp, typename S, typename Cb, typename Records, typename Deliver>
void RecordsAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, Records records, Deliver deliver) {
  ErrorInfo err{};
  Rsp rsp;
  TraderSpi* spi = api->spi();
  int id = htpp.seqno();
  auto call = [&](S* s, ErrorInfo* e, bool last, const char* pos) { CallSpi(spi, cb, s, e, id, last, pos); };
  if (ParseRsp(htpp, &rsp, &err) != 0) {
    S out;
    ResetAnswer(&api->session(), &out);
    call(&out, &err, true, "");
    return;
  }
  deliver(records(rsp), call);
}

template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void ListAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, Records records, Conv conv) {
  RecordsAnswer<Rsp, S>(api, htpp, cb, records, [&](const auto& recs, const auto& call) {
    DeliverList<S>(&api->session(), recs, conv, call);
  });
}

template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void FirstRecordAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, Records records, Conv conv) {
  RecordsAnswer<Rsp, S>(api, htpp, cb, records, [&](const auto& recs, const auto& call) {
    DeliverFirstRecord<S>(&api->session(), recs, conv, call);
  });
}

template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void PerRecordAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, Records records, Conv conv) {
  RecordsAnswer<Rsp, S>(api, htpp, cb, records, [&](const auto& recs, const auto& call) {
    DeliverPerRecord<S>(&api->session(), recs, conv, call);
  });
}

template <typename R, typename = void>
struct HasPosStr : std::false_type {};
template <typename R>
struct HasPosStr<R, std::void_t<decltype(std::declval<const R&>().pos_str())>> : std::true_type {};

// Options of one paged handler.
struct PagedRules {
  FailPos fail_pos = FailPos::kAnswer;
  bool head_on_failure = true;     // false: a failed answer gets a struct of zeros only
  bool record_pos = false;         // true: each record carries its own pos_str
};

template <typename Rsp, typename S, typename Cb, typename Records, typename Conv>
void PagedAnswer(TraderApiImpl* api, const zor::Htpp& htpp, Cb cb, PagedRules rules, Records records,
                 Conv conv) {
  TraderCommonImpl* session = &api->session();
  TraderSpi* spi = api->spi();
  int id = htpp.seqno();
  ErrorInfo err{};
  Rsp rsp;
  S out;
  if (int rc = ParseRsp(htpp, &rsp, &err); rc != 0) {
    if (rules.head_on_failure) {
      ResetAnswer(session, &out);
    } else {
      out = S{};
    }
    // A refusal keeps the answer's position; an answer that did not parse
    // has none (what a partial parse left is not the back end's).
    const bool keep_pos = rules.fail_pos == FailPos::kAnswer && rc != kErrUnpackFailed;
    CallSpi(spi, cb, &out, &err, id, true, keep_pos ? rsp.pos_str().c_str() : "");
    return;
  }
  const auto& list = records(rsp);
  const int n = list.size();
  for (int i = 0; i < n; ++i) {
    ResetAnswer(session, &out);
    conv(rsp, list.Get(i), &out);
    const char* pos = rsp.pos_str().c_str();
    if constexpr (HasPosStr<std::decay_t<decltype(list.Get(i))>>::value) {
      if (rules.record_pos) pos = list.Get(i).pos_str().c_str();
    }
    CallSpi(spi, cb, &out, &err, id, !rsp.finished() && i + 1 == n, pos);
  }
  if (n == 0 || rsp.finished()) {
    ResetAnswer(session, &out);
    SetErrorInfo(&err, kErrNoData, ErrorText(kErrNoData));
    CallSpi(spi, cb, &out, &err, id, true, "");
  }
}

}  // namespace ZOR
