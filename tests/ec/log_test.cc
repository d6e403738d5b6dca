/*
 * Tests the console logger ec::prtlog. A message at or below the threshold is printed to stdout
 * with a microsecond timestamp and a three-letter level name, and Add returns the length of the
 * formatted text. A message above the threshold prints nothing and returns 0. LogLevelName maps
 * known levels and gives "ndf" for the rest.
 */
#include "ec/log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

namespace {

TEST(EcConsoleLog, LevelFilterAndNames) {
    struct Case {
        int level;
        const char* name;  // null: filtered out
    };
    // With threshold 20, levels 10, 20, 15 and -1 print and 25, 30 and 40 are dropped. Levels 15
    // and -1 have no name of their own, so they print as "ndf".
    const Case cases[] = {{10, "err"},   {20, "wrn"}, {30, nullptr}, {25, nullptr},
                          {40, nullptr}, {15, "ndf"}, {-1, "ndf"}};
    ec::prtlog log(20);
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        int n = log.Add(c.level, "value %d and %s", 42, "text");
        std::string out = testing::internal::GetCapturedStdout();
        if (c.name == nullptr) {
            EXPECT_EQ(n, 0) << "level " << c.level;
            EXPECT_EQ(out, "") << "level " << c.level;
            continue;
        }
        // The returned count covers only the formatted message, not the timestamp, the level tag
        // or the newline.
        EXPECT_EQ(n, static_cast<int>(strlen("value 42 and text"))) << "level " << c.level;
        // Month and day may have one or two digits, and the fraction of a second has six.
        std::regex line(R"(\[\d{4}/\d{1,2}/\d{1,2} \d{2}:\d{2}:\d{2}\.\d{6}\] \[)" +
                        std::string(c.name) + R"(\] value 42 and text\n)");
        EXPECT_TRUE(std::regex_match(out, line)) << "level " << c.level << ": " << out;
    }
}

TEST(EcConsoleLog, NamesOfEveryLevelAndThreshold) {
    struct Case {
        int level;
        const char* name;
    };
    const Case cases[] = {{10, "err"}, {20, "wrn"}, {30, "msg"}, {31, "mor"},
                          {40, "dbg"}, {0, "ndf"},  {41, "ndf"}};
    for (const Case& c : cases) EXPECT_STREQ(ec::LogLevelName(c.level), c.name);

    ec::prtlog log(40);
    ec::ilog& as_interface = log;
    EXPECT_EQ(as_interface.Open(), 0);
    EXPECT_EQ(as_interface.GetLevel(), 40);
    as_interface.SetLevel(10);
    EXPECT_EQ(as_interface.GetLevel(), 10);
    testing::internal::CaptureStdout();
    // After SetLevel(10), a level-20 message is above the threshold and is dropped.
    EXPECT_EQ(as_interface.Add(20, "hidden"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
