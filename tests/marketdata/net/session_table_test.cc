// The process-wide session table and the event ring's limits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "marketdata/net/session.h"
#include "marketdata/net/tcp_client.h"

namespace {

void Ignore(const void*, void*) {}

// One program, one table: handles continue from where the previous step left them.
TEST(SessionTable, SlotsHandlesAndWrapAround) {
    std::vector<int> handles;
    for (int i = 0; i < 2048; ++i) {
        int h = md::CreateSession(&Ignore, nullptr);
        ASSERT_EQ(h, i + 1);
        handles.push_back(h);
    }
    EXPECT_EQ(md::CreateSession(&Ignore, nullptr), -1);  // every slot taken
    EXPECT_NE(md::FindSession(7), nullptr);
    EXPECT_EQ(md::LoginSession(5000, "127.0.0.1", 1, "u", "p", 0), -1);

    // A destroyed handle is not handed out again before the counter comes round.
    md::DestroySession(7);
    EXPECT_EQ(md::FindSession(7), nullptr);
    md::DestroySession(7);  // unknown now: nothing happens
    EXPECT_EQ(md::CreateSession(&Ignore, nullptr), 2049);
    // Free slots one at a time, drawing handles up to 4096.
    for (int next = 2050, victim = 1; next <= 4096; ++next, ++victim) {
        if (victim == 7) ++victim;
        md::DestroySession(victim);
        ASSERT_EQ(md::CreateSession(&Ignore, nullptr), next);
    }
    // After 4096 comes 0, then the lowest free handles; handles in use are skipped.
    md::DestroySession(4000);
    EXPECT_EQ(md::CreateSession(&Ignore, nullptr), 0);
    md::DestroySession(4001);
    EXPECT_EQ(md::CreateSession(&Ignore, nullptr), 1);  // 1 was freed above
    for (int h = 0; h <= 4096; ++h) md::DestroySession(h);
    EXPECT_EQ(md::FindSession(1), nullptr);
}

// A session left at exit, as an object's re-login thread finds it.
int g_left_handle = -1;

// Registered before the table is first used, so it runs after static objects made
// later are destroyed: as a re-login thread that is still running then.
void LogInAfterStaticDestruction() {
    md::CUiCls* s = md::FindSession(g_left_handle);
    if (s == nullptr) _exit(3);
    if (md::LoginSession(g_left_handle, "127.0.0.1", 1, "u", "p", 0) != 0) _exit(4);
}

// The table and the sessions in it stay usable to the very end of the process.
TEST(SessionTable, TheTableOutlivesStaticDestruction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no table yet
    EXPECT_EXIT(
        {
            std::atexit(LogInAfterStaticDestruction);
            g_left_handle = md::CreateSession(&Ignore, nullptr);
            if (g_left_handle < 0) _exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EventRing, MessagesWaitForFourFreeSlotsWhileEventsOverwrite) {
    ZAV::CEventRing ring(16);
    int stored = 0;
    uint8_t data[100] = {0};
    while (ring.Store(ZAV::kEvMessage, data, sizeof data, 4)) ++stored;
    EXPECT_EQ(stored, 12);  // one slot stays empty and a message needs four free
    for (int i = 0; i < 5; ++i) ring.StoreOverwrite(ZAV::kEvDisconnected, "DISCONNECT", 11);
    EXPECT_EQ(ring.Used(), 15u);
    ZAV::RingEntry* e = new ZAV::RingEntry;
    ASSERT_TRUE(ring.Pop(e));
    EXPECT_EQ(e->type, ZAV::kEvMessage);  // the oldest messages were overwritten...
    int messages = 1, events = 0;
    while (ring.Pop(e)) (e->type == ZAV::kEvMessage ? messages : events)++;
    EXPECT_EQ(messages, 10);  // ...two of them, by the five events
    EXPECT_EQ(events, 5);
    delete e;
    // A resize to another capacity empties the ring.
    ASSERT_TRUE(ring.Store(ZAV::kEvMessage, data, sizeof data, 4));
    ASSERT_TRUE(ring.Resize(1024));
    EXPECT_EQ(ring.Used(), 0u);
    EXPECT_EQ(ring.Capacity(), 1024u);
}

ZAV::RingEntry* Message(uint32_t n) {
    auto* e = static_cast<ZAV::RingEntry*>(std::malloc(sizeof(ZAV::RingEntry)));
    e->type = ZAV::kEvMessage;
    e->length = 4;
    std::memcpy(e->data, &n, 4);
    return e;
}

uint32_t NumberOf(const ZAV::RingEntry* e) {
    uint32_t n;
    std::memcpy(&n, e->data, 4);
    return n;
}

// Entries change places with the caller's instead of being copied: what the consumer
// holds must stay intact however the producers go on around it, and order holds
// across the ring's wrap, with connection events overwriting in between.
TEST(EventRing, SwappedEntriesKeepOrderAndStayTheirHoldersOwn) {
    ZAV::CEventRing ring(16);
    ZAV::RingEntry* held = nullptr;  // the consumer's entry
    ZAV::RingEntry* staged = nullptr;
    uint32_t next_in = 1, next_out = 1;
    for (int round = 0; round < 5; ++round) {
        for (;;) {
            if (!staged) staged = Message(next_in);
            staged->type = ZAV::kEvMessage;
            staged->length = 4;
            std::memcpy(staged->data, &next_in, 4);
            if (!ring.StoreSwap(&staged, 4)) break;
            ++next_in;
        }
        EXPECT_EQ(ring.Used(), 12u);  // messages stop at four free slots
        ASSERT_TRUE(ring.PopSwap(&held));
        ASSERT_EQ(held->type, ZAV::kEvMessage);
        EXPECT_EQ(NumberOf(held), next_out++);
        // The ring fills up again and events overwrite its oldest entries while the
        // consumer still works on `held`.
        ring.StoreOverwrite(ZAV::kEvConnected, nullptr, 0);
        for (int i = 0; i < 5; ++i) ring.StoreOverwrite(ZAV::kEvDisconnected, "DISCONNECT", 11);
        EXPECT_EQ(NumberOf(held), next_out - 1);
        EXPECT_EQ(ring.Used(), 15u);
        next_out += 2;  // the two oldest messages gave way to the events
        for (uint32_t want = next_out; want < next_in; ++want, ++next_out) {
            ASSERT_TRUE(ring.PopSwap(&held));
            ASSERT_EQ(held->type, ZAV::kEvMessage);
            EXPECT_EQ(NumberOf(held), want);
        }
        ASSERT_TRUE(ring.PopSwap(&held));
        EXPECT_EQ(held->type, ZAV::kEvConnected);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(ring.PopSwap(&held));
            EXPECT_EQ(held->type, ZAV::kEvDisconnected);
            EXPECT_STREQ(reinterpret_cast<const char*>(held->data), "DISCONNECT");
        }
        EXPECT_FALSE(ring.PopSwap(&held));
    }
    // A null entry is refused; a resize leaves the holders' entries alone.
    ZAV::RingEntry* none = nullptr;
    EXPECT_FALSE(ring.StoreSwap(&none, 0));
    uint32_t kept = NumberOf(held);
    ASSERT_TRUE(ring.Resize(64));
    EXPECT_EQ(NumberOf(held), kept);
    std::free(held);
    std::free(staged);
}

// The entries a steady stream passes through are the few in flight, handed back
// newest first, and never one that someone else still holds.
TEST(EventRing, SwappedEntriesComeBackNewestFirst) {
    ZAV::CEventRing ring(1024);
    ZAV::RingEntry* held = nullptr;
    ZAV::RingEntry* staged = nullptr;
    std::set<ZAV::RingEntry*> seen;
    uint32_t next_out = 0;
    for (uint32_t n = 0; n < 5000; ++n) {
        if (!staged) staged = Message(n);
        staged->length = 4;
        std::memcpy(staged->data, &n, 4);
        ASSERT_TRUE(ring.StoreSwap(&staged, 4));
        seen.insert(staged);
        if (n % 3 == 2) {  // the consumer takes three at a time
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(ring.PopSwap(&held));
                ASSERT_NE(held, staged);
                EXPECT_EQ(NumberOf(held), next_out++);
            }
        }
    }
    while (ring.PopSwap(&held)) EXPECT_EQ(NumberOf(held), next_out++);
    EXPECT_EQ(next_out, 5000u);
    EXPECT_LE(seen.size(), 8u);  // not one per slot of the ring
    // The producer's next entry is the one the consumer let go last.
    if (!staged) staged = Message(0);
    ASSERT_TRUE(ring.StoreSwap(&staged, 4));
    ZAV::RingEntry* let_go = held;
    ASSERT_TRUE(ring.PopSwap(&held));
    ZAV::RingEntry* next = Message(1);
    ASSERT_TRUE(ring.StoreSwap(&next, 4));
    EXPECT_EQ(next, let_go);
    std::free(held);
    std::free(staged);
    std::free(next);
}

// A producer refused for want of room is woken once the consumer has freed half the
// ring, not only after its wait runs out.
TEST(EventRing, RefusedProducerIsWokenByThePops) {
    ZAV::CEventRing ring(16);
    ZAV::RingEntry* staged = nullptr;
    uint32_t n = 0;
    for (;;) {
        if (!staged) staged = Message(n);
        if (!ring.StoreSwap(&staged, 4)) break;
        ++n;
    }
    EXPECT_FALSE(ring.WaitForRoom(1));  // nobody pops
    ASSERT_FALSE(ring.StoreSwap(&staged, 4));
    std::thread consumer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ZAV::RingEntry* held = nullptr;
        for (int i = 0; i < 6; ++i) ring.PopSwap(&held);
        std::free(held);
    });
    EXPECT_TRUE(ring.WaitForRoom(60000));
    EXPECT_TRUE(ring.StoreSwap(&staged, 4));
    consumer.join();
    std::free(staged);
}

