// Pooled outgoing frames.
#include "3rd_tdapi/transport/msg_pool.h"

#include <gtest/gtest.h>

#include <thread>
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

// What an idle frame holds, counted from the frame itself: the object and
// every string's heap buffer (libstdc++ keeps up to 15 characters inline).
uint64_t BytesOf(const Msg& m) {
  uint64_t n = sizeof(Msg);
  for (const std::string* s : {&m.frame, &m.cid, &m.msg_guid, &m.user_key})
    if (s->capacity() > 15) n += s->capacity() + 1;
  return n;
}

// Takes every idle frame out of `pool` and gives them back; their bytes.
uint64_t IdleFrameBytes(GenericObjectPool<Msg>& pool) {
  std::vector<Msg*> idle(pool.numIdle());
  size_t n = 0;
  while (n < idle.size()) n += pool.borrowBatch(idle.data() + n, idle.size() - n);
  uint64_t bytes = 0;
  for (Msg* m : idle) bytes += BytesOf(*m);
  pool.returnBatch(idle.data(), idle.size());
  return bytes;
}

// Idle frames are bounded in bytes as well as in number: a returned frame
// that would take them over the byte bound is freed, and a borrowed one
// makes room again.
TEST(MsgPoolTest, ReturnsBeyondTheIdleBytesAreDestroyed) {
  auto factory = std::make_shared<CountingFactory>();
  // Room for three frames with a 4000-byte buffer and one without.
  const uint64_t bound = 3 * (sizeof(Msg) + 4001) + sizeof(Msg);
  auto pool = std::make_shared<GenericObjectPool<Msg>>(factory, 128, UINT64_MAX, bound);
  std::vector<std::shared_ptr<Msg>> held;
  for (int i = 0; i < 5; ++i) {
    held.push_back(pool->borrowObject());
    held.back()->frame.reserve(4000);
  }
  held.resize(2);  // three go back: all fit
  EXPECT_EQ(3u, pool->numIdle());
  EXPECT_EQ(0, factory->destroyed);
  held[1]->frame.reserve(8000);
  held.resize(1);  // would exceed the bound: freed
  EXPECT_EQ(1, factory->destroyed);
  held[0]->frame.shrink_to_fit();
  held.clear();  // small: fits what is left
  EXPECT_EQ(4u, pool->numIdle());
  EXPECT_EQ(1, factory->destroyed);
  EXPECT_LE(pool->idleBytes(), bound);
  EXPECT_EQ(IdleFrameBytes(*pool), pool->idleBytes());

  held.push_back(pool->borrowObject());  // the oldest large frame leaves, making room
  EXPECT_EQ(bound - (sizeof(Msg) + 4001), pool->idleBytes());
  held.clear();  // and fits again
  EXPECT_EQ(1, factory->destroyed);
  EXPECT_EQ(bound, pool->idleBytes());
  EXPECT_EQ(IdleFrameBytes(*pool), pool->idleBytes());
}

// The process-wide pool: frames that each carried a request of the largest
// kept size go back, more of them than the byte bound allows; the idle
// frames then hold no more than the bound (once 2 GiB could stay).
TEST(MsgPoolTest, ProcessPoolBoundsTheBytesOfIdleFrames) {
  auto pool = MsgPool();
  ASSERT_NE(nullptr, pool);
  const size_t count = kMaxIdleFrameBytes / kMaxKeptFrameBytes + 64;
  ASSERT_LT(count, kMaxIdleFrames);  // the count bound alone would keep them all
  std::vector<Msg*> frames;
  std::thread([&] {
    for (size_t i = 0; i < count; ++i) {
      Msg* m = TakeFrame(pool);
      ASSERT_NE(nullptr, m);
      m->frame.reserve(kMaxKeptFrameBytes);
      frames.push_back(m);
    }
    ReturnFrameStock();
  }).join();
  {
    FrameReturns returns(pool);
    for (Msg* m : frames) returns.Add(m);
  }
  EXPECT_LE(IdleFrameBytes(*pool), kMaxIdleFrameBytes);
  EXPECT_EQ(pool->numActive(), pool->numIdle());

  // Leave the process pool without large buffers for the tests after this one.
  std::vector<Msg*> idle(pool->numIdle());
  size_t n = 0;
  while (n < idle.size()) n += pool->borrowBatch(idle.data() + n, idle.size() - n);
  for (Msg* m : idle) std::string().swap(m->frame);
  pool->returnBatch(idle.data(), idle.size());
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


TEST(MsgPoolTest, BatchesBorrowAndReturnUnderTheSameRulesAsSingleFrames) {
  auto factory = std::make_shared<CountingFactory>();
  auto pool = std::make_shared<GenericObjectPool<Msg>>(factory, 4, 7);
  Msg* got[8] = {};
  // Nothing idle: one new frame, not a batch of new ones.
  ASSERT_EQ(1u, pool->borrowBatch(got, 8));
  got[0]->seqno = 9;
  pool->returnBatch(got, 1);
  EXPECT_EQ(1u, pool->numIdle());
  {
    std::vector<std::shared_ptr<Msg>> held;
    for (int i = 0; i < 6; ++i) held.push_back(pool->borrowObject());
  }
  EXPECT_EQ(4u, pool->numIdle());  // two beyond the idle limit were destroyed
  EXPECT_EQ(2, factory->destroyed);
  // Idle frames only, each activated.
  ASSERT_EQ(4u, pool->borrowBatch(got, 8));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(0, got[i]->seqno);
    EXPECT_GE(got[i]->activate_count, 1);
  }
  EXPECT_EQ(0u, pool->numIdle());
  EXPECT_EQ(4u, pool->numActive());
  got[1]->valid = false;  // destroyed on return, like a single invalid frame
  got[4] = nullptr;       // a null entry is skipped
  pool->returnBatch(got, 5);
  EXPECT_EQ(3u, pool->numIdle());
  EXPECT_EQ(3u, pool->numActive());
  EXPECT_EQ(3, factory->destroyed);
  // The active limit holds for batches too.
  std::vector<std::shared_ptr<Msg>> held;
  for (int i = 0; i < 7; ++i) held.push_back(pool->borrowObject());
  EXPECT_EQ(0u, pool->borrowBatch(got, 8));
}

