/*
 * Converts between the micro-service code texts and the SDK's enum values, and formats
 * identifiers, dates and times for the micro-service messages. Most code maps go through small
 * CodeValue tables: Lookup finds the value for a code and Reverse finds the code for a value, each
 * scanning in order and taking the first row that matches. Date helpers use yyyymmdd and hhmmss
 * integers built from struct tm in local time, and report a C library failure as a negative errno.
 * Only CopyCustId and CopyUserCode touch the session, and they read its login block inside
 * WithLoginState's callback.
 */
#include "3rd_tdapi/microservice/ms_values.h"

#include <strings.h>
#include <sys/time.h>

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "3rd_tdapi/session/trader_common_impl.h"

namespace ZOR {
namespace {

// Ignores case, so a market code "s" matches the row "S".
bool EqualNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// One row of a code table; the order of the rows decides which row wins when a code or a value
// repeats.
struct CodeValue {
  const char* code;
  int32_t value;
};

// Compares exactly, with case. The tables here have no empty code, so an empty text gets dflt.
template <size_t N>
int32_t Lookup(const CodeValue (&table)[N], const std::string& code, int32_t dflt) {
  for (const CodeValue& row : table)
    if (code == row.code) return row.value;
  return dflt;
}

// The first row holding the value gives the code; a value with no row gives "".
template <size_t N>
const char* Reverse(const CodeValue (&table)[N], int32_t value) {
  for (const CodeValue& row : table)
    if (row.value == value) return row.code;
  return "";
}

// Keeps empty fields, so "a,,b" gives {"a", "", "b"}. The result always has at least one element,
// and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type at = text.find(sep, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Strips only space, tab, CR and LF; a text made only of those gives "".
std::string Trim(const std::string& s) {
  std::string::size_type b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  std::string::size_type e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Year plus 1900 times 10000, plus month plus 1 times 100, plus the day of the month.
int32_t DateOfTm(const struct tm& t) { return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday; }

}  // namespace

// ---------------------------------------------------------------- texts

std::string FormatString(const char* format, ...) {
  // Output longer than 1023 characters is cut off.
  char buf[1024] = {0};
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof(buf), format, ap);
  va_end(ap);
  return buf;
}

std::string SubstrBetween(const std::string& text, const char* marker, const char* end, bool keep_marker) {
  // A null or empty marker, a null end or a missing marker returns the whole text. An empty end or
  // an end that is not found returns everything after the marker. Example: "a:1;b:2" with marker
  // "b:" and end ";" has no ";" after the marker, so it gives "2".
  if (marker == nullptr || marker[0] == '\0' || end == nullptr) return text;
  std::string::size_type at = text.find(marker);
  if (at == std::string::npos) return text;
  std::string::size_type from = keep_marker ? at : at + strlen(marker);
  if (end[0] == '\0') return text.substr(from);
  std::string::size_type stop = text.find(end, from);
  if (stop == std::string::npos) return text.substr(from);
  return text.substr(from, stop - from);
}

// Looks for "key:" first and, when that is absent, for "key=". If neither is present the whole
// text comes back. Example: "K=v;x" with key "K" and end ";" gives "v".
std::string GetTerminalInfoValue(const std::string& text, const char* key, const char* end, bool keep_marker) {
  std::string marker = std::string(key != nullptr ? key : "") + ":";
  if (text.find(marker) == std::string::npos) {
    marker.back() = '=';
    if (text.find(marker) == std::string::npos) return text;
  }
  return SubstrBetween(text, marker.c_str(), end, keep_marker);
}

// ---------------------------------------------------------------- identifiers

int64_t DecimalValue(const std::string& text) { return strtoll(text.c_str(), nullptr, 10); }

// A text of 13 or more characters is returned as it is. A shorter one is read as a leading number
// and written as "03" plus 12 zero-padded digits: "12345" gives "03000000012345", and a
// non-numeric text reads as 0.
std::string FormatUserCode(const char* text) {
  if (text == nullptr) text = "";
  if (strlen(text) >= 13) return text;
  return FormatString("03%012" PRId64, static_cast<int64_t>(strtoll(text, nullptr, 10)));
}

// An account of 16 or more characters is kept as it is, and one of 14 or 15 characters only gets
// the "03" prefix. A shorter one becomes "03" plus the org as 4 digits plus the account as 10
// digits: account "123" with org "5" gives "0300050000000123".
std::string FormatFundId(const char* account, const char* org) {
  if (account == nullptr) account = "";
  if (org == nullptr) org = "";
  size_t n = strlen(account);
  if (n >= 16) return account;
  std::string out;
  if (n >= 14) {
    out = FormatString("03%s", account);
  } else {
    out = FormatString("03%04d%010" PRId64, static_cast<int32_t>(strtol(org, nullptr, 10)),
                       static_cast<int64_t>(strtoll(account, nullptr, 10)));
  }
  // Numbers wider than their field widen the text, so it is capped at 23 characters.
  if (out.size() > 23) out.resize(23);
  return out;
}

// Reverses FormatUserCode's padding. "03000000012345" keeps "000000012345", which reads as 12345
// and prints as "12345". A tail with no leading digits gives "0".
std::string Last12Digits(const std::string& text) {
  std::string tail = text.size() > 12 ? text.substr(text.size() - 12) : text;
  return FormatString("%" PRId64, static_cast<int64_t>(strtoll(tail.c_str(), nullptr, 10)));
}

// The copy is made inside WithLoginState's callback, and the result is always 0.
int CopyCustId(TraderCommonImpl* session, std::string* out) {
  session->WithLoginState([out](const LoginState& s) { out->assign(s.login_rsp.cust_id); });
  return 0;
}

void CopyUserCode(TraderCommonImpl* session, std::string* out) {
  session->WithLoginState([out](const LoginState& s) { out->assign(s.login_rsp.user_code); });
}

// ---------------------------------------------------------------- dates and times

std::string FormatDate(int32_t date, char separator) {
  char buf[32];  // room for any int32, not only for yyyymmdd
  // With separator '-' the output is yyyy-mm-dd: date/10000, then the two middle digits, then the
  // last two.
  snprintf(buf, sizeof(buf), "%04d%c%02d%c%02d", date / 10000, separator, date / 100 % 100, separator,
           date % 100);
  return buf;
}

// Uses the local time zone. A localtime_r failure returns -errno, which cannot be mistaken for a
// yyyymmdd value.
int32_t DateOfTime(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm_local;
  if (localtime_r(&t, &tm_local) == nullptr) return -errno;
  return DateOfTm(tm_local);
}

int32_t TodayDate() { return DateOfTime(static_cast<int64_t>(time(nullptr))); }

// Dates before 19700102 are raised to it. mktime normalizes out-of-range fields, so a time of
// 250000 becomes 01:00:00 on the next day. The result is -1 when mktime fails.
int64_t DateTimeToTimeT(int32_t date, int32_t time_of_day) {
  if (date < 19700102) date = 19700102;
  struct tm t {};
  t.tm_year = date / 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100;
  t.tm_hour = time_of_day / 10000;
  t.tm_min = time_of_day / 100 % 100;
  t.tm_sec = time_of_day % 100;
  t.tm_isdst = -1;  // the C library decides whether summer time applies
  return static_cast<int64_t>(mktime(&t));
}

// Moves the date back by days (a negative count moves it forward). Example: day 1 minus 1 is
// normalized by mktime to the last day of the previous month.
int32_t ShiftDateDays(int32_t date, int32_t days) {
  // Calendar days, not multiples of 86400 seconds: a day of a summer-time
  // change has 23 or 25 hours. Noon keeps clear of the change itself.
  if (date < 19700102) date = 19700102;
  struct tm t {};
  t.tm_year = date / 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100 - days;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  // Cleared so that the -1 test below counts only when mktime itself set errno.
  errno = 0;
  if (mktime(&t) == static_cast<time_t>(-1) && errno != 0) return -errno;
  // t now holds the normalized calendar fields that mktime wrote back.
  return DateOfTm(t);
}

// Gives hhmmss times 100 plus hundredths of a second: 13:45:30 and 678 ms give (134530 * 1000 +
// 678) / 10 = 13453067.
int32_t HundredthsOfTime(int64_t seconds, int32_t millis) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm_local;
  if (localtime_r(&t, &tm_local) == nullptr) return -errno;
  int64_t hms = tm_local.tm_hour * 10000 + tm_local.tm_min * 100 + tm_local.tm_sec;
  return static_cast<int32_t>((hms * 1000 + millis) / 10);
}