// The consumer's event is signalled only once it has said it sleeps; no entry stored
// around that moment is left waiting for the consumer's next time-out. The consumer
// waits with a time-out far beyond the run, so a lost signal shows as a late entry.
TEST(EventRing, SleepingConsumerIsWokenForEveryEntryAndABusyOneIsNotSignalled) {
    ZAV::CEventRing ring(16);
    ZAV::RingEntry* held = nullptr;
    ZAV::RingEntry* staged = Message(0);
    ASSERT_TRUE(ring.SleepIfEmpty());
    ASSERT_TRUE(ring.StoreSwap(&staged, 4));
    EXPECT_TRUE(ring.Event().Wait(0));  // signalled: it slept
    ASSERT_TRUE(ring.PopSwap(&held));
    if (!staged) staged = Message(1);
    ASSERT_TRUE(ring.StoreSwap(&staged, 4));
    EXPECT_FALSE(ring.Event().Wait(0));  // a consumer awake since is not signalled
    // An entry stored before the consumer says it sleeps keeps it awake.
    EXPECT_FALSE(ring.SleepIfEmpty());
    ASSERT_TRUE(ring.PopSwap(&held));
    EXPECT_EQ(ring.UsedHint(), 0u);
    std::free(staged);

    constexpr uint32_t kEntries = 20000;
    std::thread producer([&] {
        ZAV::RingEntry* mine = nullptr;
        for (uint32_t n = 1; n <= kEntries; ++n) {
            if (!mine) mine = Message(n);
            mine->length = 4;
            std::memcpy(mine->data, &n, 4);
            while (!ring.StoreSwap(&mine, 4)) std::this_thread::yield();
            if (n % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        std::free(mine);
    });
    uint32_t next = 1, late = 0;
    while (next <= kEntries) {
        if (ring.PopSwap(&held)) {
            ASSERT_EQ(NumberOf(held), next);
            ++next;
            continue;
        }
        if (!ring.SleepIfEmpty()) continue;
        if (!ring.Event().Wait(20000)) ++late;
    }
    producer.join();
    EXPECT_EQ(late, 0u);
    std::free(held);
}

}  // namespace
