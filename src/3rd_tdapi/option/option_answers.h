// How the option dispatcher delivers an answer or a push to the application
// (internal): the callback shapes, the list endings and the one generic
// handler every answer row of option_messages.h instantiates.
//
// Every answer starts from a zeroed struct with the session's account head
// (ResetAnswer) and a zeroed ErrorInfo, and is parsed with ParseRsp. An
// answer that does not parse (14006), and the local answer of a request that
// could not be sent (14003), copy nothing of the message. Then,
// by the row's ending:
//
//   | ending          | calls                                                       |
//   |-----------------|-------------------------------------------------------------|
//   | kSingle         | one call; after a refusal the struct holds what the row's   |
//   |                 | Failure says (kHeadOnly, kHeadAndFields, kFieldsWithoutHead)|
//   | kFirstRecord    | one call, is_last, with the first of `details`; none: 14020 |
//   | kSingleRecord   | one call, is_last, pos ""; `detail`, else 14020; back-end   |
//   |                 | codes 4011 and 12032 become 14020                           |
//   | kPlainList      | a call per record, is_last on the last                      |
//   | kStreamed       | as kPlainList, but the last record's is_last = `finished`   |
//   | kPagedClosing   | finished: every record is_last false, then a closing 14020  |
//   |                 | call with is_last; not finished: is_last on the last record |
//   | kCombOrderList  | as kPagedClosing, closing only when finished and qry_num>0  |
//   | kAlwaysFalse    | every call, empty and failure ones too, is_last false       |
//   | kListClosing    | every record is_last false, then a closing 14020 call       |
//
// For every list: an empty answer is one 14020 call, a failed one one call
// with the failure, both with the struct as prepared and is_last true
// (false for kAlwaysFalse). pos_str: kPagedClosing and kCombOrderList pass
// the answer's pos_str on every call ("" when it did not parse); the other
// kinds pass it on record calls only (where the answer has one) and "" on
// the empty, failure and closing calls. A closing call gets a freshly reset
// struct.
//
// Pushes are parsed directly (no return code is read): a push that parses
// reaches its callback with the converted `detail` (its default instance
// when absent); one that does not gives OnError(14006, request id 0).
//
// All of it runs on the network thread; the struct, the ErrorInfo and the
// pos_str live only during the call. The spi pointer is the one the
// dispatcher loaded once for the message.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/trader/answer_delivery.h"
#include "OptionTraderApi.h"
#include "htpp.pb.h"

