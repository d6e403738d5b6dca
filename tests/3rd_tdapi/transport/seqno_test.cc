// Sequence numbers and message GUIDs.
#include "3rd_tdapi/transport/seqno.h"

#include <gtest/gtest.h>

#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <ctime>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "3rd_tdapi/transport/process_state.h"
#include "3rd_tdapi/transport/thread_uuid.h"

namespace ZOR {
namespace {

TEST(SeqnoTest, StartsFromTheTimeAtLoadAndCountsUp) {
  // The first number handed out in this process is hhmmss000 of the load time.
  int32_t first = SeqnoGenerator();
  EXPECT_EQ(0, first % 1000);
  int hhmmss = first / 1000;
  EXPECT_LT(hhmmss % 100, 60);
  EXPECT_LT(hhmmss / 100 % 100, 60);
  EXPECT_LT(hhmmss / 10000, 24);
  EXPECT_EQ(first + 1, SeqnoGenerator());
  EXPECT_EQ(first + 2, SeqnoGenerator());
}

TEST(SeqnoTest, EightThreadsNeverShareANumber) {
  constexpr int kThreads = 8, kEach = 20000;
  std::vector<std::vector<int32_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      got[t].reserve(kEach);
      for (int i = 0; i < kEach; ++i) got[t].push_back(SeqnoGenerator());
    });
  for (auto& th : threads) th.join();
  std::vector<int32_t> all;
  for (auto& g : got) {
    EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));  // each thread sees them grow
    all.insert(all.end(), g.begin(), g.end());
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
  EXPECT_EQ(static_cast<int32_t>(all.size() - 1), all.back() - all.front());  // no gaps either
}

TEST(SeqnoTest, WrapsThroughMinusOneWithoutOverflow) {
  ProcessState& ps = Process();
  {
    std::lock_guard<std::mutex> lock(ps.seqno_mutex);
    ps.seqno = 2147483647u;  // INT32_MAX: the next one is INT32_MIN, not undefined
  }
  EXPECT_EQ(INT32_MAX, SeqnoGenerator());
  EXPECT_EQ(INT32_MIN, SeqnoGenerator());
  {
    std::lock_guard<std::mutex> lock(ps.seqno_mutex);
    ps.seqno = UINT32_MAX;  // -1: a fresh time-derived value
  }
  int32_t fresh = SeqnoGenerator();
  EXPECT_GE(fresh, 0);
  EXPECT_EQ(0, fresh % 1000);
  EXPECT_EQ(fresh + 1, SeqnoGenerator());
}

TEST(GuidTest, ThirtyTwoLowercaseHexDigitsOfAVersion4Uuid) {
  std::set<std::string> seen;
  const std::regex form("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
  for (int i = 0; i < 1000; ++i) {
    std::string g = NewHtppGuid();
    ASSERT_TRUE(std::regex_match(g, form)) << g;
    seen.insert(g);
  }
  EXPECT_EQ(1000u, seen.size());
}

// Every thread draws from its own generator: the draws of many threads are
// still all different (a generator seeded like another would repeat its
// sequence), and each is a version-4 UUID in both text forms.
TEST(GuidTest, ThreadsDrawDistinctVersion4Uuids) {
  constexpr int kThreads = 16;
  constexpr int kPerThread = 2000;
  std::vector<std::vector<std::string>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < kPerThread; ++i) drawn[t].push_back(NewHtppGuid());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  const std::regex form("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
  for (const auto& list : drawn) {
    for (const std::string& g : list) {
      ASSERT_TRUE(std::regex_match(g, form)) << g;
      all.insert(g);
    }
  }
  EXPECT_EQ(all.size(), size_t{kThreads} * kPerThread);

  char dashed[kDashedUuidTextLen + 1] = {};
  char plain[kGuidHexLen + 1] = {};
  const boost::uuids::uuid u = ThreadRandomUuid();
  WriteUuidDashed(u, dashed);
  WriteUuidHex(u, plain);
  EXPECT_TRUE(std::regex_match(
      dashed, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << dashed;
  std::string undashed(dashed);
  undashed.erase(std::remove(undashed.begin(), undashed.end(), '-'), undashed.end());
  EXPECT_EQ(undashed, plain);
}

// Every byte value, each in one of the GUID's places, is written as boost writes it.
TEST(ThreadUuid, HexOfEveryByteValueMatchesBoost) {
  for (int first = 0; first < 256; first += 16) {
    boost::uuids::uuid u;
    for (int i = 0; i < 16; ++i) u.data[i] = static_cast<uint8_t>(first + (i * 7 + first / 16) % 16);
    char plain[kGuidHexLen + 1] = {};
    WriteUuidHex(u, plain);
    std::string expected = boost::uuids::to_string(u);
    expected.erase(std::remove(expected.begin(), expected.end(), '-'), expected.end());
    EXPECT_EQ(expected, plain);
  }
}

}  // namespace
}  // namespace ZOR
