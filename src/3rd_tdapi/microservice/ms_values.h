// Value formats and code tables of the micro-service back end (internal).
//
// The micro-services speak the back end's own vocabulary (dates as integers
// or dashed texts, "03"-prefixed customer and fund numbers, one-character
// market codes, buy/sell flags, order states, Hong Kong connect codes); the
// interface structs speak the library's (market names, biz_common enum
// values, single characters). These free functions translate between them.
// All are reentrant; the date functions use the thread-safe local-time
// breakdown. Unknown codes give the table's default, never an error.
#pragma once

#include <cstdint>
#include <string>

namespace ZOR {

class TraderCommonImpl;

// ---- texts ----
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string SubstrBetween(const std::string& text, const char* marker, const char* end, bool keep_marker);
// The value of "key:" (or "key=") in a terminal-information text, up to end.
std::string GetTerminalInfoValue(const std::string& text, const char* key, const char* end, bool keep_marker);

// ---- identifiers ----
// Up to 12 characters: "03" and the number in 12 digits; longer: unchanged.
std::string FormatUserCode(const char* text);
// The fund account number of the back end from an account and its organisation.
std::string FormatFundId(const char* account, const char* org);
std::string Last12Digits(const std::string& text);
int CopyCustId(TraderCommonImpl* session, std::string* out);
void CopyUserCode(TraderCommonImpl* session, std::string* out);
// The C library's reading of a 64-bit decimal (blanks, sign, digits; 0 when none).
int64_t DecimalValue(const std::string& text);

// ---- dates and times (local time) ----
std::string FormatDate(int32_t date, char separator);
int32_t TodayDate();
int64_t DateTimeToTimeT(int32_t date, int32_t time);
// The calendar date `days` days before `date` (counted in calendar days, so a
// summer-time change in between shifts nothing).
int32_t ShiftDateDays(int32_t date, int32_t days);
int32_t NowTimeHundredths();
int64_t ParseDateTimeText(const std::string& text);
// The same computations on a given clock (seconds and milliseconds since 1970).
int32_t DateOfTime(int64_t seconds);
int32_t HundredthsOfTime(int64_t seconds, int32_t millis);

// ---- markets and currencies ----
const char* MsMarketCodeToName(const std::string& code);
const char* MarketNameToMsCode(const char* name);
const char* MarketTypeToMsCode(int32_t value);
void MarketsToMsCodes(const char* names, std::string* out, const char* separator);
int32_t CurrencyTypeFromText(const std::string& code);
std::string CurrencyTypeToText(int32_t value);

// ---- orders ----
int32_t BsFlagCharToOrderSide(char flag, char credit);
int32_t BsFlagToOrderSide(const char* flag, char credit);
int32_t BsFlagToOrderType(const char* flag);
int32_t OrderStatusFromCode(const std::string& code);
int32_t CancelFlagFromCode(const std::string& code);
int32_t StkPropertyFromCode(const std::string& code);
int32_t BusiTypeCodeToEnum(const std::string& code);

// ---- Hong Kong connect ----
int32_t HGTBusinessTypeFromCode(const char* code);
int32_t HKBusinessTypeFromCode(const std::string& code);
const char* HGTBusinessTypeToCode(int32_t value);
const char* HKBusinessTypeToCode(int32_t value);
int32_t HGTNoticeTypeFromCode(const char* code);
const char* HGTNoticeTypeToCode(int32_t value);
int32_t HKDeclareTypeFromCode(const std::string& code);
const char* HKDeclareTypeToCode(int32_t value);
int32_t HKRightsCategoryFromCode(const std::string& code);
int32_t HKSecurityCategoryFromCode(const std::string& code);
int32_t HKCirculationTypeFromCode(const std::string& code);

// ---- QC and Qyt ----
int32_t VoucherTypeFromCode(const std::string& code);
char QytEnTypeFromText(const std::string& text);
const char* QytEnTypeToText(char value);
char QytDirectionFromText(const std::string& text);

}  // namespace ZOR