namespace ZOR {

enum class Ending {
    kSingle,
    kFirstRecord,
    kSingleRecord,
    kPlainList,
    kStreamed,
    kPagedClosing,
    kCombOrderList,
    kAlwaysFalse,
    kListClosing,
};

// What a single answer's struct holds after the back end refused (a parse
// failure or an unsent request always leaves it as prepared).
enum class Failure {
    kHeadOnly,           // the account head, no field of the answer
    kHeadAndFields,      // the account head and the answer's fields
    kFieldsWithoutHead,  // a zero account head and the answer's fields
};

// ---- callback shapes: CallOptionSpi(spi, callback, struct, error, id, is_last, pos) ----
template <typename S>
void CallOptionSpi(OptionTraderSpi* spi, void (OptionTraderSpi::*cb)(S*, ErrorInfo*, int), S* s,
                   ErrorInfo* e, int id, bool, const char*) {
    (spi->*cb)(s, e, id);
}
template <typename S>
void CallOptionSpi(OptionTraderSpi* spi, void (OptionTraderSpi::*cb)(S*, ErrorInfo*, int, bool),
                   S* s, ErrorInfo* e, int id, bool is_last, const char*) {
    (spi->*cb)(s, e, id, is_last);
}
template <typename S>
void CallOptionSpi(OptionTraderSpi* spi,
                   void (OptionTraderSpi::*cb)(S*, ErrorInfo*, int, bool, const char*), S* s,
                   ErrorInfo* e, int id, bool is_last, const char* pos) {
    (spi->*cb)(s, e, id, is_last, pos);
}

// ---- list endings ----

// How a successful, non-empty list answer ends.
struct ListEnd {
    bool last_record_is_last;  // the last record's is_last
    bool closing_call;         // a closing 14020 call follows the records
};

constexpr ListEnd EndOfList(Ending ending, bool finished, int32_t qry_num) {
    switch (ending) {
        case Ending::kStreamed:
            return {finished, false};
        case Ending::kPagedClosing:
            return {!finished, finished};
        case Ending::kCombOrderList:
            return {!(finished && qry_num != 0), finished && qry_num != 0};
        case Ending::kAlwaysFalse:
            return {false, false};
        case Ending::kListClosing:
            return {false, true};
        default:
            return {true, false};
    }
}

// Whether the empty, failure and closing calls carry the answer's pos_str.
constexpr bool PosOnEveryCall(Ending ending) {
    return ending == Ending::kPagedClosing || ending == Ending::kCombOrderList;
}

namespace option_detail {

template <typename R, typename = void>
struct HasPosStr : std::false_type {};
template <typename R>
struct HasPosStr<R, std::void_t<decltype(std::declval<const R&>().pos_str())>> : std::true_type {};
template <typename R, typename = void>
struct HasFinished : std::false_type {};
template <typename R>
struct HasFinished<R, std::void_t<decltype(std::declval<const R&>().finished())>> : std::true_type {
};
template <typename R, typename = void>
struct HasQryNum : std::false_type {};
template <typename R>
struct HasQryNum<R, std::void_t<decltype(std::declval<const R&>().qry_num())>> : std::true_type {};

template <typename R>
const char* PosOf(const R& rsp) {
    if constexpr (HasPosStr<R>::value) {
        return rsp.pos_str().c_str();
    } else {
        (void)rsp;
        return "";
    }
}

inline void SetNoData(ErrorInfo* err) { SetErrorInfo(err, kErrNoData, ErrorText(kErrNoData)); }

}  // namespace option_detail

// Delivers the records of a successfully parsed list answer by its ending.
// `call(S*, ErrorInfo*, bool is_last, const char* pos)`.
template <typename S, typename Records, typename Fill, typename Call>
void DeliverOptionList(TraderCommonImpl* session, Ending ending, const Records& records,
                       bool finished, int32_t qry_num, const char* pos, Fill fill, Call call) {
    const bool every = PosOnEveryCall(ending);
    const bool terminal_last = ending != Ending::kAlwaysFalse;
    S out;
    ErrorInfo err{};
    if (records.empty()) {
        ResetAnswer(session, &out);
        option_detail::SetNoData(&err);
        call(&out, &err, terminal_last, every ? pos : "");
        return;
    }
    const ListEnd end = EndOfList(ending, finished, qry_num);
    const int n = records.size();
    for (int i = 0; i < n; ++i) {
        ResetAnswer(session, &out);
        fill(records.Get(i), &out);
        call(&out, &err, i + 1 == n && end.last_record_is_last, pos);
    }
    if (end.closing_call) {
        ResetAnswer(session, &out);
        option_detail::SetNoData(&err);
        call(&out, &err, true, every ? pos : "");
    }
}

// The one handler of every answer row: parses `htpp` as Rsp and calls `cb`
// of `spi` with S as the ending and the failure rule say. `fill` converts
// the answer (kSingle) or one record (the others).
template <typename Rsp, typename S, Ending E, Failure F, typename Cb, typename Fill>
void OptionAnswer(TraderCommonImpl* session, OptionTraderSpi* spi, const zor::Htpp& htpp, Cb cb,
                  Fill fill) {
    const int id = htpp.seqno();
    auto call = [&](S* s, ErrorInfo* e, bool last, const char* pos) {
        CallOptionSpi(spi, cb, s, e, id, last, pos);
    };
    S out;
    ErrorInfo err{};
    Rsp rsp;
    if constexpr (E == Ending::kSingle) {
        if constexpr (F == Failure::kFieldsWithoutHead) {
            out = S{};
        } else {
            ResetAnswer(session, &out);
        }
        const int rc = ParseRsp(htpp, &rsp, &err);
        if (rc == 0) {
            if constexpr (F == Failure::kFieldsWithoutHead) FillAccount(session, &out);
            fill(rsp, &out);
        } else if (F != Failure::kHeadOnly && rc != kErrUnpackFailed && rc != kErrSendFailed) {
            fill(rsp, &out);  // a back end's refusal: what it sent with it
        }
        call(&out, &err, true, "");
    } else if constexpr (E == Ending::kFirstRecord) {
        ResetAnswer(session, &out);
        if (ParseRsp(htpp, &rsp, &err) == 0) {
            if (rsp.details().empty()) {
                option_detail::SetNoData(&err);
            } else {
                fill(rsp.details(0), &out);
            }
        }
        call(&out, &err, true, "");
    } else if constexpr (E == Ending::kSingleRecord) {
        ResetAnswer(session, &out);
        const int rc = ParseRsp(htpp, &rsp, &err);
        if (rc == 4011 || rc == 12032) {
            FormatErrorInfo(&err, kErrNoData, "%s", ErrorText(kErrNoData));
        } else if (rc == 0) {
            if (rsp.has_detail()) {
                fill(rsp.detail(), &out);
            } else {
                option_detail::SetNoData(&err);
            }
        }
        call(&out, &err, true, "");
    } else {
        const int rc = ParseRsp(htpp, &rsp, &err);
        if (rc != 0) {
            ResetAnswer(session, &out);
            const char* pos =
                PosOnEveryCall(E) && rc != kErrUnpackFailed ? option_detail::PosOf(rsp) : "";
            call(&out, &err, E != Ending::kAlwaysFalse, pos);
            return;
        }
        bool finished = true;
        int32_t qry_num = 0;
        if constexpr (option_detail::HasFinished<Rsp>::value) finished = rsp.finished();
        if constexpr (option_detail::HasQryNum<Rsp>::value) qry_num = rsp.qry_num();
        DeliverOptionList<S>(session, E, rsp.details(), finished, qry_num,
                             option_detail::PosOf(rsp), fill, call);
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

}  // namespace ZOR