// Microseconds are cut to milliseconds before the hundredths are taken.
int32_t NowTimeHundredths() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return HundredthsOfTime(static_cast<int64_t>(tv.tv_sec), static_cast<int32_t>(tv.tv_usec / 1000));
}

// Gives the date part as y*10000+m*100+d times 10^6, plus hhmmss. A part that does not yield three
// numbers counts as -1, so a bad date shifts the whole result by -1000000. Parts after a second
// blank are ignored, and a double blank leaves the time empty, which reads as 0.
int64_t ParseDateTimeText(const std::string& text) {
  std::vector<std::string> parts = Split(text, ' ');
  std::string date_part = parts.size() > 0 ? parts[0] : std::string();
  std::string time_part = parts.size() > 1 ? parts[1] : std::string();
  int64_t date = 0;
  int64_t tod = 0;
  if (!date_part.empty()) {
    int y = 0, m = 0, d = 0;
    date = sscanf(date_part.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 ? y * 10000LL + m * 100 + d : -1;
  }
  if (!time_part.empty()) {
    int h = 0, mi = 0, s = 0;
    tod = sscanf(time_part.c_str(), "%2d:%2d:%2d", &h, &mi, &s) == 3 ? h * 10000LL + mi * 100 + s : -1;
  }
  return date * 1000000 + tod;
}

// ---------------------------------------------------------------- markets and currencies

const char* MsMarketCodeToName(const std::string& code) {
  // Each code maps to an index into kText. "S" and "6" both give "SZHK", and the match ignores
  // case.
  static const CodeValue kNames[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4}, {"S", 5}, {"6", 5}, {"9", 6}};
  static const char* const kText[] = {"SH", "SZ", "SSEB", "SZSEB", "SHHK", "SZHK", "NEEQ"};
  for (const CodeValue& row : kNames)
    if (EqualNoCase(code, row.code)) return kText[row.value];
  return "";
}

