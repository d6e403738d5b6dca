// Readings of the numbers that the micro-services send as text (internal).
//
// Rates, prices and counts come as decimal texts, dates and times as dashed
// and colon texts. Every reading here is defined for any text: no number
// reads as 0, a value beyond the 64-bit range is held at the int64 limit,
// and a caller that needs a narrower field takes the low bits of the 64-bit
// reading (Low16, Low32).
#pragma once

#include <cstdint>
#include <string>

namespace ZOR {

// The text read as a decimal number (leading blanks, sign, digits, point,
// exponent; also inf and nan), times 10^exponent, rounded to the nearest
// integer with halves away from zero. The scaling is done on the decimal
// exponent, so 3.55555 x 10^4 is exactly 35555.5 and rounds to 35556. NaN
// and a text without a number give 0; beyond the int64 range the result is
// INT64_MAX or INT64_MIN.
int64_t ScaledDecimal(const std::string& text, int exponent);

// a x b and a + b held at the int64 limits.
int64_t SaturatingMul(int64_t a, int64_t b);
int64_t SaturatingAdd(int64_t a, int64_t b);

// The low bits of a 64-bit reading.
inline int32_t Low32Of(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
inline int16_t Low16Of(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// A Qyt "yyyy-mm-dd hh:mm:ss" text cut at its first blank: the date part
// read as yyyy-mm-dd gives yyyymmdd, the time part read as hh:mm:ss gives
// hhmmss. An empty part (or a text without a blank, for the time) gives 0, a
// part that does not yield three numbers gives -1.
struct QytDateTime {
  int32_t date;
  int32_t time;
};
QytDateTime SplitQytDateTime(const std::string& text);

// The entrust time of a Qyt extension order: the text trimmed of blanks, of
// it the last 8 characters, read as hh:mm:ss, gives hhmmss x 1000. Empty
// gives 0, a text that does not yield three numbers -1000.
int64_t QytEntrustTime(const std::string& text);

// A "<page>|<size>" paging text echoed by a service, both numbers read in 64
// bits (saturating). False when it does not hold two numbers joined by "|".
bool ParsePageAndSize(const std::string& text, int64_t* page, int64_t* size);

}  // namespace ZOR
