// Converters between the back end's codes and the interface's values. The
// date functions run with TZ pinned: Asia/Shanghai (the back end's zone) and
// Europe/Berlin (summer time, where a day is not always 86400 seconds).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "3rd_tdapi/microservice/ms_values.h"

namespace ZOR {
namespace {

// Sets TZ for the lifetime of one object and puts the previous state back when it is destroyed. If
// TZ was set before, it gets its old value back; if it was not set, it is unset again. Each change
// is followed by tzset so the local-time functions see it. Declaring a PinnedZone at the top of a
// test keeps the zone from leaking into later tests.
class PinnedZone {
 public:
  explicit PinnedZone(const char* zone) {
    // The value is copied into old_ before setenv runs, because setenv may overwrite the storage
    // that getenv's pointer refers to.
    const char* old = getenv("TZ");
    // had_ tells the destructor whether to restore a value or unset TZ.
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    // Without tzset the C library can keep using the zone it loaded earlier.
    tzset();
  }
  ~PinnedZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Inputs of up to 12 characters come out as "03" plus the number padded to 12 digits, as in
// "123456" -> "03" + "000000123456". Longer inputs come out unchanged. Empty or non-numeric input
// gives the all-zero form.
TEST(MsValues, UserCodeFundIdAndDigits) {
  struct Case {
    const char* in;
    const char* out;
  } user[] = {{"123456", "03000000123456"},
              {"000000123456", "03000000123456"},  // 12 characters: reformatted
              {"1234567890123", "1234567890123"},  // 13: unchanged
              {"", "03000000000000"},
              {"abc", "03000000000000"},
              {"999999999999", "03999999999999"}};
  for (const Case& c : user) EXPECT_EQ(FormatUserCode(c.in), c.out) << c.in;

  // The account length picks the form. Up to 13 characters gives "03", the org padded to 4, then
  // the account padded to 10: "12" and "5678" give "03" "0012" "0000005678". With 14 or 15
  // characters it is "03" plus the account. With 16 the account is left as it is.
  struct Fund {
    const char* account;
    const char* org;
    const char* out;
  } fund[] = {{"5678", "12", "0300120000005678"},
              {"1234567890123", "7", "0300071234567890123"},  // 13: long format
              {"12345678901234", "7", "0312345678901234"},    // 14: "03" prefix
              {"123456789012345", "7", "03123456789012345"},  // 15
              {"1234567890123456", "7", "1234567890123456"},  // 16: unchanged
              // A long org and account still give at most 23 characters.
              {"9999999999999", "2147483647", "03214748364799999999999"}};
  // In the last case "03" plus the ten-digit org leaves room for only 11 of the 13 account digits,
  // so the result is cut to 23 characters.
  for (const Fund& c : fund) EXPECT_EQ(FormatFundId(c.account, c.org), c.out) << c.account;

  // Last12Digits keeps the last 12 characters and then drops leading zeros. "0042" is shorter than
  // 12, so only its zeros go. The 16-digit input loses its first four digits.
  EXPECT_EQ(Last12Digits("000123456789012"), "123456789012");
  EXPECT_EQ(Last12Digits("0042"), "42");
  EXPECT_EQ(Last12Digits("9123456789012345"), "456789012345");
}

TEST(MsValues, TextsAndTerminalInformation) {
  // The fourth argument decides whether the start marker is kept in the result. An empty end
  // marker takes the rest of the text. A missing or null start marker returns the whole input.
  EXPECT_EQ(SubstrBetween("a:b;c", ":", ";", false), "b");
  EXPECT_EQ(SubstrBetween("a:b;c", ":", ";", true), ":b");
  EXPECT_EQ(SubstrBetween("a:b", ":", "", false), "b");
  EXPECT_EQ(SubstrBetween("abc", "x", ";", false), "abc");
  EXPECT_EQ(SubstrBetween("abc", nullptr, ";", false), "abc");
  std::string info = "IIP:1.2.3.4;MAC:00E04C680001^PC1;HD:XYZ";
  // The key may be followed by ':' or '=', and the value runs to the separator. '^' is not a
  // separator, so "^PC1" stays in the value.
  EXPECT_EQ(GetTerminalInfoValue(info, "MAC", ";", false), "00E04C680001^PC1");
  EXPECT_EQ(GetTerminalInfoValue("MAC=AB;X", "MAC", ";", false), "AB");
  EXPECT_EQ(GetTerminalInfoValue("nothing", "MAC", ";", false), "nothing");
  // FormatString cuts its output to 1023 characters, whatever the size of the argument.
  std::string big(5000, 'x');
  EXPECT_EQ(FormatString("%s", big.c_str()).size(), 1023u);
}

TEST(MsValues, DatesInTheBackEndsZone) {
  // Shanghai has no summer time, so every day here is 86400 seconds long.
  PinnedZone zone("Asia/Shanghai");
  EXPECT_EQ(FormatDate(20220916, '-'), "2022-09-16");
  EXPECT_EQ(FormatDate(20220916, '/'), "2022/09/16");
  // A positive count moves back in time. 2022 is not a leap year, so one day before 03-01 is
  // 02-28; in 2024 it is 02-29.
  EXPECT_EQ(ShiftDateDays(20220301, 1), 20220228);
  // 90 days back from 09-16: 16 days of September, 31 of August and 31 of July make 78, and 12
  // more reach 06-18.
  EXPECT_EQ(ShiftDateDays(20220916, 90), 20220618);
  EXPECT_EQ(ShiftDateDays(20240301, 1), 20240229);
  EXPECT_EQ(ShiftDateDays(20220105, 10), 20211226);
  // 2022-09-16 09:30:00 +08:00 is 1663291800.
  EXPECT_EQ(DateTimeToTimeT(20220916, 93000), 1663291800);
  EXPECT_EQ(DateOfTime(1663291800), 20220916);
  // 1663291815 is 09:30:15 local time. 678 ms becomes 67 hundredths, which gives HHMMSScc =
  // 9301567.
  EXPECT_EQ(HundredthsOfTime(1663291815, 678), 9301567);  // truncated, not rounded
  int32_t today = TodayDate();
  EXPECT_GT(today, 20200101);
  // TodayDate has to agree with DateOfTime applied to the current time.
  EXPECT_EQ(today, DateOfTime(time(nullptr)));
  int32_t now = NowTimeHundredths();
  EXPECT_GE(now, 0);
  // HHMMSScc never reaches 24000000, because the hour is at most 23.
  EXPECT_LT(now, 24000000);
}

TEST(MsValues, DateShiftIsCountedInCalendarDays) {
  // Summer time began on 2022-03-27 and ended on 2022-10-30 in Berlin: a
  // shift by seconds lands a day off on one side or the other.
  PinnedZone zone("Europe/Berlin");
  // Counting 86400 seconds back from local midnight of 2022-03-28 would reach 03-26 23:00, since
  // 03-27 has only 23 hours. Counting in calendar days gives 03-27.
  EXPECT_EQ(ShiftDateDays(20220328, 1), 20220327);
  EXPECT_EQ(ShiftDateDays(20220328, 2), 20220326);
  EXPECT_EQ(ShiftDateDays(20221031, 1), 20221030);
  EXPECT_EQ(ShiftDateDays(20221101, 2), 20221030);
  EXPECT_EQ(ShiftDateDays(20220628, 90), 20220330);
  // A negative count moves forward: 30 days after 03-01 is 03-31.
  EXPECT_EQ(ShiftDateDays(20220301, -30), 20220331);
}

// Each text becomes YYYYMMDDHHMMSS as an int64. A part that cannot be read counts as -1 in its
// place: a bad date gives -1 * 1000000 + 93000, and a bad time gives date * 1000000 - 1.
TEST(MsValues, DateTimeTexts) {
  struct Case {
    const char* text;
    int64_t value;
  } cases[] = {{"2022-09-16 09:30:00", 20220916093000LL},
               {"2022-09-16", 20220916000000LL},
               {"", 0},
               {"bad 09:30:00", -1000000LL + 93000},
               {"2022-09-16 bad", 20220916000000LL - 1}};
  for (const Case& c : cases) EXPECT_EQ(ParseDateTimeText(c.text), c.value) << c.text;
}

TEST(MsValues, MarketsAndCurrencies) {
  struct Name {
    const char* code;
    const char* name;
  } names[] = {{"1", "SH"},   {"2", "SZ"},   {"3", "SSEB"}, {"4", "SZSEB"}, {"5", "SHHK"},
               {"S", "SZHK"}, {"s", "SZHK"}, {"6", "SZHK"}, {"9", "NEEQ"},  {"7", ""},
               {"", ""},      {"11", ""}};
  // "S", "s" and "6" all mean SZHK. An unknown, empty or two-character code gives "".
  for (const Name& c : names) EXPECT_STREQ(MsMarketCodeToName(c.code), c.name) << c.code;
  // The name lookup ignores case. SZHK maps back to "6", not "S". NEEQ has no code in this
  // direction.
  EXPECT_STREQ(MarketNameToMsCode("sz"), "2");
  EXPECT_STREQ(MarketNameToMsCode("SZHK"), "6");
  EXPECT_STREQ(MarketNameToMsCode("NEEQ"), "");
  // The two arrays go together index by index; type 7 has no code.
  const int types[] = {1, 2, 3, 4, 5, 6, 8, 12, 13, 14, 7};
  const char* codes[] = {"1", "2", "A", "D", "C", "B", "H", "5", "6", "E", ""};
  for (size_t i = 0; i < sizeof(types) / sizeof(types[0]); ++i)
    EXPECT_STREQ(MarketTypeToMsCode(types[i]), codes[i]) << types[i];

  struct List {
    const char* names;
    const char* sep;
    const char* out;
  } lists[] = {{"SH, SZHK", nullptr, "1,6"}, {"SH,XX,SZ", ",", "1,,2"}, {"", ",", ""},
               {"SH", ",", "1"},           {"SH,SZ", "|", "1|2"},   {"SH,SZ", "", "1,2"}};
  // MarketsToMsCodes appends to out, so "pre:" must stay in front. Names are split on commas with
  // spaces trimmed. An unknown name leaves an empty slot ("1,,2"). A null or empty separator means
  // ",".
  for (const List& c : lists) {
    std::string out = "pre:";
    MarketsToMsCodes(c.names, &out, c.sep);
    EXPECT_EQ(out, std::string("pre:") + c.out) << c.names;
  }

  // Only upper-case texts are known. Anything else gives 0, and 0 gives back "".
  EXPECT_EQ(CurrencyTypeFromText("CNY"), 1);
  EXPECT_EQ(CurrencyTypeFromText("HKD"), 2);
  EXPECT_EQ(CurrencyTypeFromText("USD"), 3);
  EXPECT_EQ(CurrencyTypeFromText("cny"), 0);
  EXPECT_EQ(CurrencyTypeToText(2), "HKD");
  EXPECT_EQ(CurrencyTypeToText(0), "");
}

TEST(MsValues, BuySellFlagsAndStates) {
  struct Side {
    const char* flag;
    char credit;
    int side;
  } sides[] = {{"B", '0', 1},  {"0B", '0', 1}, {"a", '1', 13}, {"S", '1', 21}, {"B", '2', 20}, {"r", '2', 14},
               {"B", '3', 0},  {"1", '9', 17}, {"2", '0', 18}, {"[", '1', 22}, {"]", '0', 30}, {"s", '0', 24},
               {"t", '2', 25}, {"P", '0', 27}, {"1b", '0', 28}, {"1s", '7', 29}, {"", '0', 0}, {"Z", '0', 0},
               {"1bx", '0', 0}};
  for (const Side& c : sides) EXPECT_EQ(BsFlagToOrderSide(c.flag, c.credit), c.side) << c.flag << c.credit;

  struct Type {
    const char* flag;
    int type;
  } types[] = {{"B", 1}, {"0a", 2}, {"g", 3}, {"d", 4}, {"r", 5}, {"c", 6}, {"j", 7}, {".", 9},
               {"`", 9}, {"m", 10}, {"o", 11}, {"1bx", 1}, {"1s", 1}, {"k", 0}, {"", 0}, {"2b", 0}};
  for (const Type& c : types) EXPECT_EQ(BsFlagToOrderType(c.flag), c.type) << c.flag;

  const char* status_codes[] = {"0", "1x", "A", "2", "B", "3", "4", "5", "6", "7", "8", "9", "C", ""};
  const int statuses[] = {1, 1, 1, 2, 2, 6, 6, 8, 7, 3, 4, 9, 0, 0};
  for (size_t i = 0; i < sizeof(statuses) / sizeof(statuses[0]); ++i)
    EXPECT_EQ(OrderStatusFromCode(status_codes[i]), statuses[i]) << status_codes[i];

  EXPECT_EQ(CancelFlagFromCode("0"), 1);
  EXPECT_EQ(CancelFlagFromCode("1"), 2);
  EXPECT_EQ(CancelFlagFromCode("01"), 0);
  EXPECT_EQ(StkPropertyFromCode("00"), 1);
  EXPECT_EQ(StkPropertyFromCode("10"), 9);
  EXPECT_EQ(StkPropertyFromCode("0A"), 16);
  EXPECT_EQ(StkPropertyFromCode("0Z"), 30);
  EXPECT_EQ(StkPropertyFromCode(""), 0);
  EXPECT_EQ(BusiTypeCodeToEnum("1"), 1);
  EXPECT_EQ(BusiTypeCodeToEnum("023"), 5);
  EXPECT_EQ(BusiTypeCodeToEnum("118"), 30);
  EXPECT_EQ(BusiTypeCodeToEnum("3"), 0);
  EXPECT_EQ(BusiTypeCodeToEnum("x"), 0);
}

TEST(MsValues, HongKongAndQytCodes) {
  EXPECT_EQ(HKBusinessTypeFromCode("H62"), 62);
  EXPECT_EQ(HKBusinessTypeFromCode("TPSB"), 83);
  EXPECT_EQ(HKBusinessTypeFromCode("H62x"), 0);
  EXPECT_EQ(HGTBusinessTypeFromCode("H62x"), 62);
  EXPECT_EQ(HGTBusinessTypeFromCode("QPSB1"), 81);
  EXPECT_EQ(HGTBusinessTypeFromCode(nullptr), 0);
  EXPECT_STREQ(HGTBusinessTypeToCode(83), "");
  EXPECT_STREQ(HKBusinessTypeToCode(83), "TPSB");
  EXPECT_STREQ(HGTBusinessTypeToCode(80), "SGBG");
  EXPECT_EQ(HGTNoticeTypeFromCode("H12"), 2);
  EXPECT_EQ(HGTNoticeTypeFromCode("H14zz"), 14);
  EXPECT_STREQ(HGTNoticeTypeToCode(2), "H12");
  EXPECT_STREQ(HGTNoticeTypeToCode(12), "");
  EXPECT_EQ(HKDeclareTypeFromCode("WT"), 11);
  EXPECT_STREQ(HKDeclareTypeToCode(13), "CD");
  EXPECT_EQ(HKRightsCategoryFromCode("GG"), 4);
  EXPECT_EQ(HKSecurityCategoryFromCode("PZ"), 3);
  EXPECT_EQ(HKCirculationTypeFromCode("N"), 2);
  EXPECT_EQ(HKCirculationTypeFromCode(""), 0);
  EXPECT_EQ(VoucherTypeFromCode(""), 2);
  EXPECT_EQ(VoucherTypeFromCode("6"), 1);
  EXPECT_EQ(QytEnTypeFromText("dzq"), 'a');
  EXPECT_EQ(QytEnTypeFromText("DZQ"), ' ');
  EXPECT_STREQ(QytEnTypeToText('b'), "bbzq");
  EXPECT_STREQ(QytEnTypeToText('z'), "");
  EXPECT_EQ(QytDirectionFromText("bbzq"), 'm');
  EXPECT_EQ(QytDirectionFromText("BB"), ' ');
}

}  // namespace
}  // namespace ZOR
