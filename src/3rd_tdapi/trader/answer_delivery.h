// How an answer handler of the stock and credit interface delivers its
// answer to the application (internal): the callback shapes, the account
// head, and the five answer variants.
//
// Every handler starts from a zeroed answer struct with the account head
// (where the struct has one) and a zeroed ErrorInfo, parses the envelope with
// ParseRsp, and on a failure calls its callback once with that struct, the
// filled ErrorInfo and is_last true. On success it delivers by its variant:
//
//   | variant            | calls                                                      |
//   |--------------------|------------------------------------------------------------|
//   | single answer      | one call with the converted answer                         |
//   | first record       | one call with the first record; none: one call with 14020  |
//   | list               | one call per record, is_last on the last; none: 14020 call |
//   | paged list         | one call per record with the answer's pos_str; finished:   |
//   |                    | every record is_last false, then a reset struct with 14020, |
//   |                    | is_last true and ""; not finished: last record is_last     |
//   | per record         | one call per record (no is_last); none: one 14020 call     |
//
// All of it runs on the network thread; the struct, the ErrorInfo and the
// pos_str live only during the call.
#pragma once

#include <google/protobuf/repeated_field.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "TraderApi.h"

namespace ZOR {

// ---- callback shapes: Call(spi, callback, struct, error, id, is_last, pos) ----
template <typename S>
void CallSpi(TraderSpi* spi, void (TraderSpi::*cb)(S*, ErrorInfo*, int), S* s, ErrorInfo* e, int id,
             bool, const char*) {
    (spi->*cb)(s, e, id);
}
template <typename S>
void CallSpi(TraderSpi* spi, void (TraderSpi::*cb)(S*, ErrorInfo*, int, bool), S* s, ErrorInfo* e,
             int id, bool is_last, const char*) {
    (spi->*cb)(s, e, id, is_last);
}
template <typename S>
void CallSpi(TraderSpi* spi, void (TraderSpi::*cb)(S*, ErrorInfo*, int, bool, const char*), S* s,
             ErrorInfo* e, int id, bool is_last, const char* pos) {
    (spi->*cb)(s, e, id, is_last, pos);
}
inline void CallSpi(TraderSpi* spi, void (TraderSpi::*cb)(int64_t, ErrorInfo*, int), int64_t* v,
                    ErrorInfo* e, int id, bool, const char*) {
    (spi->*cb)(*v, e, id);
}

// ---- account head ----
template <typename S, typename = void>
struct HasAccountHead : std::false_type {};
template <typename S>
struct HasAccountHead<S, std::void_t<decltype(&S::account_id), decltype(&S::cust_branchid)>>
    : std::true_type {};

// Zeroes `out` and copies the session's account head into it (when it has one).
template <typename S>
void ResetAnswer(TraderCommonImpl* session, S* out) {
    *out = S{};
    if constexpr (HasAccountHead<S>::value) FillAccount(session, out);
}

// ---- variants ----
// `convert(const Record&, S*)` writes the fields after the account head;
// `call(S*, ErrorInfo*, bool is_last, const char* pos_str)` invokes the callback.

template <typename S, typename Record, typename Convert, typename Call>
void DeliverFirstRecord(TraderCommonImpl* session,
                        const google::protobuf::RepeatedPtrField<Record>& records, Convert convert,
                        Call call) {
    S out;
    ResetAnswer(session, &out);
    ErrorInfo err{};
    if (records.empty()) {
        SetErrorInfo(&err, kErrNoData, ErrorText(kErrNoData));
    } else {
        convert(records.Get(0), &out);
    }
    call(&out, &err, true, "");
}

// Each record in a callback of its own, or one "no data" callback for none;
// `each_last`: every callback says it is the last (else only the final one).
template <typename S, typename Record, typename Convert, typename Call>
void DeliverEach(TraderCommonImpl* session, const google::protobuf::RepeatedPtrField<Record>& records,
                 Convert convert, Call call, bool each_last) {
    S out;
    ErrorInfo err{};
    if (records.empty()) {
        ResetAnswer(session, &out);
        SetErrorInfo(&err, kErrNoData, ErrorText(kErrNoData));
        call(&out, &err, true, "");
        return;
    }
    for (int i = 0; i < records.size(); ++i) {
        ResetAnswer(session, &out);
        convert(records.Get(i), &out);
        call(&out, &err, each_last || i + 1 == records.size(), "");
    }
}

template <typename S, typename Record, typename Convert, typename Call>
void DeliverList(TraderCommonImpl* session,
                 const google::protobuf::RepeatedPtrField<Record>& records, Convert convert,
                 Call call) {
    DeliverEach<S>(session, records, convert, call, false);
}

template <typename S, typename Record, typename Convert, typename Call>
void DeliverPaged(TraderCommonImpl* session,
                  const google::protobuf::RepeatedPtrField<Record>& records,
                  const std::string& pos_str, bool finished, Convert convert, Call call) {
    S out;
    ErrorInfo err{};
    for (int i = 0; i < records.size(); ++i) {
        ResetAnswer(session, &out);
        convert(records.Get(i), &out);
        call(&out, &err, !finished && i + 1 == records.size(), pos_str.c_str());
    }
    if (finished || records.empty()) {
        ResetAnswer(session, &out);
        SetErrorInfo(&err, kErrNoData, ErrorText(kErrNoData));
        call(&out, &err, true, "");
    }
}

template <typename S, typename Record, typename Convert, typename Call>
void DeliverPerRecord(TraderCommonImpl* session,
                      const google::protobuf::RepeatedPtrField<Record>& records, Convert convert,
                      Call call) {
    DeliverEach<S>(session, records, convert, call, true);
}

}  // namespace ZOR