const char* MarketNameToMsCode(const char* name) {
  if (name == nullptr) return "";
  // Only four names have a code. SZHK maps back to "6", never to "S".
  static const char* const kRows[][2] = {{"SH", "1"}, {"SZ", "2"}, {"SZHK", "6"}, {"SHHK", "5"}};
  for (const auto& row : kRows)
    if (strcasecmp(name, row[0]) == 0) return row[1];
  return "";
}

// Any type not listed gives "".
const char* MarketTypeToMsCode(int32_t value) {
  switch (value) {
    case 1: return "1";
    case 2: return "2";
    case 3: return "A";
    case 4: return "D";
    case 5: return "C";
    case 6: return "B";
    case 8: return "H";
    case 12: return "5";
    case 13: return "6";
    case 14: return "E";
    default: return "";
  }
}

// Appends to *out without clearing it. Each comma field is trimmed and mapped, and an unknown name
// still takes its separator: "SH, XX,SZ" with "|" gives "1||2". A null or empty names text leaves
// *out untouched.
void MarketsToMsCodes(const char* names, std::string* out, const char* separator) {
  if (names == nullptr || names[0] == '\0') return;
  if (separator == nullptr || separator[0] == '\0') separator = ",";
  std::vector<std::string> parts = Split(names, ',');
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out->append(separator);
    out->append(MarketNameToMsCode(Trim(parts[i]).c_str()));
  }
}

// Exact and case-sensitive; an unknown code gives 0.
int32_t CurrencyTypeFromText(const std::string& code) {
  static const CodeValue kRows[] = {{"CNY", 1}, {"HKD", 2}, {"USD", 3}};
  return Lookup(kRows, code, 0);
}

// A value outside the table gives "".
std::string CurrencyTypeToText(int32_t value) {
  static const CodeValue kRows[] = {{"CNY", 1}, {"HKD", 2}, {"USD", 3}};
  return Reverse(kRows, value);
}

// ---------------------------------------------------------------- orders

int32_t BsFlagCharToOrderSide(char c, char credit) {
  // The '\0' guard matters because strchr would otherwise match the terminator. Buy letters give
  // 1, 13 or 20 and sell letters give 2, 21 or 14, chosen by credit '0', '1' or '2'; any other
  // credit gives 0.
  if (c != '\0' && strchr("Babcdeq", c) != nullptr) {
    switch (credit) {
      case '0': return 1;
      case '1': return 13;
      case '2': return 20;
      default: return 0;
    }
  }
  if (c != '\0' && strchr("Sfghijr", c) != nullptr) {
    switch (credit) {
      case '0': return 2;
      case '1': return 21;
      case '2': return 14;
      default: return 0;
    }
  }
  // Flags that do not depend on credit.
  switch (c) {
    case '1': return 17;
    case '2': return 18;
    case '[': return 22;
    case ']': return 30;
    case 's': return 24;
    case 't': return 25;
    case 'P': return 27;
    default: return 0;
  }
}