// A sending thread keeps a stock of frames, taken from the pool a batch at a
// time; the stock goes back when asked and when the thread ends.
TEST(MsgPoolTest, ThreadStockTakesBatchesAndGivesEverythingBack) {
  auto factory = std::make_shared<CountingFactory>();
  auto pool = std::make_shared<GenericObjectPool<Msg>>(factory, 128, UINT64_MAX);
  {
    std::vector<std::shared_ptr<Msg>> held;
    for (int i = 0; i < 100; ++i) held.push_back(pool->borrowObject());
  }
  ASSERT_EQ(100u, pool->numIdle());
  std::thread([&] {
    Msg* a = TakeFrame(pool);
    ASSERT_NE(nullptr, a);
    EXPECT_LT(pool->numIdle(), 99u);  // more than one frame left the pool at once
    const uint64_t idle_after_batch = pool->numIdle();
    KeepFrame(a);  // not sent: back into the stock
    EXPECT_EQ(a, TakeFrame(pool));
    for (int i = 0; i < 10; ++i) KeepFrame(TakeFrame(pool));
    EXPECT_EQ(idle_after_batch, pool->numIdle());  // served from the stock
    KeepFrame(a);
  }).join();
  EXPECT_EQ(100u, pool->numIdle());  // the ended thread gave its stock back
  EXPECT_EQ(100u, pool->numActive());

  Msg* b = TakeFrame(pool);
  ASSERT_NE(nullptr, b);
  KeepFrame(b);
  ReturnFrameStock();
  EXPECT_EQ(100u, pool->numIdle());
  EXPECT_EQ(nullptr, TakeFrame(nullptr));  // no pool: no frame
  EXPECT_EQ(0, factory->destroyed);
}

// The network thread's spent frames go back a batch at a time, and all of
// them once flushed or gone.
TEST(MsgPoolTest, FrameReturnsGiveBackInBatches) {
  auto pool = std::make_shared<GenericObjectPool<Msg>>(nullptr, 128, UINT64_MAX);
  std::vector<Msg*> frames(40);
  size_t n = 0;
  while (n < frames.size()) n += pool->borrowBatch(frames.data() + n, frames.size() - n);
  {
    FrameReturns returns(pool);
    for (Msg* m : frames) returns.Add(m);
    EXPECT_GE(pool->numIdle(), 1u);  // a full batch went back on its own
    EXPECT_LT(pool->numIdle(), 40u);
    returns.Flush();
    EXPECT_EQ(40u, pool->numIdle());
    n = 0;
    while (n < 3) n += pool->borrowBatch(frames.data() + n, 3 - n);
    for (size_t i = 0; i < 3; ++i) returns.Add(frames[i]);
  }
  EXPECT_EQ(40u, pool->numIdle());  // the rest went back when it was destroyed
  EXPECT_EQ(40u, pool->numActive());
}

// The process-wide pool keeps the frames of a long burst: the next burst of
// the same size makes no frame and grows no buffer. A frame that carried a
// large request keeps no large buffer once it is back.
TEST(MsgPoolTest, ProcessPoolKeepsTheFramesOfABurst) {
  auto pool = MsgPool();
  ASSERT_NE(nullptr, pool);
  constexpr size_t kBurst = 16384;
  auto burst = [&] {
    std::vector<Msg*> frames;
    std::thread([&] {
      for (size_t i = 0; i < kBurst; ++i) {
        Msg* m = TakeFrame(pool);
        ASSERT_NE(nullptr, m);
        m->frame.assign(200, 'f');
        frames.push_back(m);
      }
      ReturnFrameStock();
    }).join();
    FrameReturns returns(pool);  // as the network thread gives them back
    for (Msg* m : frames) returns.Add(m);
    return frames;
  };
  burst();
  const uint64_t made = pool->numActive();
  EXPECT_GE(pool->numIdle(), kBurst);
  std::vector<Msg*> again = burst();
  EXPECT_EQ(made, pool->numActive());
  EXPECT_GE(again[0]->frame.capacity(), 200u);  // kept, not freed (the frame is idle again)

  Msg* big = TakeFrame(pool);
  ASSERT_NE(nullptr, big);
  big->frame.assign(kMaxKeptFrameBytes + 1, 'b');
  pool->returnObject(big);
  EXPECT_LE(big->frame.capacity(), kMaxKeptFrameBytes);  // idle in the pool, small
  ReturnFrameStock();
  EXPECT_EQ(pool->numActive(), pool->numIdle());
}

}  // namespace
}  // namespace ZOR
