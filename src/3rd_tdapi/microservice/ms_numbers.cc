#include "3rd_tdapi/microservice/ms_numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ZOR {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A double held at the int64 limits, NaN as 0, rounded half away from zero.
int64_t RoundSaturating(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return kMax;  // 2^63
  if (v < -9223372036854775808.0) return kMin;
  return static_cast<int64_t>(std::llround(v));
}

// Reads digits of s from *at into a value held at +-limit; true when there was one.
bool ReadDigits(const std::string& s, size_t* at, int64_t limit, int64_t* out) {
  size_t i = *at;
  int64_t v = 0;
  while (i < s.size() && isdigit(static_cast<unsigned char>(s[i]))) {
    int d = s[i] - '0';
    v = v > (limit - d) / 10 ? limit : v * 10 + d;
    ++i;
  }
  if (i == *at) return false;
  *at = i;
  *out = v;
  return true;
}

}  // namespace

int64_t ScaledDecimal(const std::string& text, int exponent) {
  // Find the decimal number at the start: blanks, sign, digits with an
  // optional point (at least one digit), optional exponent.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) {
    // inf, infinity, nan: the C library's reading; anything else is no number.
    const char* s = text.c_str() + start;
    char* end = nullptr;
    double v = strtod(s, &end);
    if (end == s) return 0;
    return RoundSaturating(v * std::pow(10.0, exponent));
  }
  const std::string mantissa = text.substr(start, i - start);
  int64_t exp = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    bool negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negative = text[j++] == '-';
    int64_t e = 0;
    if (ReadDigits(text, &j, 1000000, &e)) exp = negative ? -e : e;  // beyond 10^1000000 all is inf or 0
  }
  // The exact decimal value times 10^exponent, rounded once to a double.
  std::string scaled = mantissa + "e" + std::to_string(exp + exponent);
  return RoundSaturating(strtod(scaled.c_str(), nullptr));
}

int64_t SaturatingMul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMin : kMax;
  return r;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b < 0 ? kMin : kMax;
  return r;
}

QytDateTime SplitQytDateTime(const std::string& text) {
  const size_t blank = text.find(' ');
  const std::string date_part = text.substr(0, blank);
  const std::string time_part = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  QytDateTime out{0, 0};
  // The field widths bound every number to four digits: no overflow.
  if (!date_part.empty()) {
    int y = 0, m = 0, d = 0;
    out.date = sscanf(date_part.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 ? y * 10000 + m * 100 + d : -1;
  }
  if (!time_part.empty()) {
    int h = 0, mi = 0, s = 0;
    out.time = sscanf(time_part.c_str(), "%2d:%2d:%2d", &h, &mi, &s) == 3 ? h * 10000 + mi * 100 + s : -1;
  }
  return out;
}

int64_t QytEntrustTime(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  if (b == e) return 0;
  if (e - b > 8) b = e - 8;
  const std::string tail = text.substr(b, e - b);
  int h = 0, mi = 0, s = 0;
  if (sscanf(tail.c_str(), "%2d:%2d:%2d", &h, &mi, &s) != 3) return -1000;
  return (h * 10000LL + mi * 100 + s) * 1000;
}

bool ParsePageAndSize(const std::string& text, int64_t* page, int64_t* size) {
  // What "%d|%d" accepts, read in 64 bits: blanks and a sign before each
  // number, the bar right behind the first.
  const char* s = text.c_str();
  char* end = nullptr;
  long long p = strtoll(s, &end, 10);
  if (end == s || *end != '|') return false;
  const char* t = end + 1;
  while (IsBlank(*t)) ++t;
  if (*t != '+' && *t != '-' && !isdigit(static_cast<unsigned char>(*t))) return false;
  long long q = strtoll(t, &end, 10);
  if (end == t) return false;
  *page = p;
  *size = q;
  return true;
}

}  // namespace ZOR
