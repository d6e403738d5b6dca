// The position and ETF record converters over the interfaces' structs
// (instrument fields named either *symbol or *code).
#include "3rd_tdapi/session/record_converters.h"

#include <gtest/gtest.h>

#include "TraderApi.h"
#include "orders_fixture.h"

namespace ZOR {
namespace testing_support {
namespace {

// HEAD repeats the four head fields of the interfaces' structs, so the local structs below share
// their layout; the converters leave these fields to the caller.
#define HEAD              \
    char account_id[17];  \
    int16_t account_type; \
    char cust_orgid[9];   \
    char cust_branchid[9]

// Names its instrument field code, so the option converter is tested against a *code field.
struct OptionPosition {
    HEAD;
    char code[33];
    int16_t pos_side;
    int64_t init_volume, yesterday_avail_volume, init_comb_volume, volume, avail_volume,
        comb_volume, open_volume, close_volume, exercise_frozen_volume, buy_cost;
    char secuid[17];
    int64_t margin, frozen_margin, commission, frozen_commission, exercise_frozen_amount,
        frozen_amount, today_close_profit, buy_quota_used;
};

// Names its instruments first_symbol and second_symbol, unlike the stock interface's
// ETFBasicInfoDetail with *_code; the same converter fills both.
struct EtfBasic {
    HEAD;
    char name[33];
    char first_symbol[33];
    char second_symbol[33];
    int32_t trade_unit;
    int64_t cash_component, max_cash_ratio;
    int32_t trade_state, record_num, trade_day, pre_trade_day;
    int64_t nav_percu, nav, creation_limituser, redemption_limituser, net_creation_limituser,
        net_redemption_limituser, creation_limit, redemption_limit, net_creation_limit,
        net_redemption_limit;
    int32_t etf_type;
    int64_t cash_component_t1;
    int32_t internal_trade_state;
};

TEST(RecordConverters, StockPosition) {
    // The session is created only so that the market table is filled.
    OrderSession t;  // market table
    biz_adapter::PositionDetail in;
    in.set_market(1);
    in.set_code("600000");
    in.set_cost_price(-5);
    in.set_last_price(2147483647);
    // 0x10001 comes out as 1, only the low 16 bits surviving in the int16_t field.
    in.set_pos_side(0x10001);
    in.set_volume(1000);
    in.set_today_avail_pr_volume(7);
    in.set_name(std::string(20, 'a') + "浦发银行");  // 28 bytes in CP936: cut to 32
    in.set_secuid("A001");
    in.set_profit_price(99);
    PositionDetail out{};  // the stock interface's struct
    snprintf(out.account_id, sizeof(out.account_id), "head");
    FillPositionDetail(in, &out);
    // The converter never touches the head.
    EXPECT_STREQ("head", out.account_id);  // left to the caller
    EXPECT_STREQ("SH.600000", out.symbol);
    EXPECT_EQ(-5, out.cost_price);
    EXPECT_EQ(2147483647, out.last_price);
    EXPECT_EQ(1, out.pos_side);
    EXPECT_EQ(1000, out.volume);
    EXPECT_EQ(7, out.today_avail_pr_volume);
    EXPECT_EQ(1, out.market);
    EXPECT_EQ(IconvToCp936(in.name()).substr(0, 32), out.name);
    EXPECT_EQ(99, out.profit_price);
    // Market 99 has no name, so the symbol keeps only the dot and code.
    in.set_market(99);
    FillPositionDetail(in, &out);
    EXPECT_STREQ(".600000", out.symbol);
}

TEST(RecordConverters, OptionPositionIntoACodeField) {
    OrderSession t;
    biz_adapter::PositionDetail in;
    // Market 10 gives the prefix "SHOP".
    in.set_market(10);
    in.set_code("10004567");
    in.set_comb_volume(3);
    in.set_buy_quota_used(8);
    in.set_secuid("S9");
    OptionPosition out{};
    FillOptionPositionDetail(in, &out);
    EXPECT_STREQ("SHOP.10004567", out.code);
    EXPECT_EQ(3, out.comb_volume);
    EXPECT_EQ(8, out.buy_quota_used);
    EXPECT_STREQ("S9", out.secuid);
}

TEST(RecordConverters, EtfBasicAndBasket) {
    OrderSession t;
    biz_adapter::ETFBasicInfoDetail in;
    in.set_market(2);
    in.set_first_code("159901");
    in.set_second_code("159900");
    in.set_name("深证100");
    in.set_cash_component_t1(-44);
    in.set_internal_trade_state(3);
    EtfBasic out{};
    FillETFBasicInfoDetail(in, &out);
    EXPECT_STREQ("SZ.159901", out.first_symbol);
    EXPECT_STREQ("SZ.159900", out.second_symbol);
    EXPECT_EQ(IconvToCp936("深证100"), out.name);
    EXPECT_EQ(-44, out.cash_component_t1);
    EXPECT_EQ(3, out.internal_trade_state);
    ETFBasicInfoDetail by_code{};  // the stock interface's struct names them *_code
    FillETFBasicInfoDetail(in, &by_code);
    EXPECT_STREQ("SZ.159901", by_code.first_code);
    EXPECT_STREQ("SZ.159900", by_code.second_code);

    biz_adapter::ETFBasketInfoDetail comp;
    comp.set_market(2);
    // Forty digits: "SZ." plus 29 of them makes the 32 characters that survive.
    comp.set_code(std::string(40, '9'));
    comp.set_qty(200);
    comp.set_replace_flag(2);
    ETFBasketInfoDetail basket{};  // the stock interface's struct
    FillETFBasketInfoDetail(comp, &basket);
    EXPECT_EQ("SZ." + std::string(29, '9'), basket.code);  // cut to 32 characters
    // The basket converter leaves first_code empty for the caller to fill.
    EXPECT_STREQ("", basket.first_code);                   // the caller's
    EXPECT_EQ(200, basket.qty);
    EXPECT_EQ(2, basket.replace_flag);
}

}  // namespace
}  // namespace testing_support
}  // namespace ZOR
