// Shared pieces of the micro-service answer handlers (internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "3rd_tdapi/microservice/ms_frame.h"
#include "3rd_tdapi/session/record_converters.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/trader/answer_delivery.h"

namespace ZOR {

// Day's-transfer follow-up queries whose origin is remembered at most; the
// oldest is forgotten first (its answer then reaches no callback unless it
// echoes its tag).
constexpr size_t kMaxFollowUpTags = 4096;

// A one-char field: the text's first byte, or `empty` when there is none.
inline char FirstByte(const std::string& text, char empty = '\0') { return text.empty() ? empty : text[0]; }

// A back-end time in tenths: the value times 10 taken as a signed 32-bit
// number (wrapping, never undefined), widened.
inline int64_t Times10(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) * 10u));
}

// The low 32 bits of a 64-bit count.
inline int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// "<market name>.<code>"; with `dot_rule` a lone "." becomes empty.
template <size_t N>
void MsSymbol(char (&dst)[N], const std::string& market_code, const std::string& code, bool dot_rule) {
  std::string s = std::string(MsMarketCodeToName(market_code)) + "." + code;
  if (dot_rule && s == ".") s.clear();
  CopyText(dst, s.c_str());
}

// Decimal text of a 64-bit value.
inline std::string DecimalText(int64_t value) { return std::to_string(value); }

// Parses a paged answer's first list into *list. When that fails, calls back
// once with the error (the account head alone, last, no position) and
// returns false.
template <typename Struct, typename Api, typename ListMsg, typename Callback>
bool ParsePagedMsAnswer(Api* api, const zor::Htpp& htpp, ListMsg* list, ErrorInfo* err, Callback callback) {
  microservice::MicroServiceCommRsp rsp;
  if (ParseMsRsp(htpp, &rsp, err) == 0 && ParseListFirst(rsp, list, err) == 0) return true;
  Struct out;
  ResetAnswer(&api->session(), &out);
  (api->spi()->*callback)(&out, err, htpp.seqno(), true, "");
  return false;
}

}  // namespace ZOR

namespace ZOR {

// The paging rule of the statement and history answers. For each record in
// order: a negative `next` stops the list before the record; `next` reaching
// a positive `total` finishes it after the record; is_last marks the last
// record only while the list is not finished. A finished list ends with a
// closing 14020 call carrying the head alone.
//   next(rec) -> int64_t, has_next(rec) -> bool (an empty text is no position),
//   total(rec) -> int64_t, fill(rec, Struct*), deliver(Struct*, ErrorInfo*, bool is_last, const char* pos)
template <typename Struct, typename List, typename Next, typename HasNext, typename Total, typename Fill,
          typename Deliver>
void DeliverPages(TraderCommonImpl* session, const List& records, const std::string& pos, Next next,
                  HasNext has_next, Total total, Fill fill, Deliver deliver) {
  Struct out;
  ErrorInfo err{};
  bool finished = false;
  const int n = records.size();
  for (int i = 0; i < n; ++i) {
    const auto& rec = records.Get(i);
    const int64_t at = next(rec);
    if (has_next(rec) && at < 0) {
      finished = true;
      break;
    }
    if (total(rec) > 0 && at >= total(rec)) finished = true;
    ResetAnswer(session, &out);
    fill(rec, &out);
    deliver(&out, &err, i == n - 1 && !finished, pos.c_str());
  }
  if (finished) {
    ResetAnswer(session, &out);
    ReportNoData(&err);
    deliver(&out, &err, true, "");
  }
}

}  // namespace ZOR
