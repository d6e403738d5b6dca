// Readings of the services' number texts. The inputs beyond the int64 range
// (1e300, inf, a 1e10 scale of 1e9, long digit strings) would be undefined
// as a plain double-to-integer conversion; the sanitizer run checks that
// none of them is.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "3rd_tdapi/microservice/ms_numbers.h"

namespace ZOR {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(ScaledDecimal, RoundsHalfAwayFromZeroAndHoldsTheLimits) {
  struct Case {
    const char* text;
    int exponent;
    int64_t want;
  } cases[] = {
      {"3.55555", 4, 35556},           // x.5 after scaling: away from zero
      {"-3.55555", 4, -35556},
      {"1.005", 2, 101},               // 100.5 exactly, not 100.4999... of a double product
      {"0.0325", 4, 325},
      {"0.8765432", 8, 87654320},
      {"1.5", 10, 15000000000},
      {"  12.5xyz", 0, 13},            // leading blanks, reading stops at the first other character
      {".5", 0, 1},
      {"5.", 0, 5},
      {"-0.5", 0, -1},
      {"2.5e-1", 4, 2500},
      {"1000000000", 10, kMax},        // 1e19 > INT64_MAX
      {"-1000000000", 10, kMin},
      {"1e300", 4, kMax},
      {"-1e300", 4, kMin},
      {"inf", 4, kMax},
      {"-infinity", 8, kMin},
      {"nan", 4, 0},
      {"1e99999999999999999999", 4, kMax},
      {"1e-99999999999999999999", 4, 0},
      {"123456789012345678901234567890", 0, kMax},
      {"9223372036854775807", 0, kMax},
      {"", 4, 0},
      {"abc", 4, 0},
      {"-", 4, 0},
      {"e5", 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaledDecimal(c.text, c.exponent), c.want) << c.text << " e" << c.exponent;
}

TEST(ScaledDecimal, ThenTimesHundredSaturatesToo) {
  EXPECT_EQ(SaturatingMul(ScaledDecimal("0.0325", 4), 100), 32500);
  EXPECT_EQ(SaturatingMul(ScaledDecimal("1e15", 4), 100), kMax);
  EXPECT_EQ(SaturatingMul(ScaledDecimal("-1e15", 4), 100), kMin);
  EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
  EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
  EXPECT_EQ(SaturatingAdd(2147483647, 1), 2147483648LL);
}

TEST(QytTimes, DateTimeSplitAndEntrustTime) {
  struct Case {
    const char* text;
    int32_t date;
    int32_t time;
  } cases[] = {
      {"2022-09-16 09:30:05", 20220916, 93005},
      {"2022/09/16 09:30:05", -1, 93005},
      {"2022-09-16", 20220916, 0},
      {"2022-09-16 9:30", 20220916, -1},
      {" 09:30:05", 0, 93005},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    QytDateTime got = SplitQytDateTime(c.text);
    EXPECT_EQ(got.date, c.date) << c.text;
    EXPECT_EQ(got.time, c.time) << c.text;
  }
  EXPECT_EQ(QytEntrustTime("2022-09-16 09:30:05"), 93005000);
  EXPECT_EQ(QytEntrustTime("  09:30:05  "), 93005000);
  EXPECT_EQ(QytEntrustTime("09:30"), -1000);
  EXPECT_EQ(QytEntrustTime(""), 0);
  EXPECT_EQ(QytEntrustTime("   "), 0);
}

TEST(PageAndSize, ReadsTwoNumbersInSixtyFourBits) {
  int64_t page = 0, size = 0;
  ASSERT_TRUE(ParsePageAndSize("2|100", &page, &size));
  EXPECT_EQ(page, 2);
  EXPECT_EQ(size, 100);
  ASSERT_TRUE(ParsePageAndSize(" 2147483647| 100", &page, &size));
  EXPECT_EQ(page, 2147483647);
  ASSERT_TRUE(ParsePageAndSize("99999999999999999999|-3", &page, &size));
  EXPECT_EQ(page, kMax);
  EXPECT_EQ(size, -3);
  for (const char* bad : {"", "abc", "3", "3|", "3 |4", "|4", "3|x"})
    EXPECT_FALSE(ParsePageAndSize(bad, &page, &size)) << bad;
}

}  // namespace
}  // namespace ZOR
