// How an answer handler of the extended interface delivers its answer
// (internal): the callback forms, the account head of either order, and the
// delivery shapes of ExtShape.
//
// A family's handler is as a rule one line:
//
//   void ExtTraderApiImpl::OnQueryBlockPreOrderResponse(const zor::Htpp& htpp) {
//       DeliverExtAnswer<ext_rows::QueryBlockPreOrder>(this, htpp, ConvertBlockPreOrder);
//   }
//
// DeliverExtAnswer drops the answer (log "_ext_cb_spi is nullptr") when no
// extended callback object is held; otherwise it zeroes the row's struct,
// fills its head (order A or B; nothing for Head None), parses with the row's
// ParseRsp, and delivers by the row's shape:
//
//   | shape        | failure     | no record | records                  | after the records     |
//   |--------------|-------------|-----------|--------------------------|-----------------------|
//   | Single       | one call    | -         | converter on success     | -                     |
//   | SingleAlways | one call    | -         | converter always (ok arg)| -                     |
//   | Finished     | one call,   | one 14020 | one call each; is_last on| finished: reset struct|
//   |              | is_last,    | call,     | the last unless finished | + 14020 call          |
//   | Last         | FailPos     | is_last,  | is_last on the last      | -                     |
//   | Closing      | pos_str     | ""        | no is_last               | always: reset struct  |
//   |              |             |           |                          | + 14020 call          |
//   | Unmarked     |             |           | one call each            | -                     |
//
// In every list answer exactly one call carries is_last, the last one; the
// struct of a closing 14020 call holds the account head only. An answer that
// did not parse (14006) hands out nothing of itself: account head only, empty
// pos_str. A back end's refusal did parse, whatever its code.
//
// Single answers pass is_last true where the callback has it and an empty
// pos_str. Record calls pass the answer's pos_str (empty when the answer has
// none). Each record is converted into a freshly zeroed struct with its head.
//
// Converters (free functions or lambdas of the family):
//   single shapes: void(const Response&, Struct*), or
//                  void(const Response&, Struct*, bool ok) (ok: parse and return code were 0)
//   list shapes:   void(const Record&, Struct*), or
//                  void(const Response&, const Record&, Struct*)
// where Record is the element type of the answer's `details`.
//
// A handler whose rules no shape covers builds on the same pieces:
// ExtSpiOrLog, ResetExtAnswer, CallExtSpi, ExtAnswerPos, ExtAnswerFinished,
// SetNoData.
//
// Everything runs on the network thread; the struct, the ErrorInfo and the
// pos_str live only during the call.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "3rd_tdapi/ext/ext_rows.h"
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/microservice/ms_frame.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {

// ---- callback forms: CallExtSpi(spi, callback, struct, error, id, is_last, pos) ----
template <typename S>
void CallExtSpi(ExtTraderSpi* spi, void (ExtTraderSpi::*cb)(S*, ErrorInfo*, int), S* s,
                ErrorInfo* e, int id, bool, const char*) {
    (spi->*cb)(s, e, id);
}
template <typename S>
void CallExtSpi(ExtTraderSpi* spi, void (ExtTraderSpi::*cb)(S*, ErrorInfo*, int, bool), S* s,
                ErrorInfo* e, int id, bool is_last, const char*) {
    (spi->*cb)(s, e, id, is_last);
}
template <typename S>
void CallExtSpi(ExtTraderSpi* spi, void (ExtTraderSpi::*cb)(S*, ErrorInfo*, int, bool, const char*),
                S* s, ErrorInfo* e, int id, bool is_last, const char* pos) {
    (spi->*cb)(s, e, id, is_last, pos);
}

// The extended callback object, or null after logging "_ext_cb_spi is nullptr".
inline ExtTraderSpi* ExtSpiOrLog(ExtTraderApiImpl* api) {
    ExtTraderSpi* spi = api->ext_spi();
    if (spi == nullptr) ZLOG_ERROR("_ext_cb_spi is nullptr");
    return spi;
}

// Zeroes `out` and fills its account head in the row's order (not for Head None).
template <typename Row>
void ResetExtAnswer(ExtTraderApiImpl* api, typename Row::Struct* out) {
    *out = typename Row::Struct{};
    if constexpr (Row::kHead != ExtHead::None) FillAccount(&api->session(), out);
}

// 14020 and its fixed text.
inline void SetNoData(ErrorInfo* err) { SetErrorInfo(err, kErrNoData, ErrorText(kErrNoData)); }

// ParseRsp that also tells whether the data parsed: a back end may answer
// with any code, 14006 included, and its answer is still whole.
template <typename Response>
int ParseExtAnswer(const zor::Htpp& htpp, Response* rsp, ErrorInfo* err, bool* parsed) {
    *parsed = rsp->ParseFromString(htpp.data());
    if (!*parsed) return ReportParseFailure(htpp, err);
    return CheckRetCode(htpp, rsp->fix_param(), err);
}

// ---- what an answer message carries ----
template <typename R, typename = void>
struct ExtHasPosStr : std::false_type {};
template <typename R>
struct ExtHasPosStr<R, std::void_t<decltype(std::declval<const R&>().pos_str())>> : std::true_type {};
template <typename R, typename = void>
struct ExtHasFinished : std::false_type {};
template <typename R>
struct ExtHasFinished<R, std::void_t<decltype(std::declval<const R&>().finished())>>
    : std::true_type {};

// The answer's pos_str ("" when it has none).
template <typename R>
const char* ExtAnswerPos(const R& rsp) {
    if constexpr (ExtHasPosStr<R>::value) {
        return rsp.pos_str().c_str();
    } else {
        (void)rsp;
        return "";
    }
}
// The answer's finished flag (false when it has none).
template <typename R>
bool ExtAnswerFinished(const R& rsp) {
    if constexpr (ExtHasFinished<R>::value) {
        return rsp.finished();
    } else {
        (void)rsp;
        return false;
    }
}

// ---- the shapes ----
template <typename Row, typename Convert>
void DeliverExtAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp, Convert&& convert) {
    using S = typename Row::Struct;
    using Rsp = typename Row::Response;
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    S out;
    ResetExtAnswer<Row>(api, &out);
    ErrorInfo err{};
    Rsp rsp;
    bool parsed = false;
    const int rc = ParseExtAnswer(htpp, &rsp, &err, &parsed);
    const int id = htpp.seqno();
    auto call = [&](bool is_last, const char* pos) {
        CallExtSpi(spi, Row::kCallback, &out, &err, id, is_last, pos);
    };
    constexpr ExtShape shape = Row::kShape;
    if constexpr (shape == ExtShape::Single || shape == ExtShape::SingleAlways) {
        // A back-end refusal of a SingleAlways row still carries its detail; an answer
        // that did not parse carries nothing worth copying.
        if (rc == 0 || (shape == ExtShape::SingleAlways && parsed)) {
            if constexpr (std::is_invocable_v<Convert&, const Rsp&, S*, bool>) {
                convert(static_cast<const Rsp&>(rsp), &out, rc == 0);
            } else {
                convert(static_cast<const Rsp&>(rsp), &out);
            }
        }
        call(true, "");
    } else {
        if (rc != 0) {
            // pos_str of an answer that did not parse is whatever was read before the
            // fault: never handed out.
            const bool answer_pos = Row::kFailPos == ExtFailPos::Answer && parsed;
            call(true, answer_pos ? ExtAnswerPos(rsp) : "");
            return;
        }
        const auto& records = rsp.details();
        if (records.empty()) {
            SetNoData(&err);
            call(true, "");
            return;
        }
        // A closing call follows the records of a finished answer, or of every
        // answer of a Closing row; the last record then is not the last call.
        const bool closing = shape == ExtShape::Closing ||
                             (shape == ExtShape::Finished && ExtAnswerFinished(rsp));
        const char* pos = ExtAnswerPos(rsp);
        const int n = records.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0) ResetExtAnswer<Row>(api, &out);
            const auto& record = records.Get(i);
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_invocable_v<Convert&, const Rsp&, const Record&, S*>) {
                convert(static_cast<const Rsp&>(rsp), record, &out);
            } else {
                convert(record, &out);
            }
            call(i + 1 == n && !closing, pos);
        }
        if (!closing) return;
        ResetExtAnswer<Row>(api, &out);
        SetNoData(&err);
        call(true, "");
    }
}

