// The process-wide session table and the event ring's limits.
#include <gtest/gtest.h>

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

}  // namespace
