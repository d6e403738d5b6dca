// Error codes of the trading interfaces, their fixed texts and the per-thread
// error record (internal).
//
// Convention of every operation: clear the calling thread's record on entry
// (`ClearLastError`); on the first failure write code and text into it, log
// the text at error level and return the code (`RaiseError`); on success
// return 0 and leave the record as it was cleared.
//
// Callbacks get their own `ErrorInfo`, filled by the handler; the calling
// thread's record is not involved on the network thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "3rd_tdapi/session/caller_text.h"
#include "ZorTraderCommon.h"

namespace ZOR {

// The library's own codes (back-end and gateway codes pass through unchanged).
enum ErrorCode : int32_t {
    kOk = 0,
    kErrInternal = 14000,
    kErrInvalidParam = 14001,
    kErrTimeout = 14002,
    kErrSendFailed = 14003,
    kErrBadPacket = 14004,
    kErrPackFailed = 14005,
    kErrUnpackFailed = 14006,
    kErrNoMemory = 14007,
    kErrInitFailed = 14008,
    kErrNotConnected = 14009,
    kErrLoginGWFailed = 14010,
    kErrNotInitialized = 14011,
    kErrGWRoute = 14012,
    kErrGWLogic = 14013,
    kErrGWKeyField = 14014,
    kErrGWParse = 14015,
    kErrNoData = 14020,
    kErrGWCannotHandle = 14022,
    kErrGWFlowLimit = 14023,
    kErrAccountDisabled = 14024,
    kErrExceedMax = 14027,
    kErrNotSupported = 14030,
    kErrBufferTooSmall = 14031,
    kErrNoSecuid = 14032,
    kErrQueryServerFailed = 14033,
    kErrServerAnswerInvalid = 14035,
    kErrEmptyAnswer = 14042,
};

// Fixed text of a code in the ANSI code page (CP936); "no message defined"
// for a code outside the table. Never null; valid for the process's life.
const char* ErrorText(int code);

// The same text in UTF-8.
const char* ErrorTextUtf8(int code);

// The calling thread's record, {0, ""} on the thread's first use.
ErrorInfo* GetLastErrorInfo();

// Sets the calling thread's record to {0, ""}.
void ClearLastError();

// Writes code and printf-formatted text (cut to 256 bytes as CopyAnsiText
// cuts) into the calling thread's record, logs the text at error level when the logger
// exists, and returns code.
int RaiseError(int code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Writes code and ANSI text (cut to 256 bytes as CopyAnsiText cuts,
// NUL-terminated; null reads as "") into `err`. No log line.
void SetErrorInfo(ErrorInfo* err, int code, const char* text);

// Same with a printf format (the text cut the same way).
void FormatErrorInfo(ErrorInfo* err, int code, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Copies at most size-1 bytes of `src` (read up to size-1 bytes, so an
// unterminated source is never over-read) into `dst` and ends it with NUL.
void CopyText(char* dst, size_t size, const char* src);

template <size_t N>
inline void CopyText(char (&dst)[N], const char* src) {
    CopyText(dst, N, src);
}

// CopyText for ANSI (CP936) text that the application reads: cut before a
// double-byte character that would not fit whole, never after half of it.
void CopyAnsiText(char* dst, size_t size, const char* ansi);

template <size_t N>
inline void CopyAnsiText(char (&dst)[N], const char* ansi) {
    CopyAnsiText(dst, N, ansi);
}

}  // namespace ZOR