// ---- interim handlers ----
// A business answer without its converter yet: delivered once, with the
// parse or back-end failure as it is (the row's failure pos_str), or with
// 14030 when it parsed as a success. Never dropped, never an empty success.
template <typename Row>
void OnUnconvertedExtAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp) {
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    typename Row::Struct out;
    ResetExtAnswer<Row>(api, &out);
    ErrorInfo err{};
    typename Row::Response rsp;
    const char* pos = "";
    bool parsed = false;
    if (ParseExtAnswer(htpp, &rsp, &err, &parsed) == 0) {
        FormatErrorInfo(&err, kErrNotSupported, "Answer msgtype:%d is not converted by this build",
                        htpp.msgtype());
        ZLOG_ERROR("Answer msgtype:{} is not converted by this build, seqno:{}", htpp.msgtype(),
                   htpp.seqno());
    } else if (Row::kFailPos == ExtFailPos::Answer && parsed) {
        pos = ExtAnswerPos(rsp);
    }
    CallExtSpi(spi, Row::kCallback, &out, &err, htpp.seqno(), true, pos);
}

// The same for a micro-service answer without its handler yet.
template <typename Row>
void OnUnconvertedMsAnswer(ExtTraderApiImpl* api, const zor::Htpp& htpp) {
    ExtTraderSpi* spi = ExtSpiOrLog(api);
    if (spi == nullptr) return;
    typename Row::Struct out;
    ResetExtAnswer<Row>(api, &out);
    ErrorInfo err{};
    microservice::MicroServiceCommRsp rsp;
    if (ParseMsRsp(htpp, &rsp, &err) == 0) {
        FormatErrorInfo(&err, kErrNotSupported,
                        "Micro-service answer msgtype:%d is not decoded by this build",
                        htpp.msgtype());
        ZLOG_ERROR("Micro-service answer msgtype:{} is not decoded by this build, seqno:{}",
                   htpp.msgtype(), htpp.seqno());
    }
    CallExtSpi(spi, Row::kCallback, &out, &err, htpp.seqno(), true, "");
}

}  // namespace ZOR
