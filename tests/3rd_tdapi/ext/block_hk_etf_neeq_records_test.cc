// Answer converters of the block-trade, Hong Kong, ETF and IPO, tender-offer
// and NEEQ operations, fed with records built by the generated classes.
#include "3rd_tdapi/ext/block_hk_etf_neeq_records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "3rd_tdapi/session/process_settings.h"

namespace ZOR {
namespace {

// CP936 of a UTF-8 text, by iconv.
std::string IconvToCp936(const std::string& utf8) {
    // mkstemp replaces the X's in place, so afterwards path names the file that was created; iconv
    // reads that file and unlink removes it.
    char path[] = "/tmp/zor_ext_iconv_XXXXXX";
    int fd = mkstemp(path);
    // If no temporary file can be made the expected text is empty, so a comparison with a
    // non-empty converted field fails.
    if (fd < 0) return "";
    // A short write counts as failure: iconv is not run, the file is still removed and the result
    // is empty.
    bool ok = write(fd, utf8.data(), utf8.size()) == static_cast<ssize_t>(utf8.size());
    close(fd);
    std::string out;
    if (ok) {
        // iconv reads the file through shell redirection and writes the CP936 bytes to its stdout,
        // which popen hands back for reading.
        std::string cmd = std::string("iconv -f UTF-8 -t CP936 < ") + path;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[1024];
            // The output is read in 1024-byte chunks until fread returns 0, and exactly n bytes
            // are appended each time, so any byte value survives.
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            pclose(p);
        }
    }
    // Reached on every path once mkstemp has succeeded, including a failed write.
    unlink(path);
    return out;
}

// UTF-8 inputs for the text fields. Each expectation compares the converted field with
// IconvToCp936 of the same literal, not with hand-written bytes.
const std::string kName = "招商银行";
const std::string kDesc = "申报已受理";

// Fixture shared by the record tests; it only prepares the market table.
class ExtRecords : public ::testing::Test {
protected:
    void SetUp() override {
        // MarketCodeTable() is called while the session process's login mutex is held, before any
        // converter turns a market number into a symbol prefix.
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        MarketCodeTable();
    }
};

TEST_F(ExtRecords, CorporateActionRecordKeepsTheWholeTimeAndConvertsItsDescription) {
    // The generated record carries UTF-8 text and wide integers. The converter fills a fixed-width
    // struct, and the expectations below show which fields are narrowed, divided or re-encoded.
    biz_adapter_hkex::HKCorporateActionAndVoteRecord in;
    in.set_apply_sno("AS1");
    in.set_oper_date(20220916);
    // Market 13 comes out as the "SZHK." prefix, so the symbol becomes "SZHK.00700".
    in.set_market(13);
    in.set_stk_code("00700");
    in.set_gxdm("GX");
    // 70000 - 65536 = 4464, so only the low 16 bits of business_type reach the output.
    in.set_business_type(70000);  // low 16 bits: 4464
    in.set_report_type(-2);
    in.set_security_type(5);
    in.set_order_qty(1000);
    // Negative values such as -2 and -3 pass unchanged, and so does an order_amt of 3000000000,
    // which is above the 32-bit signed range.
    in.set_order_price(-3);
    in.set_order_amt(3000000000LL);
    in.set_clear_no("CN");
    // 65537 is 65536 + 1, and only the low 16 bits (1) are kept.
    in.set_order_status(65537);  // low 16 bits: 1
    in.set_isin("HK0000000001");
    in.set_note_proposal("NP");
    in.set_voting_proposal("VP");
    in.set_affirmative_votes(12345);
    in.set_negative_votes(-1);
    in.set_abstention_votes(0);
    in.set_accept_sno("ACC");
    // The value has 17 digits with milliseconds at the end; the converter divides by 1000, giving
    // 20220916093000.
    in.set_accept_time(20220916093000123LL);
    in.set_result_code("0000");
    in.set_result_desc(kDesc);
    in.set_cancel_orgin_sno("CO");
    // Zero-initialized, so any field the converter leaves alone compares as empty or zero.
    HKCorporateActionAndVoteRecord out{};
    ConvertHKCorporateActionAndVoteRecord(in, &out);
    EXPECT_STREQ(out.apply_sno, "AS1");
    EXPECT_EQ(out.oper_date, 20220916);
    EXPECT_STREQ(out.symbol, "SZHK.00700");
    EXPECT_STREQ(out.gxdm, "GX");
    EXPECT_EQ(out.business_type, 4464);
    EXPECT_EQ(out.report_type, -2);
    EXPECT_EQ(out.security_type, 5);
    EXPECT_EQ(out.order_qty, 1000);
    EXPECT_EQ(out.order_price, -3);
    EXPECT_EQ(out.order_amt, 3000000000LL);
    EXPECT_STREQ(out.clear_no, "CN");
    EXPECT_EQ(out.order_status, 1);
    EXPECT_STREQ(out.isin, "HK0000000001");
    EXPECT_STREQ(out.note_proposal, "NP");
    EXPECT_STREQ(out.voting_proposal, "VP");
    EXPECT_EQ(out.affirmative_votes, 12345);
    EXPECT_EQ(out.negative_votes, -1);
    EXPECT_STREQ(out.accept_sno, "ACC");
    EXPECT_EQ(out.accept_time, 20220916093000LL);
    EXPECT_STREQ(out.result_code, "0000");
    // result_desc is re-encoded from UTF-8 to CP936, so it must equal iconv's output for the same
    // text.
    EXPECT_EQ(std::string(out.result_desc), IconvToCp936(kDesc));
    EXPECT_STREQ(out.cancel_orgin_sno, "CO");

    // A description longer than the array is cut to 128 bytes.
    std::string long_desc;
    // substr(0, 3) takes the first UTF-8 character of kDesc, which is two bytes in CP936.
    for (int i = 0; i < 100; ++i) long_desc += kDesc.substr(0, 3);  // 200 bytes in CP936
    in.set_result_desc(long_desc);
    in.set_accept_time(-1999);
    // The same out struct is converted a second time, so the new description fully replaces the
    // shorter one from the first pass.
    ConvertHKCorporateActionAndVoteRecord(in, &out);
    // Only the first 128 CP936 bytes are kept. Every character here is two bytes and 128 is even,
    // so the cut falls between characters.
    EXPECT_EQ(std::string(out.result_desc), IconvToCp936(long_desc).substr(0, 128));
    // -1999 / 1000 truncates toward zero and gives -1; flooring would give -2.
    EXPECT_EQ(out.accept_time, -1);  // toward zero
}

TEST_F(ExtRecords, BlockRecords) {
    // Market 1 gives the "SH." prefix.
    biz_adapter_block::BlockMarketData md;
    md.set_market(1);
    md.set_code("600000");
    // 65535 read as a signed 16-bit value becomes -1.
    md.set_block_busi_type(65535);
    md.set_order_qty(10);
    md.set_order_price(20);
    md.set_promise_sno("PS");
    md.set_serial_no("SN");
    md.set_link_man(kName);
    BlockMarketDataDetail d{};
    // Each pair holds an order_time in milliseconds and the value expected after integer division
    // by 1000, which truncates toward zero.
    struct {
        int64_t in, out;
    } times[] = {{1000 * 7, 7}, {1999, 1}, {-1999, -1}, {20220916093000123LL, 20220916093000LL}};
    for (const auto& t : times) {
        md.set_order_time(t.in);
        // The same detail struct is converted once per row, so the field checks after the loop see
        // the conversion of the last row.
        ConvertBlockMarketDataDetail(md, &d);
        EXPECT_EQ(d.order_time, t.out) << t.in;
    }
    EXPECT_STREQ(d.symbol, "SH.600000");
    EXPECT_EQ(d.block_busi_type, -1);
    EXPECT_EQ(d.order_qty, 10);
    EXPECT_EQ(d.order_price, 20);
    EXPECT_STREQ(d.promise_sno, "PS");
    EXPECT_STREQ(d.serial_no, "SN");
    // link_man is re-encoded to CP936, like every text field that carries kName or kDesc.
    EXPECT_EQ(std::string(d.link_man), IconvToCp936(kName));

    biz_adapter_block::BlockPreOrderDetail p;
    p.set_apply_date(20240101);
    p.set_apply_sno("A1");
    p.set_oper_date(20240102);
    p.set_oper_time(93000);
    // Market 99 has no prefix, so the symbol is a dot followed by the code: ".X1".
    p.set_market(99);  // unknown market number
    p.set_code("X1");
    p.set_name(kName);
    p.set_side(45);
    p.set_price(11);
    p.set_qty(22);
    p.set_order_id("O1");
    p.set_order_date(20240103);
    p.set_promise_sno("PR");
    p.set_target_pbu_id("PBU");
    p.set_secuid("SEC");
    p.set_apply_status(2);
    p.set_deal_status(3);
    p.set_contract_id("CT");
    p.set_contactor(kName);
    p.set_contactor_info(kDesc);
    p.set_check_operator("OP");
    p.set_order_err_msg(kDesc);
    BlockPreOrderDetail o{};
    ConvertBlockPreOrderDetail(p, &o);
    EXPECT_EQ(o.apply_date, 20240101);
    EXPECT_STREQ(o.apply_sno, "A1");
    EXPECT_EQ(o.oper_time, 93000);
    EXPECT_STREQ(o.symbol, ".X1");
    EXPECT_EQ(std::string(o.name), IconvToCp936(kName));
    EXPECT_EQ(o.side, 45);
    EXPECT_EQ(o.price, 11);
    EXPECT_EQ(o.qty, 22);
    EXPECT_STREQ(o.order_id, "O1");
    EXPECT_EQ(o.order_date, 20240103);
    EXPECT_STREQ(o.promise_sno, "PR");
    EXPECT_STREQ(o.target_pbu_id, "PBU");
    EXPECT_STREQ(o.secuid, "SEC");
    // With restrict_flag not set in the message, the one-character field stays NUL.
    EXPECT_EQ(o.restrict_flag, '\0');
    EXPECT_EQ(o.apply_status, 2);
    EXPECT_EQ(o.deal_status, 3);
    EXPECT_STREQ(o.contract_id, "CT");
    EXPECT_EQ(std::string(o.contactor), IconvToCp936(kName));
    EXPECT_EQ(std::string(o.contactor_info), IconvToCp936(kDesc));
    EXPECT_STREQ(o.check_operator, "OP");
    EXPECT_EQ(std::string(o.order_err_msg), IconvToCp936(kDesc));
    // Only the first character of the string "1x" is copied into the one-character field.
    p.set_restrict_flag("1x");
    ConvertBlockPreOrderDetail(p, &o);
    EXPECT_EQ(o.restrict_flag, '1');

    biz_adapter_block::DeptRightsDetail r;
    r.set_branch_id("0123456789");  // cut to 8
    r.set_open_date(20200101);
    r.set_privileged(true);
    DeptRightsDetail ro{};
    ConvertDeptRightsDetail(r, &ro);
    // branch_id keeps its first 8 characters.
    EXPECT_STREQ(ro.branch_id, "01234567");
    EXPECT_EQ(ro.open_date, 20200101);
    EXPECT_TRUE(ro.privileged);

    biz_adapter_block::BlockOrderResponse br;
    BlockOrderRsp bo{};
    // With no detail submessage the converter writes nothing from it, so the fields stay empty and
    // zero.
    ConvertBlockOrderRsp(br, &bo);  // no detail: all empty
    EXPECT_STREQ(bo.counter_order_id, "");
    EXPECT_EQ(bo.counter_date, 0);
    br.mutable_detail()->set_counter_order_id("CO");
    br.mutable_detail()->set_counter_date(20240105);
    br.mutable_detail()->set_contract_id("CT");
    br.mutable_detail()->set_cl_order_id("CL");
    // bo is converted again, now with a detail; its values replace the empty ones.
    ConvertBlockOrderRsp(br, &bo);
    EXPECT_STREQ(bo.counter_order_id, "CO");
    EXPECT_EQ(bo.counter_date, 20240105);
    EXPECT_STREQ(bo.contract_id, "CT");
    EXPECT_STREQ(bo.cl_order_id, "CL");

    biz_adapter_block::CancelBlockOrderResponse cr;
    cr.mutable_detail()->set_counter_id("C1");
    cr.mutable_detail()->set_cl_order_id("C2");
    cr.mutable_detail()->set_cl_cancel_id("C3");
    cr.mutable_detail()->set_cancel_counter_id("C4");
    cr.mutable_detail()->set_ex_order_id("C5");
    CancelBlockOrderRsp co{};
    ConvertCancelBlockOrderRsp(cr, &co);
    EXPECT_STREQ(co.counter_id, "C1");
    EXPECT_STREQ(co.cl_order_id, "C2");
    EXPECT_STREQ(co.cl_cancel_id, "C3");
    EXPECT_STREQ(co.cancel_counter_id, "C4");
    EXPECT_STREQ(co.ex_order_id, "C5");
}

TEST_F(ExtRecords, TenderAndNeeqRecords) {
    biz_adapter_boost::TenderOfferInfoRecord t;
    // Market 15 gives the "NEEQ." prefix.
    t.set_market(15);
    t.set_stk_code("430047");
    t.set_stk_name(kName);
    t.set_underlying_code("U1");
    t.set_transfer_unit(100);
    // 5000000000 does not fit in 32 bits and is kept whole.
    t.set_sg_qty(5000000000LL);
    t.set_begin_date(20240101);
    t.set_end_date(20240131);
    t.set_max_qty(9);
    t.set_sg_price(-5);
    t.set_buy_unit(1);
    t.set_sale_unit(2);
    t.set_min_qty(3);
    t.set_delist_flag("Y");
    TenderOfferInfoRecord to{};
    ConvertTenderOfferInfoRecord(t, &to);
    EXPECT_STREQ(to.symbol, "NEEQ.430047");
    EXPECT_EQ(std::string(to.stk_name), IconvToCp936(kName));
    EXPECT_STREQ(to.underlying_code, "U1");
    EXPECT_EQ(to.transfer_unit, 100);
    EXPECT_EQ(to.sg_qty, 5000000000LL);
    EXPECT_EQ(to.end_date, 20240131);
    EXPECT_EQ(to.sg_price, -5);  // sign-extended
    EXPECT_EQ(to.min_qty, 3);
    // transfer_type and offer_period are never set, and they come out as a space rather than NUL;
    // reserved stays zero.
    EXPECT_EQ(to.transfer_type, ' ');
    EXPECT_EQ(to.delist_flag, 'Y');
    EXPECT_EQ(to.offer_period, ' ');
    EXPECT_EQ(to.reserved[0], '\0');

    biz_adapter_boost::NEEQSharesDetailRecord s;
    // This pos_str in the record is ignored. The converter takes the position string passed as its
    // second argument.
    s.set_pos_str("record-own");
    s.set_cust_id("CU");
    s.set_market(15);
    s.set_stk_code("430047");
    s.set_stk_name(kName);
    s.set_currency_type(1);
    s.set_secuid("0123456789abcdefXYZ");  // cut to 16
    s.set_pbu_id("PBU");
    s.set_stk_bal(1);
    s.set_stk_avl(2);
    // 65536 + 3 keeps only its low 16 bits, 3.
    s.set_share_nature(65536 + 3);
    s.set_share_nature_desc(kDesc);
    s.set_stk_buy(4);
    s.set_stk_sell(5);
    s.set_stk_uncome_buy(6);
    s.set_stk_uncome_sell(7);
    s.set_seat("SEAT");
    s.set_fix_price(8);
    NEEQSharesDetailRecord so{};
    ConvertNEEQSharesDetailRecord(s, "answer-pos", &so);
    EXPECT_STREQ(so.pos_str, "answer-pos");
    EXPECT_STREQ(so.cust_id, "CU");
    EXPECT_STREQ(so.symbol, "NEEQ.430047");
    EXPECT_EQ(so.currency_type, 1);
    EXPECT_STREQ(so.secuid, "0123456789abcdef");
    EXPECT_STREQ(so.pbu_id, "PBU");
    EXPECT_EQ(so.share_nature, 3);
    // share_nature_desc is re-encoded to CP936.
    EXPECT_EQ(std::string(so.share_nature_desc), IconvToCp936(kDesc));
    EXPECT_EQ(so.stk_uncome_sell, 7);
    EXPECT_STREQ(so.seat, "SEAT");
    EXPECT_EQ(so.fix_price, 8);

    biz_adapter_boost::NEEQSubscriptionResultsOfIPORecord r;
    r.set_pos_str("record-own");
    r.set_order_date(4294967296LL + 20240101);  // low 32 bits only
    r.set_counter_order_id("CO");
    r.set_market(15);
    r.set_stk_code("430047");
    r.set_underlying_code("U");
    r.set_secuid("S");
    r.set_cust_id("C");
    r.set_reg_date(20240102);
    r.set_reg_qty(10);
    r.set_reg_price(11);
    r.set_reg_result(-1);
    r.set_reg_qty2(12);
    r.set_insert_date(20240103);
    NEEQSubscriptionResultsOfIPORecord ro{};
    // Here too the pos_str argument "P2" replaces the record's own value.
    ConvertNEEQSubscriptionResultsOfIPORecord(r, "P2", &ro);
    EXPECT_STREQ(ro.pos_str, "P2");
    EXPECT_EQ(ro.order_date, 20240101);
    EXPECT_STREQ(ro.counter_order_id, "CO");
    EXPECT_STREQ(ro.symbol, "NEEQ.430047");
    EXPECT_EQ(ro.reg_date, 20240102);
    EXPECT_EQ(ro.reg_result, -1);
    EXPECT_EQ(ro.reg_qty2, 12);
    EXPECT_EQ(ro.insert_date, 20240103);

    biz_adapter_boost::TenderOfferUserDetail u;
    u.set_market(1);
    u.set_code("600000");
    u.set_tenderer_id("TID");
    u.set_tenderer_name(kName);
    u.set_offering_price(99);
    u.set_start_date(20240101);
    u.set_end_date(20240201);
    TenderOfferUserDetail uo{};
    ConvertTenderOfferUserDetail(u, &uo);
    EXPECT_STREQ(uo.symbol, "SH.600000");
    EXPECT_STREQ(uo.tenderer_id, "TID");
    EXPECT_EQ(std::string(uo.tenderer_name), IconvToCp936(kName));
    EXPECT_EQ(uo.offering_price, 99);
    EXPECT_EQ(uo.end_date, 20240201);

    biz_adapter_boost::TFSInvestorLimitedStockRecord l;
    // Market 2 gives the "SZ." prefix.
    l.set_market(2);
    l.set_stk_code("000001");
    l.set_stk_name(kName);
    l.set_secuid("S9");
    TFSInvestorLimitedStockRecord lo{};
    ConvertTFSInvestorLimitedStockRecord(l, &lo);
    EXPECT_STREQ(lo.symbol, "SZ.000001");
    EXPECT_EQ(std::string(lo.stk_name), IconvToCp936(kName));
    EXPECT_STREQ(lo.secuid, "S9");

    // The order answers: five ids from the detail, an absent detail empty.
    biz_adapter_boost::NEEQDelistOrderResponse n;
    NEEQDelistOrderRsp no{};
    // A response without a detail leaves every id empty.
    ConvertNEEQOrderRsp(n, &no);
    EXPECT_STREQ(no.cl_order_id, "");
    // mutable_detail creates the submessage, so the next conversion reads the five ids set through
    // d.
    auto* d = n.mutable_detail();
    d->set_counter_date(20240105);
    d->set_counter_order_id("CO");
    d->set_cl_order_id("CL");
    d->set_contract_id("CT");
    d->set_ex_order_id("EX");
    ConvertNEEQOrderRsp(n, &no);
    EXPECT_EQ(no.counter_date, 20240105);
    EXPECT_STREQ(no.counter_order_id, "CO");
    EXPECT_STREQ(no.cl_order_id, "CL");
    EXPECT_STREQ(no.contract_id, "CT");
    EXPECT_STREQ(no.ex_order_id, "EX");
}

TEST_F(ExtRecords, EtfRecordsAndSymbolsCutToTheirWidth) {
    biz_adapter::ETFStkSubscribeAbleQtyDetail e;
    e.set_market(13);
    e.set_etf_code("0123456789ABC");  // "SZHK." + 13 characters: cut to 16
    e.set_stk_market(1);
    e.set_stk_code("600000");
    e.set_max_order_qty(77);
    ETFStkSubscribeAbleQtyDetail eo{};
    ConvertETFStkSubscribeAbleQtyDetail(e, &eo);
    // "SZHK." takes 5 characters, so only 11 of the 13 code characters fit into the 16 that are
    // kept.
    EXPECT_STREQ(eo.etf_code, "SZHK.0123456789A");
    EXPECT_STREQ(eo.stk_code, "SH.600000");
    EXPECT_EQ(eo.max_order_qty, 77);

    biz_adapter::QueryETFSubscribeInfoDetail i;
    i.set_sno("SN");
    i.set_sysdate(1);
    i.set_operdate(2);
    i.set_opertime(3);
    i.set_ofcode("510050");
    i.set_ofname(kName);
    i.set_moneytype(4);
    i.set_market(1);
    i.set_stkcode("600000");
    i.set_stkname(kName);
    i.set_side(96);
    i.set_orderqty(5);
    i.set_orderprice(6);
    i.set_orderfrzamt(7);
    i.set_cancelflag(8);
    i.set_status(9);
    i.set_frzcode("FC");
    i.set_frzname(kDesc);
    i.set_orderdate(10);
    i.set_ordersno("OS");
    // seat keeps its first 8 characters.
    i.set_seat("0123456789");  // cut to 8
    i.set_commissionrate(11);
    i.set_matchdate(12);
    i.set_matchsno("MS");
    i.set_marketstk(2);
    QueryETFSubscribeInfoDetail io{};
    ConvertQueryETFSubscribeInfoDetail(i, &io);
    EXPECT_STREQ(io.sno, "SN");
    EXPECT_EQ(io.opertime, 3);
    EXPECT_STREQ(io.ofcode, "510050");
    EXPECT_EQ(std::string(io.ofname), IconvToCp936(kName));
    EXPECT_EQ(io.market, 1);
    EXPECT_EQ(std::string(io.stkname), IconvToCp936(kName));
    EXPECT_EQ(io.side, 96);
    EXPECT_EQ(io.status, 9);
    EXPECT_EQ(std::string(io.frzname), IconvToCp936(kDesc));
    EXPECT_STREQ(io.seat, "01234567");
    EXPECT_EQ(io.commissionrate, 11);
    EXPECT_STREQ(io.matchsno, "MS");
    EXPECT_EQ(io.marketstk, 2);

    biz_adapter_boost::ETFOfflineSubscribeResponse s;
    ETFOfflineSubscribeRsp so{};
    // An empty response leaves the answer zeroed.
    ConvertETFOfflineSubscribeRsp(s, &so);  // no detail: empty
    EXPECT_EQ(so.counter_date, 0);
    s.mutable_detail()->set_counter_order_id("CO");
    s.mutable_detail()->set_ex_order_id("EX");
    ConvertETFOfflineSubscribeRsp(s, &so);
    EXPECT_STREQ(so.counter_order_id, "CO");
    EXPECT_STREQ(so.ex_order_id, "EX");

    biz_adapter::IPOLotteryAbandonResponse a;
    a.set_sno("SNO1");
    IPOLotteryAbandonRsp ao{};
    ConvertIPOLotteryAbandonRsp(a, &ao);
    EXPECT_STREQ(ao.sno, "SNO1");
}

}  // namespace
}  // namespace ZOR
