// The market-data library as an application sees it: the public header and the
// shared library only, against the stand-in server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IxoMdApi.h"
#include "marketdata/md_standin.h"

namespace {

using mdapitest::DataCall;
using mdapitest::InitText;
using mdapitest::RecordingSpi;
using mdapitest::StandIn;

TEST(IxoMdApi, OneServerSessionFromRegisterToRelease) {
    StandIn s;
    ASSERT_NE(s.Port(), 0);
    RecordingSpi spi;
    api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
    ASSERT_NE(md, nullptr);
    EXPECT_STREQ(md->GetVersion(), "1.0.0");
    ASSERT_EQ(md->Init(InitText(s.Port()).c_str()), api::IXO_OK);
    ASSERT_EQ(md->Start(), api::IXO_OK);
    const char* codes[] = {"600000", "600036"};
    EXPECT_EQ(md->SubscribeL2(api::IXO_MKT_SH, codes, 2), api::IXO_OK);
    EXPECT_NE(s.WaitLine("SUB SH.600000.L2 all=0"), "");
    EXPECT_NE(s.WaitLine("SUB SH.600036.L2 all=0"), "");
    // The call refuses a futures-market subscription with `IXOE_MARKET`, and a null code list with
    // a count of 0 with `IXOE_NOTAG`.
    EXPECT_EQ(md->SubscribeZK(api::IXO_MKT_CFFEX, codes, 2), api::IXOE_MARKET);
    EXPECT_EQ(md->SubscribeL2(api::IXO_MKT_SH, nullptr, 0), api::IXOE_NOTAG);
    ASSERT_TRUE(s.Cmd("rec 1000 SH.000001.ZK 40 0:4:93000000 28:8:12345"));
    ASSERT_TRUE(s.Cmd("rec 2001 SZ.000001.ZC 66 2:8:99"));
    ASSERT_TRUE(s.Cmd("rec 11002 SZOP.90000001.L1 244 0:4:5"));
    ASSERT_TRUE(s.Cmd("sendrecs 10036"));
    // Three records yield three callbacks, in sending order, each routed to the callback for its
    // record type.
    ASSERT_TRUE(spi.WaitCalls(3));
    std::vector<DataCall> c = spi.Calls();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].callback, "OnIndexSnapshot");
    EXPECT_EQ(c[0].market, api::IXO_SH);
    EXPECT_EQ(c[0].code, "000001");
    EXPECT_EQ(c[0].first, 93000000);
    EXPECT_EQ(c[1].callback, "OnSZTrade");
    EXPECT_EQ(c[1].code, "000001");
    EXPECT_EQ(c[2].callback, "OnType11002");
    EXPECT_EQ(c[2].code, "90000001");
    EXPECT_EQ(md->Stop(), api::IXO_OK);
    // Stop reports exactly one disconnect, with code 0.
    EXPECT_EQ(spi.Disconnects(), std::vector<int>{0});
    EXPECT_NE(s.WaitLine("CLOSED"), "");
    md->Release();
    // Release writes a destruct entry into the log the spi captures.
    EXPECT_GE(spi.LogsContaining("40|TEST|cIxomd destruct"), 1u);
}

TEST(IxoMdApi, TwoServersDeliverEachRecordOnce) {
    StandIn a, b;
    RecordingSpi spi;
    api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
    ASSERT_EQ(md->Init(InitText(a.Port(), b.Port()).c_str()), api::IXO_OK);
    ASSERT_EQ(md->Start(), api::IXO_OK);
    EXPECT_EQ(md->SubscribeAllL2(api::IXO_MKT_SH), api::IXO_OK);
    EXPECT_NE(a.WaitLine("SUB SH.*.L2 all=1"), "");
    EXPECT_NE(b.WaitLine("SUB SH.*.L2 all=1"), "");
    // The same records from both servers, and the same snapshot again later.
    for (StandIn* s : {&a, &b}) {
        ASSERT_TRUE(s->Cmd("rec 1004 SH.600000.L2 276 0:4:93000000 192:8:100"));
        ASSERT_TRUE(s->Cmd("rec 1004 SH.600000.L2 276 0:4:93000003 192:8:100"));
        ASSERT_TRUE(s->Cmd("rec 1004 SH.600000.L2 276 0:4:93000006 192:8:90"));
        ASSERT_TRUE(s->Cmd("rec 1001 SH.600000.ZC 52 0:4:1"));
        ASSERT_TRUE(s->Cmd("sendrecs"));
    }
    ASSERT_TRUE(spi.WaitCalls(3));
    // A repeat of an already delivered snapshot from one server alone.
    ASSERT_TRUE(a.Cmd("rec 1004 SH.600000.L2 276 0:4:93000003 192:8:100"));
    ASSERT_TRUE(a.Cmd("sendrecs"));
    // The pause gives that repeat time to reach the callbacks before they are counted.
    ASSERT_TRUE(a.Cmd("sleep 300"));
    std::vector<DataCall> c = spi.Calls();
    ASSERT_EQ(c.size(), 3u);
    int snapshots = 0, trades = 0;
    for (const DataCall& d : c) {
        if (d.callback == "OnL2Snapshot") {
            ++snapshots;
            EXPECT_EQ(d.volume, 100);
            // The two delivered snapshots are those at 93000000 and 93000003 with volume 100. The
            // volume-90 snapshot at 93000006 never appears.
            EXPECT_EQ(d.first, snapshots == 1 ? 93000000 : 93000003);
        }
        trades += d.callback == "OnSHTrade";
    }
    EXPECT_EQ(snapshots, 2);
    EXPECT_EQ(trades, 1);
    md->Release();  // stops first
    // One disconnect per server.
    EXPECT_EQ(spi.Disconnects().size(), 2u);
}

}  // namespace
