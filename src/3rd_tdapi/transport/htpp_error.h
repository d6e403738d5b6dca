// The gateway link's own error codes, their fixed texts and the per-thread
// error record of the transport (internal).
//
// `HtppError` is separate from the API's `ErrorInfo`: `HtppClient::Start`,
// `HtppClient::SendMsg` and `HtppClient::InitLogger` clear it on entry and
// fill it on failure; request builders copy its text into `ErrorInfo`.
#pragma once

#include <cstdint>

namespace ZOR {

struct HtppError {
  int32_t code;
  char msg[256];  // NUL-terminated, written with truncation
};

// The calling thread's record; zeroed the first time a thread uses it.
HtppError* GetHtppError();
void ClearHtppError();
// Sets code and a printf-formatted text (truncated to 255 bytes).
void SetHtppError(int32_t code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Sets code and the code's fixed text.
void SetHtppErrorCode(int32_t code);

// Fixed text of a transport code, in the ANSI code page (CP936); codes
// without a text give the text for undefined codes. The pointer stays valid
// for the life of the process.
const char* HtppErrorText(int code);

// The same text in UTF-8 (for texts that go into protobuf string fields).
const char* HtppErrorTextUtf8(int code);

// Error codes of the transport.
enum HtppErrorCode : int32_t {
  kHtppOk = 0,
  kHtppInternal = 14000,
  kHtppInvalidParam = 14001,
  kHtppTimeout = 14002,
  kHtppSendFailed = 14003,
  kHtppBadPacket = 14004,
  kHtppPackFailed = 14005,
  kHtppUnpackFailed = 14006,
  kHtppNoMemory = 14007,
  kHtppInitFailed = 14008,
  kHtppNotConnected = 14009,
  kHtppLoginGWFailed = 14010,
  kHtppNotInitialized = 14011,
  kHtppNotOnAllowList = 14016,
  kHtppNoCounter = 14017,
  kHtppBadAccessIp = 14018,
  kHtppBadAccessMac = 14019,
  kHtppCertFile = 14021,
  kHtppAccountDisabled = 14024,
  kHtppBadConnectionId = 14025,
  kHtppConnectionIdInUse = 14026,
  kHtppVersionTooLow = 14029,
  kHtppTooManyConnections = 14043,
};

}  // namespace ZOR
