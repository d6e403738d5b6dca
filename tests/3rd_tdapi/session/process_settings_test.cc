// Process-wide settings and the market table.
#include "3rd_tdapi/session/process_settings.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>

#include "3rd_tdapi/transport/process_state.h"

namespace ZOR {
namespace {

TEST(MarketTableTest, CodesNeedTheTableAndIgnoreCase) {
  // Before the first login fills the table every name gives 0 (when the
  // whole program runs in one process, an earlier test may have filled it).
  bool filled;
  {
    std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
    // Emptiness is read under the login mutex, the same way OrderSession checks it before filling
    // the table.
    filled = !SessionProcess().market_codes.empty();
  }
  if (!filled) {
    EXPECT_EQ(0, GetMarketCode("SH"));
  }
  // From here on the table is filled, so the lookups below hold in any test order.
  MarketCodeTable();
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"SH", 1},     {"sh", 1},      {"Sh", 1},      {"SZ", 2},  {"cffex", 3}, {"HK", 7},
               {"NEEQ", 15},  {"SZSEB", 17},  {"SSECF", 21},  {"hkeec", 23}, {"SHO", 0}, {"", 0},
               {"SH ", 0}};
  // Lookup ignores case ("sh" and "Sh" give 1) but takes no prefix or padding: "SHO", "SH " and
  // the empty name all give 0.
  for (const Case& c : cases) EXPECT_EQ(c.code, GetMarketCode(c.name)) << c.name;
  EXPECT_EQ(0, GetMarketCode(nullptr));
  // Numbers to names: a table of its own, working before any login.
  for (int n = -1; n <= 30; ++n) {
    const char* name = GetMarketName(n);
    if (*name != '\0') {
      EXPECT_EQ(n, GetMarketCode(name)) << n;
    }
  }
  EXPECT_STREQ("", GetMarketName(14));
  EXPECT_STREQ("", GetMarketName(0));
  EXPECT_STREQ("SZSECF", GetMarketName(22));
}

TEST(SettingsTest, LogConfigKeepsWhatIsNotGiven) {
  SessionProcessState& s = SessionProcess();
  // Level 2 gives "warn" and 5 gives "off"; a null path and the levels 6 and -1 leave the old
  // values, but an empty path is taken.
  SetLogConfig("/var/log/app", 2);
  EXPECT_EQ("/var/log/app", s.log_path);
  EXPECT_EQ("warn", s.log_level);
  SetLogConfig(nullptr, 6);  // neither changes
  EXPECT_EQ("/var/log/app", s.log_path);
  EXPECT_EQ("warn", s.log_level);
  SetLogConfig("", 5);
  EXPECT_EQ("", s.log_path);
  EXPECT_EQ("off", s.log_level);
  SetLogConfig(nullptr, -1);
  EXPECT_EQ("off", s.log_level);
}

TEST(SettingsTest, RetryIntervalOnlyGrowsAndCountTakesAnyValue) {
  EXPECT_EQ(5, LoginRetryInterval());
  EXPECT_EQ(5, LoginRetryCount());
  // The interval takes only values above the current one: 3 and 5 are ignored, 10 is taken, then 7
  // is ignored.
  SetLoginRetryInterval(3);
  EXPECT_EQ(5, LoginRetryInterval());
  SetLoginRetryInterval(5);
  EXPECT_EQ(5, LoginRetryInterval());
  SetLoginRetryInterval(10);
  EXPECT_EQ(10, LoginRetryInterval());
  SetLoginRetryInterval(7);
  EXPECT_EQ(10, LoginRetryInterval());
  SetLoginRetryCount(-1);
  EXPECT_EQ(-1, LoginRetryCount());
  SetLoginRetryCount(0);
  EXPECT_EQ(0, LoginRetryCount());
}

TEST(SettingsTest, MessageLoggingIsOnFromTheStart) {
  EXPECT_TRUE(CriticalMsgLog());
  SetCriticalMsgLog(false);
  EXPECT_FALSE(CriticalMsgLog());
  SetCriticalMsgLog(true);
  EXPECT_TRUE(CriticalMsgLog());
}

TEST(SettingsTest, ReconnectSettingsTakeOnlyValidValues) {
  ReconnectSettings& r = Reconnect();
  EXPECT_EQ(20, r.max_connect.load());
  EXPECT_EQ(5, r.base_wait_sec.load());
  EXPECT_EQ(30, r.max_wait_sec.load());
  // A max_connect of 0 leaves all three values unchanged, while a max wait of 6 below a base of 7
  // is accepted.
  SetReconnectSettings(0, 4, 5);
  EXPECT_EQ(20, r.max_connect.load());
  EXPECT_EQ(5, r.base_wait_sec.load());
  EXPECT_EQ(30, r.max_wait_sec.load());
  SetReconnectSettings(3, 7, 6);
  EXPECT_EQ(3, r.max_connect.load());
  EXPECT_EQ(7, r.base_wait_sec.load());
  EXPECT_EQ(6, r.max_wait_sec.load());
  // Restores the defaults, since these settings are process-wide and later tests rely on them.
  SetReconnectSettings(20, 5, 30);
}

TEST(SettingsTest, ExeDirAndRequestGuids) {
  std::string dir = GetExeDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ('/', dir.back());
  // The directory ends in exactly one slash.
  EXPECT_NE('/', dir[dir.size() - 2]);
  std::string g = NewRequestGuid();
  // Thirty-two lowercase hex digits with version digit 4 at position 13 and a variant digit from 8
  // to b at position 17, the random UUID layout without dashes.
  EXPECT_TRUE(std::regex_match(g, std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << g;
  EXPECT_NE(g, NewRequestGuid());
  EXPECT_STREQ("27", kMicroServiceTarget);
}

}  // namespace
}  // namespace ZOR
