// The network thread's task queue: many producers, one consumer.
#include "3rd_tdapi/transport/task_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace ZOR {
namespace {

struct Numbered : TaskNode {
  int producer = 0;
  int seq = 0;
};

TEST(TaskQueueTest, SingleThreadKeepsOrderAndIsIdleOnlyWhenEverythingWasPopped) {
  TaskQueue q;
  EXPECT_TRUE(q.Idle());
  EXPECT_EQ(nullptr, q.Pop());
  std::vector<Numbered> nodes(3);
  for (int round = 0; round < 2; ++round) {  // the queue is reused after it ran dry
    for (int i = 0; i < 3; ++i) {
      nodes[i].seq = i;
      q.Push(&nodes[i]);
      EXPECT_FALSE(q.Idle());
    }
    for (int i = 0; i < 3; ++i) {
      TaskNode* t = q.Pop();
      ASSERT_NE(nullptr, t);
      EXPECT_EQ(i, static_cast<Numbered*>(t)->seq);
      EXPECT_EQ(i == 2, q.Idle());
    }
    EXPECT_EQ(nullptr, q.Pop());
    EXPECT_TRUE(q.Idle());
  }
}

// Producers push while the consumer pops: nothing is lost, nothing is seen
// twice, and each producer's tasks come out in the order it pushed them.
TEST(TaskQueueTest, ConcurrentProducersLoseAndReorderNothing) {
  constexpr int kProducers = 4;
  constexpr int kEach = 20000;
  TaskQueue q;
  std::vector<std::unique_ptr<Numbered[]>> nodes;
  for (int p = 0; p < kProducers; ++p) nodes.emplace_back(new Numbered[kEach]);
  std::atomic<bool> go{false};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        nodes[p][i].producer = p;
        nodes[p][i].seq = i;
        q.Push(&nodes[p][i]);
      }
    });
  }
  go = true;
  std::vector<int> next(kProducers, 0);
  int popped = 0;
  while (popped < kProducers * kEach) {
    TaskNode* t = q.Pop();
    if (t == nullptr) {
      std::this_thread::yield();
      continue;
    }
    auto* n = static_cast<Numbered*>(t);
    ASSERT_GE(n->producer, 0);
    ASSERT_LT(n->producer, kProducers);
    ASSERT_EQ(next[n->producer], n->seq) << "producer " << n->producer;
    ++next[n->producer];
    ++popped;
  }
  for (auto& t : producers) t.join();
  EXPECT_EQ(nullptr, q.Pop());
  EXPECT_TRUE(q.Idle());
}

}  // namespace
}  // namespace ZOR
