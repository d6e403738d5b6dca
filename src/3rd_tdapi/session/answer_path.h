// How an answer reaches the application, for all three trading interfaces
// (internal): the callback adapter, the account head, the no-data record,
// the rule for an answer that does not parse, and the list endings.
//
// Every handler runs on the network thread inside one received message. It
// gets the callback object that its interface read once for that message and
// makes every call of the message through that one pointer, so a callback
// that registers another object (or none) halfway through a list changes the
// next message, never the rest of this one.
//
// An answer starts from a zeroed struct with the session's account head and
// a zeroed ErrorInfo. Then:
//   - an answer that does not parse (14006) hands out nothing of itself: the
//     struct holds the account head only and pos_str is "";
//   - a back end's refusal did parse, whatever its code; a row says whether
//     its failure call carries the answer's pos_str;
//   - a list without records is one 14020 call with is_last;
//   - in each list exactly one call carries is_last, the last one; a closing
//     14020 call gets a freshly zeroed struct with the account head.
//
// The list endings, for a list answer with records:
//
//   | ending        | records        | is_last of the last record | closing 14020 call       |
//   |---------------|----------------|----------------------------|--------------------------|
//   | kFirstRecord  | the first only | true                       | no                       |
//   | kList         | every one      | true                       | no                       |
//   | kPaged        | every one      | not finished               | when finished            |
//   | kPagedByCount | every one      | not (finished and qry_num) | when finished and qry_num|
//   | kStreamed     | every one      | finished                   | no                       |
//   | kClosing      | every one      | false                      | always                   |
//
// A callback without is_last (one call per record) takes kList: its calls
// simply do not carry the flag. A streamed answer that is not finished ends
// with no call marked: more messages of the same request follow.
//
// The micro-service page schemes walk their records with DeliverPage: each
// record may stop the walk before itself or finish the list after itself; a
// finished walk ends with the closing call.
#pragma once

#include <google/protobuf/repeated_field.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "htpp.pb.h"

