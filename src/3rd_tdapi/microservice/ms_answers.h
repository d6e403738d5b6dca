// Shared pieces of the micro-service answer handlers (internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "3rd_tdapi/microservice/ms_frame.h"
#include "3rd_tdapi/session/record_converters.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/answer_path.h"

namespace ZOR {

// Day's-transfer follow-up queries whose origin is remembered at most; the
// oldest is forgotten first (its answer then reaches no callback unless it
// echoes its tag).
constexpr size_t kMaxFollowUpTags = 4096;

// Forgets every remembered origin at once: for a process that puts one
// interface object back to its first state between runs (the answer fuzz
// targets), so that no run leaves anything behind for the next.
void ForgetFollowUpTags();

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

// The index walk of the paged micro-service lists: a negative next index
// (where there is one) stops the walk before its record; one reaching a
// positive total finishes the list after it.
inline PageStep IndexStep(bool has_next, int64_t next, int64_t total) {
  PageStep step;
  step.stop_before = has_next && next < 0;
  step.finishes = total > 0 && next >= total;
  return step;
}

// Parses a list answer's first list into *list. When that fails, makes the
// one failure call (the account head alone, last, no position) through
// call(S*, ErrorInfo*, bool is_last, const char* pos) and returns false.
template <typename Struct, typename ListMsg, typename Call>
bool ParseMsList(TraderCommonImpl* session, const zor::Htpp& htpp, ListMsg* list, Call&& call) {
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  if (ParseMsRsp(htpp, &rsp, &err) == 0 && ParseListFirst(rsp, list, &err) == 0) return true;
  DeliverFailure<Struct>(AnswerHead{session}, &err, "", call);
  return false;
}

}  // namespace ZOR

