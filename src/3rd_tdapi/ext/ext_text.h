// Text helpers of the extended request builders (internal).
//
// Every text of a request struct reaches its string field through ExtText:
// read within the array's declared width (an array without NUL is read as
// its full width, never past it) and converted from the ANSI code page
// (GBK) to UTF-8, so that a proto3 string field never carries bytes its
// receiver cannot parse. ASCII text is unchanged by the conversion.
//
// One-character codes go through ExtCharText: an ASCII character, NUL
// included, is the one-byte string of CharToString; a byte above 0x7F is
// converted like any other text.
//
// Order and cancel UUIDs of the extended orders are 36 lowercase characters
// with dashes (NewDashedUuid), drawn like the envelope GUIDs (which stay 32
// digits without dashes) from the calling thread's generator, without a lock.
#pragma once

#include <cstddef>
#include <string>

#include "3rd_tdapi/session/error_info.h"

namespace ZOR {

// Exactly the one character c (a NUL gives a one-character string holding NUL).
std::string CharToString(char c);

// The UTF-8 form of an ANSI text of n bytes.
std::string AnsiBytesToUtf8(const char* text, size_t n);

// A request struct's char array as the UTF-8 text of its string field.
template <size_t N>
std::string ExtText(const char (&field)[N]) {
    return AnsiBytesToUtf8(field, FieldLen(field));
}

// A request struct's one-character code as the text of its string field.
std::string ExtCharText(char c);

// Length of the dashed UUID text.
constexpr size_t kDashedUuidLen = 36;

// A new random UUID as 8-4-4-4-12 lowercase hexadecimal digits with dashes,
// written into out[0..35] (no NUL).
void WriteDashedUuid(char* out);

// The same as a string.
std::string NewDashedUuid();

}  // namespace ZOR