namespace ZOR {

// ---- the callback adapter: CallSpi(spi, callback, struct, error, id, is_last, pos) ----
// Spi is the object's class (TraderSpi, OptionTraderSpi, ExtTraderSpi); Base the
// class that declares the callback.
template <typename Spi, typename Base, typename S>
void CallSpi(Spi* spi, void (Base::*cb)(S*, ErrorInfo*, int), S* s, ErrorInfo* e, int id, bool,
             const char*) {
    (spi->*cb)(s, e, id);
}
template <typename Spi, typename Base, typename S>
void CallSpi(Spi* spi, void (Base::*cb)(S*, ErrorInfo*, int, bool), S* s, ErrorInfo* e, int id,
             bool is_last, const char*) {
    (spi->*cb)(s, e, id, is_last);
}
template <typename Spi, typename Base, typename S>
void CallSpi(Spi* spi, void (Base::*cb)(S*, ErrorInfo*, int, bool, const char*), S* s, ErrorInfo* e,
             int id, bool is_last, const char* pos) {
    (spi->*cb)(s, e, id, is_last, pos);
}
template <typename Spi, typename Base>
void CallSpi(Spi* spi, void (Base::*cb)(int64_t, ErrorInfo*, int), int64_t* v, ErrorInfo* e, int id,
             bool, const char*) {
    (spi->*cb)(*v, e, id);
}

// The calls of one answer: call(S*, ErrorInfo*, bool is_last, const char* pos).
template <typename Spi, typename Cb>
auto AnswerCalls(Spi* spi, Cb cb, int request_id) {
    return [spi, cb, request_id](auto* s, ErrorInfo* e, bool is_last, const char* pos) {
        CallSpi(spi, cb, s, e, request_id, is_last, pos);
    };
}

// ---- the account head ----
template <typename S, typename = void>
struct HasAccountHead : std::false_type {};
template <typename S>
struct HasAccountHead<S, std::void_t<decltype(&S::account_id), decltype(&S::cust_branchid)>>
    : std::true_type {};

// Zeroes `out` and, with `head` and where the struct has one, copies the
// session's account head into it.
template <typename S>
void ResetAnswer(TraderCommonImpl* session, S* out, bool head = true) {
    *out = S{};
    if constexpr (HasAccountHead<S>::value) {
        if (head) FillAccount(session, out);
    } else {
        (void)session, (void)head;
    }
}

// Where an answer's structs come from: the session's head, or none.
struct AnswerHead {
    TraderCommonImpl* session;
    bool head = true;
    template <typename S>
    void Reset(S* out) const {
        ResetAnswer(session, out, head);
    }
};

// ---- the no-data record ----
inline void SetNoData(ErrorInfo* err) { SetErrorInfo(err, kErrNoData, ErrorText(kErrNoData)); }
// The back end's codes for "nothing found".
inline bool IsNoDataCode(int code) { return code == 4011 || code == 12032; }

// ---- an answer as received ----
struct Parsed {
    int rc = 0;          // 0, 14006, 14003, or the back end's code
    bool whole = false;  // the data parsed and is the back end's
};

// ParseRsp that also tells whether the data parsed: a back end may refuse
// with any code, 14006 included, and its answer is still whole.
template <typename Response>
Parsed ParseAnswer(const zor::Htpp& htpp, Response* rsp, ErrorInfo* err) {
    Parsed p;
    const bool parsed = rsp->ParseFromString(htpp.data());
    p.rc = parsed ? CheckRetCode(htpp, rsp->fix_param(), err) : ReportParseFailure(htpp, err);
    // The local answer of a request that could not be written holds nothing
    // of a back end either.
    p.whole = parsed && p.rc != kErrSendFailed;
    return p;
}

template <typename R, typename = void>
struct HasPosStr : std::false_type {};
template <typename R>
struct HasPosStr<R, std::void_t<decltype(std::declval<const R&>().pos_str())>> : std::true_type {};
template <typename R, typename = void>
struct HasFinished : std::false_type {};
template <typename R>
struct HasFinished<R, std::void_t<decltype(std::declval<const R&>().finished())>> : std::true_type {};
template <typename R, typename = void>
struct HasQryNum : std::false_type {};
template <typename R>
struct HasQryNum<R, std::void_t<decltype(std::declval<const R&>().qry_num())>> : std::true_type {};

// The message's pos_str ("" when it has none).
template <typename R>
const char* PosOf(const R& msg) {
    if constexpr (HasPosStr<R>::value) {
        return msg.pos_str().c_str();
    } else {
        (void)msg;
        return "";
    }
}
// The answer's finished flag (`otherwise` when it has none).
template <typename R>
bool FinishedOf(const R& rsp, bool otherwise) {
    if constexpr (HasFinished<R>::value) {
        (void)otherwise;
        return rsp.finished();
    } else {
        (void)rsp;
        return otherwise;
    }
}
// The answer's page size (0 when it has none).
template <typename R>
int32_t QryNumOf(const R& rsp) {
    if constexpr (HasQryNum<R>::value) {
        return rsp.qry_num();
    } else {
        (void)rsp;
        return 0;
    }
}

// The pos_str of a failure call: the answer's own only where the row keeps
// it and the answer parsed.
template <typename R>
const char* FailurePos(const Parsed& p, const R& rsp, bool keep) {
    return keep && p.whole ? PosOf(rsp) : "";
}

// ---- list endings ----
enum class Ending { kFirstRecord, kList, kPaged, kPagedByCount, kStreamed, kClosing };

// How a list with records ends (the table above).
struct ListEnd {
    bool last_record_is_last;
    bool closing_call;
};
constexpr ListEnd EndOfList(Ending ending, bool finished, int32_t qry_num) {
    switch (ending) {
        case Ending::kPaged:
            return {!finished, finished};
        case Ending::kPagedByCount:
            return {!(finished && qry_num != 0), finished && qry_num != 0};
        case Ending::kStreamed:
            return {finished, false};
        case Ending::kClosing:
            return {false, true};
        case Ending::kFirstRecord:
        case Ending::kList:
            break;
    }
    return {true, false};
}

// What a list answer carries besides its records.
struct ListState {
    Ending ending = Ending::kList;
    bool finished = true;
    int32_t qry_num = 0;
    const char* empty_pos = "";    // pos_str of the call of a list without records
    const char* closing_pos = "";  // pos_str of the closing call
};

inline const char* CStr(const char* s) { return s; }
inline const char* CStr(const std::string& s) { return s.c_str(); }

// The calls of a list answer that parsed. fill(const Record&, S*) converts
// one record into a struct that holds the head already; pos(int i, const S&)
// gives the record call's pos_str (a const char* or a std::string).
template <typename S, typename Records, typename Fill, typename Pos, typename Call>
void DeliverRecords(const AnswerHead& head, const ListState& state, const Records& records,
                    Fill&& fill, Pos&& pos, Call&& call) {
    S out;
    ErrorInfo err{};
    const int n = state.ending == Ending::kFirstRecord && !records.empty() ? 1 : records.size();
    if (n == 0) {
        head.Reset(&out);
        SetNoData(&err);
        call(&out, &err, true, state.empty_pos);
        return;
    }
    const ListEnd end = EndOfList(state.ending, state.finished, state.qry_num);
    for (int i = 0; i < n; ++i) {
        head.Reset(&out);
        fill(records.Get(i), &out);
        const auto p = pos(i, static_cast<const S&>(out));
        call(&out, &err, i + 1 == n && end.last_record_is_last, CStr(p));
    }
    if (end.closing_call) {
        head.Reset(&out);
        SetNoData(&err);
        call(&out, &err, true, state.closing_pos);
    }
}

// One call with the failure in `err` (or whatever the caller set there),
// the struct holding the head only.
template <typename S, typename Call>
void DeliverFailure(const AnswerHead& head, ErrorInfo* err, const char* pos, Call&& call) {
    S out;
    head.Reset(&out);
    call(&out, err, true, pos);
}

// What decides a list answer's calls besides its ending.
struct ListRule {
    Ending ending = Ending::kList;
    bool failure_pos = false;     // a refusal's call carries the answer's pos_str
    bool pos_on_empty = false;    // so does the call of a list without records
    bool pos_on_every = false;    // so do that and the closing call
    bool no_data_codes = false;   // the back end's 4011 and 12032 read as 14020
    bool head_on_failure = true;  // false: a failure's struct is all zeros
    bool head = true;             // false: no call's struct gets the account head
    bool finished_by_default = true;  // an answer without a finished flag is the last page
};

// A list answer from parse to the last call: records(rsp) is the repeated
// field, fill(rsp, record, S*), pos(rsp, i, const S&) the record calls' pos_str.
template <typename Rsp, typename S, typename Records, typename Fill, typename Pos, typename Call>
void DeliverListAnswer(TraderCommonImpl* session, const zor::Htpp& htpp, const ListRule& rule,
                       Records&& records, Fill&& fill, Pos&& pos, Call&& call) {
    ErrorInfo err{};
    Rsp rsp;
    const Parsed p = ParseAnswer(htpp, &rsp, &err);
    if (p.rc != 0) {
        if (rule.no_data_codes && IsNoDataCode(p.rc)) SetNoData(&err);
        DeliverFailure<S>(AnswerHead{session, rule.head && rule.head_on_failure}, &err,
                          FailurePos(p, rsp, rule.failure_pos || rule.pos_on_every), call);
        return;
    }
    ListState state;
    state.ending = rule.ending;
    state.finished = FinishedOf(rsp, rule.finished_by_default);
    state.qry_num = QryNumOf(rsp);
    state.empty_pos = rule.pos_on_every || rule.pos_on_empty ? PosOf(rsp) : "";
    state.closing_pos = rule.pos_on_every ? PosOf(rsp) : "";
    DeliverRecords<S>(
        AnswerHead{session, rule.head}, state, records(rsp),
        [&](const auto& record, S* out) { fill(rsp, record, out); },
        [&](int i, const S& out) { return pos(rsp, i, out); }, call);
}

// Record pos_str: the answer's own, or none.
struct AnswerPos {
    template <typename Rsp, typename S>
    const char* operator()(const Rsp& rsp, int, const S&) const {
        return PosOf(rsp);
    }
};
struct NoPos {
    template <typename Rsp, typename S>
    const char* operator()(const Rsp&, int, const S&) const {
        return "";
    }
};

// fill(rsp, record, S*), or fill(record, S*) for a converter that needs only the record.
template <typename Fill, typename Rsp, typename Record, typename S>
void FillRecord(Fill& fill, const Rsp& rsp, const Record& record, S* out) {
    if constexpr (std::is_invocable_v<Fill&, const Rsp&, const Record&, S*>) {
        fill(rsp, record, out);
    } else {
        (void)rsp;
        fill(record, out);
    }
}

// A list answer of the callback `cb` of `spi` (the message's object):
// records(rsp) is the repeated field.
template <typename Rsp, typename S, typename Spi, typename Cb, typename Records, typename Fill,
          typename Pos>
void DeliverList(TraderCommonImpl* session, Spi* spi, const zor::Htpp& htpp, Cb cb,
                 const ListRule& rule, Records&& records, Fill&& fill, Pos&& pos) {
    DeliverListAnswer<Rsp, S>(
        session, htpp, rule, records,
        [&](const Rsp& rsp, const auto& record, S* out) { FillRecord(fill, rsp, record, out); }, pos,
        AnswerCalls(spi, cb, htpp.seqno()));
}

// ---- single answers ----
// The answer's one `detail`: 14020 when it has none, and for the back end's
// no-data codes. call(S*, ErrorInfo*, bool is_last, const char* pos).
template <typename Rsp, typename S, typename Fill, typename Call>
void DeliverDetailAnswer(TraderCommonImpl* session, const zor::Htpp& htpp, Fill&& fill, Call&& call) {
    S out;
    ResetAnswer(session, &out);
    ErrorInfo err{};
    Rsp rsp;
    const Parsed p = ParseAnswer(htpp, &rsp, &err);
    if (IsNoDataCode(p.rc) || (p.rc == 0 && !rsp.has_detail())) {
        SetNoData(&err);
    } else if (p.rc == 0) {
        fill(rsp.detail(), &out);
    }
    call(&out, &err, true, "");
}

// What the struct of a single answer holds after the back end refused (an
// answer that does not parse always leaves it as prepared).
enum class OnRefusal {
    kHeadOnly,           // the account head, no field of the answer
    kHeadAndFields,      // the account head and the answer's fields
    kFieldsWithoutHead,  // a zero account head and the answer's fields
};

// One call: conv(rsp, S*) fills the struct on success (and after a refusal
// where `refusal` says so); a conv(rsp, S*, bool ok) is told which it is.
template <typename Rsp, typename S, typename Spi, typename Cb, typename Conv>
void DeliverSingleAnswer(TraderCommonImpl* session, Spi* spi, const zor::Htpp& htpp, Cb cb,
                         OnRefusal refusal, Conv&& conv) {
    S out;
    ErrorInfo err{};
    Rsp rsp;
    const Parsed p = ParseAnswer(htpp, &rsp, &err);
    const bool ok = p.rc == 0;
    ResetAnswer(session, &out, ok || refusal != OnRefusal::kFieldsWithoutHead);
    if (ok || (refusal != OnRefusal::kHeadOnly && p.whole)) {
        if constexpr (std::is_invocable_v<Conv&, const Rsp&, S*, bool>) {
            conv(static_cast<const Rsp&>(rsp), &out, ok);
        } else {
            conv(static_cast<const Rsp&>(rsp), &out);
        }
    }
    CallSpi(spi, cb, &out, &err, htpp.seqno(), true, "");
}

// ---- micro-service pages ----
// What one record of a page says about the walk.
struct PageStep {
    bool stop_before = false;  // the walk ends before this record
    bool finishes = false;     // the list is finished after this record
};

// Walks a page's records: step(record, i) -> PageStep, fill(record, i, S*),
// pos(record, i, const S&) -> the record call's pos_str. `finished` says the
// page is the last one whatever its records say. A finished walk ends with a
// closing 14020 call ("" as pos_str).
template <typename S, typename Records, typename Step, typename Fill, typename Pos, typename Call>
void DeliverPage(const AnswerHead& head, const Records& records, bool finished, Step&& step,
                 Fill&& fill, Pos&& pos, Call&& call) {
    S out;
    ErrorInfo err{};
    const int n = records.size();
    for (int i = 0; i < n; ++i) {
        const auto& record = records.Get(i);
        const PageStep s = step(record, i);
        if (s.stop_before) {
            finished = true;
            break;
        }
        if (s.finishes) finished = true;
        head.Reset(&out);
        fill(record, i, &out);
        const auto p = pos(record, i, static_cast<const S&>(out));
        call(&out, &err, i + 1 == n && !finished, CStr(p));
    }
    if (finished) {
        head.Reset(&out);
        SetNoData(&err);
        call(&out, &err, true, "");
    }
}

}  // namespace ZOR