// A one-character flag, or two characters led by '0', goes through the character table. "1b" and
// "1s" give 28 and 29, and anything else gives 0.
int32_t BsFlagToOrderSide(const char* flag, char credit) {
  if (flag == nullptr) return 0;
  size_t n = strlen(flag);
  if (n == 1) return BsFlagCharToOrderSide(flag[0], credit);
  if (n == 2 && flag[0] == '0') return BsFlagCharToOrderSide(flag[1], credit);
  if (n == 2 && flag[0] == '1' && flag[1] == 'b') return 28;
  if (n == 2 && flag[0] == '1' && flag[1] == 's') return 29;
  return 0;
}

int32_t BsFlagToOrderType(const char* flag) {
  if (flag == nullptr) return 0;
  size_t n = strlen(flag);
  char c = 0;
  if (n == 1) {
    c = flag[0];
  } else if (n == 2 && flag[0] == '0') {
    c = flag[1];
  } else {
    // A flag of any length of two or more that starts with "1b" or "1s" gives 1. The empty flag
    // gives 0.
    return n >= 2 && flag[0] == '1' && (flag[1] == 'b' || flag[1] == 's') ? 1 : 0;
  }
  // Guards the strchr below against matching the terminator.
  if (c == '\0') return 0;
  if (strchr("12:;BEGHPQRSTYnpwxyz", c) != nullptr) return 1;
  if (c == 'a' || c == 'f') return 2;
  if (c == 'b' || c == 'g') return 3;
  if (c == 'd' || c == 'i') return 4;
  if (c == 'q' || c == 'r') return 5;
  if (c == 'c' || c == 'h') return 6;
  if (c == 'e' || c == 'j') return 7;
  if (c == '.' || c == '`') return 9;
  if (c == 'l' || c == 'm') return 10;
  if (c == 'o') return 11;
  return 0;
}

// Only the first character decides, so "7X" gives 3; an empty code gives 0.
int32_t OrderStatusFromCode(const std::string& code) {
  if (code.empty()) return 0;
  switch (code[0]) {
    case '0': case '1': case 'A': return 1;
    case '2': case 'B': return 2;
    case '3': case '4': return 6;
    case '5': return 8;
    case '6': return 7;
    case '7': return 3;
    case '8': return 4;
    case '9': return 9;
    default: return 0;
  }
}

// Only the exact texts "0" and "1" count.
int32_t CancelFlagFromCode(const std::string& code) {
  if (code == "0") return 1;
  if (code == "1") return 2;
  return 0;
}

// The result is the 1-based position in the list: "00" gives 1 and "0A" gives 16. An unlisted code
// gives 0.
int32_t StkPropertyFromCode(const std::string& code) {
  static const char* const kCodes[] = {"00", "01", "02", "03", "04", "05", "06", "07", "10", "11",
                                       "12", "13", "14", "22", "24", "0A", "0B", "0C", "0D", "0E",
                                       "0F", "0G", "0H", "0J", "0K", "0M", "0N", "0Q", "0T", "0Z"};
  for (size_t i = 0; i < sizeof(kCodes) / sizeof(kCodes[0]); ++i)
    if (code == kCodes[i]) return static_cast<int32_t>(i + 1);
  return 0;
}

// strtol reads a leading number and ignores the rest. Several codes share a value, for example 22
// and 23 both give 5.
int32_t BusiTypeCodeToEnum(const std::string& code) {
  static const int32_t kPairs[][2] = {
      {1, 1},    {2, 4},    {6, 2},    {7, 3},    {10, 51},  {11, 33},  {12, 54},  {13, 55},  {15, 42},
      {22, 5},   {23, 5},   {24, 6},   {26, 7},   {28, 8},   {29, 9},   {30, 10},  {31, 11},  {32, 34},
      {33, 35},  {34, 13},  {36, 37},  {39, 38},  {44, 45},  {46, 46},  {48, 53},  {61, 25},  {63, 26},
      {64, 22},  {65, 23},  {67, 24},  {71, 15},  {72, 16},  {73, 18},  {74, 19},  {75, 20},  {76, 21},
      {79, 40},  {80, 39},  {100, 12}, {101, 32}, {102, 43}, {114, 28}, {116, 29}, {118, 30}};
  char* end = nullptr;
  long n = strtol(code.c_str(), &end, 10);
  // A text with no number gives 0 rather than matching a row.
  if (end == code.c_str()) return 0;
  for (const auto& p : kPairs)
    if (p[0] == n) return p[1];
  return 0;
}

// ---------------------------------------------------------------- Hong Kong connect

