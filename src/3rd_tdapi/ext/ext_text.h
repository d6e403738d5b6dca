// UUID texts of the extended requests (internal).
//
// Order and cancel UUIDs of the extended orders are 36 lowercase characters
// with dashes (NewDashedUuid), drawn like the envelope GUIDs (which stay 32
// digits without dashes) from the calling thread's generator, without a lock.
// Caller text reaches the string fields through the session's caller-text
// helpers (Utf8Field, Utf8Char, ...), included from here for the builders.
#pragma once

#include <cstddef>
#include <string>

#include "3rd_tdapi/session/error_info.h"

namespace ZOR {

// Length of the dashed UUID text.
constexpr size_t kDashedUuidLen = 36;

// A new random UUID as 8-4-4-4-12 lowercase hexadecimal digits with dashes,
// written into out[0..35] (no NUL).
void WriteDashedUuid(char* out);

// The same as a string.
std::string NewDashedUuid();

}  // namespace ZOR
