// Pooled outgoing frames.
#include "3rd_tdapi/transport/msg_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace ZOR {
namespace {

// Counts what the pool asks of its factory.
struct CountingFactory : PoolableMsgFactory {
  int made = 0, destroyed = 0;
  Msg* makeObject() override {
    ++made;
    return PoolableMsgFactory::makeObject();
  }
  void destroyObject(Msg* m) override {
    ++destroyed;
    PoolableMsgFactory::destroyObject(m);
  }
};

TEST(MsgPoolTest, IdleFramesAreReusedFirstInFirstOutAndKeepTheirStrings) {
  auto factory = std::make_shared<CountingFactory>();
  auto pool = std::make_shared<GenericObjectPool<Msg>>(factory, 128, UINT64_MAX);
  Msg* a_ptr;
  Msg* b_ptr;
  {
    auto a = pool->borrowObject();
    auto b = pool->borrowObject();
    a_ptr = a.get();
    b_ptr = b.get();
    a->seqno = 5;
    a->msgtype = 900004;
    a->frame.assign(300, 'f');
    a.reset();  // a returns first
  }
  EXPECT_EQ(2u, pool->numIdle());
  auto first = pool->borrowObject();
  auto second = pool->borrowObject();
  EXPECT_EQ(a_ptr, first.get());
  EXPECT_EQ(b_ptr, second.get());
  EXPECT_EQ(2, first->activate_count);
  EXPECT_EQ(0, first->seqno);  // cleared on activation
  EXPECT_EQ(0, first->msgtype);
  EXPECT_EQ(300u, first->frame.size());  // strings are the sender's to assign
  EXPECT_EQ(2, factory->made);
}

TEST(MsgPoolTest, ReturnsBeyondTheIdleLimitAreDestroyed) {
  auto factory = std::make_shared<CountingFactory>();
  auto pool = std::make_shared<GenericObjectPool<Msg>>(factory, 128, UINT64_MAX);
  {
    std::vector<std::shared_ptr<Msg>> held;
    for (int i = 0; i < 128; ++i) held.push_back(pool->borrowObject());
  }
  EXPECT_EQ(128u, pool->numIdle());
  {
    std::vector<std::shared_ptr<Msg>> held;
    for (int i = 0; i < 200; ++i) held.push_back(pool->borrowObject());
    EXPECT_EQ(200u, pool->numActive());
    EXPECT_EQ(0u, pool->numIdle());
  }
  EXPECT_EQ(72, factory->destroyed);
  EXPECT_EQ(128u, pool->numIdle());
  EXPECT_EQ(128u, pool->numActive());
  // A frame marked invalid is destroyed on return.
  auto m = pool->borrowObject();
  m->valid = false;
  m.reset();
  EXPECT_EQ(73, factory->destroyed);
  EXPECT_EQ(127u, pool->numActive());
}

TEST(MsgPoolTest, ActiveLimitYieldsEmptyPointerAndBorrowedFrameOutlivesPool) {
  auto pool = std::make_shared<GenericObjectPool<Msg>>(nullptr, 4, 1);
  auto one = pool->borrowObject();
  ASSERT_TRUE(one);
  EXPECT_FALSE(pool->borrowObject());
  std::weak_ptr<GenericObjectPool<Msg>> weak = pool;
  pool.reset();
  EXPECT_FALSE(weak.expired());  // kept by the frame's deleter
  one.reset();
  EXPECT_TRUE(weak.expired());
}

TEST(MsgPoolTest, ProcessPoolIsSharedAndMadeOnce) {
  auto a = MsgPool();
  auto b = MsgPool();
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
}

}  // namespace
}  // namespace ZOR