namespace {
// The values do not follow the order of the codes; in kHKNotice, for example, "H12" gives 2.
const CodeValue kHKBusiness[] = {{"H62", 62},  {"H63", 63},  {"H64", 64},  {"H65", 65},  {"H66", 66},
                                 {"SGBG", 80}, {"QPSB", 81}, {"PGRG", 82}, {"TPSB", 83}};
const CodeValue kHKNotice[] = {{"H01", 1}, {"H06", 6}, {"H12", 2},  {"H10", 10}, {"H07", 7},
                               {"H08", 8}, {"H09", 9}, {"H13", 13}, {"H14", 14}};
const CodeValue kHKDeclare[] = {{"HCX", 1}, {"HSB", 2}, {"WT", 11}, {"CX", 12}, {"CD", 13}};
}  // namespace

// Compares prefixes: "H" codes on 3 characters and the others on 4, so "H62" followed by more
// characters still gives 62.
int32_t HGTBusinessTypeFromCode(const char* code) {
  if (code == nullptr) return 0;
  for (const CodeValue& row : kHKBusiness) {
    size_t n = row.code[0] == 'H' ? 3 : 4;
    if (strncmp(code, row.code, n) == 0) return row.value;
  }
  return 0;
}

int32_t HKBusinessTypeFromCode(const std::string& code) { return Lookup(kHKBusiness, code, 0); }

// 83 has a code in the table, but this direction gives "" for it.
const char* HGTBusinessTypeToCode(int32_t value) { return value == 83 ? "" : Reverse(kHKBusiness, value); }

const char* HKBusinessTypeToCode(int32_t value) { return Reverse(kHKBusiness, value); }

// Compares a 3-character prefix, like the business codes.
int32_t HGTNoticeTypeFromCode(const char* code) {
  if (code == nullptr) return 0;
  for (const CodeValue& row : kHKNotice)
    if (strncmp(code, row.code, 3) == 0) return row.value;
  return 0;
}

const char* HGTNoticeTypeToCode(int32_t value) { return Reverse(kHKNotice, value); }

int32_t HKDeclareTypeFromCode(const std::string& code) { return Lookup(kHKDeclare, code, 0); }

const char* HKDeclareTypeToCode(int32_t value) { return Reverse(kHKDeclare, value); }

int32_t HKRightsCategoryFromCode(const std::string& code) {
  static const CodeValue kRows[] = {{"HL", 1}, {"S", 2}, {"P", 3}, {"GG", 4}};
  return Lookup(kRows, code, 0);
}

int32_t HKSecurityCategoryFromCode(const std::string& code) {
  static const CodeValue kRows[] = {{"PT", 1}, {"PG", 2}, {"PZ", 3}};
  return Lookup(kRows, code, 0);
}

int32_t HKCirculationTypeFromCode(const std::string& code) {
  static const CodeValue kRows[] = {{"0", 1}, {"N", 2}};
  return Lookup(kRows, code, 0);
}

// ---------------------------------------------------------------- QC and Qyt

int32_t VoucherTypeFromCode(const std::string& code) {
  // Any code not listed, empty included, gives 2.
  static const CodeValue kRows[] = {{"6", 1}, {"3", 3}, {"2", 4}};
  return Lookup(kRows, code, 2);
}

namespace {
// Only the first character of the second column is used. The two tables share texts such as "db",
// but each maps them to a different character.
const char* const kQytEnTypes[][2] = {{"1", "1"},   {"2", "2"},    {"3", "3"},   {"db", "4"},
                                      {"yb", "5"},  {"bb", "6"},   {"dbb", "7"}, {"zq", "8"},
                                      {"yqzq", "9"}, {"dzq", "a"}, {"bbzq", "b"}};
const char* const kQytDirections[][2] = {{"b", "b"},   {"by", "c"},    {"s", "d"},   {"db", "e"},
                                         {"yb", "f"},  {"bb", "g"},    {"dbb", "h"}, {"zq", "i"},
                                         {"yqzq", "j"}, {"dzq", "k"}, {"bbzq", "m"}};
}  // namespace

// An unknown text gives ' '.
char QytEnTypeFromText(const std::string& text) {
  for (const auto& row : kQytEnTypes)
    if (text == row[0]) return row[1][0];
  return ' ';
}

// A value with no row gives "".
const char* QytEnTypeToText(char value) {
  for (const auto& row : kQytEnTypes)
    if (value == row[1][0]) return row[0];
  return "";
}

// Works like QytEnTypeFromText but uses the direction table; an unknown text gives ' '.
char QytDirectionFromText(const std::string& text) {
  for (const auto& row : kQytDirections)
    if (text == row[0]) return row[1][0];
  return ' ';
}

}  // namespace ZOR
