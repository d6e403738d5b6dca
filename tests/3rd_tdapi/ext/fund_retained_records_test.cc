// Answer converters of the fund, retained-account and total-asset answers.
//
// Every field of a record is set to a value unique to its field number
// (numbers wider than 32 bits for int64, wider than 16 for int32, texts with
// distinct first bytes), so a field copied from the wrong source, dropped or
// narrowed shows up by name.
#include "3rd_tdapi/ext/fund_retained_records.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "3rd_tdapi/session/process_settings.h"
#include "fund_samples.h"

namespace ZOR {
namespace fund_retained {
namespace {

namespace pb = biz_adapter_boost;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// "基金" in UTF-8 and in the ANSI code page (CP936, as iconv writes it).
using fund_samples::kFundUtf8;
// Converted output is compared byte for byte with this. Because it differs from the UTF-8 bytes, a
// missing conversion fails just as a wrong one does.
const std::string kFundAnsi = "\xBB\xF9\xBD\xF0";

// Gives the letter for the field number, a 't' and the number, so field 3 yields "dt3" and field
// 12 yields "mt12". The first letter repeats every 26 numbers: field 29 gives "dt29", which also
// starts with 'd'.
std::string DistinctText(int number) {
    return std::string(1, static_cast<char>('a' + number % 26)) + "t" + std::to_string(number);
}

// Sets every int32, int64 and string field of the message to a value built from its field number,
// and leaves fields of any other type unset. Field 2 as int32 gets 131074, whose low 16 bits are
// 2. Field 1 as int64 gets 10000000001, which needs more than 32 bits, so a copy through a
// narrower integer cannot match.
void FillDistinct(Message* m) {
    const google::protobuf::Descriptor* d = m->GetDescriptor();
    const google::protobuf::Reflection* r = m->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const int n = f->number();
        switch (f->type()) {
            case FieldDescriptor::TYPE_INT32:
                r->SetInt32(m, f, 65536 * n + n);
                break;
            case FieldDescriptor::TYPE_INT64:
                r->SetInt64(m, f, 10000000000LL * n + n);
                break;
            case FieldDescriptor::TYPE_STRING:
                r->SetString(m, f, DistinctText(n));
                break;
            default:
                break;
        }
    }
}

// Looks a field up by the name the I, C and T macros take from the struct member, so the member
// and the proto field must be spelled alike. An unknown name records a failure and yields 0, so
// the remaining fields are still checked. Any field that is not int64 is read as int32.
int64_t IntOf(const Message& m, const std::string& name) {
    const FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
    if (f == nullptr) ADD_FAILURE() << "no field " << name;
    if (f == nullptr) return 0;
    return f->type() == FieldDescriptor::TYPE_INT64 ? m.GetReflection()->GetInt64(m, f)
                                                    : m.GetReflection()->GetInt32(m, f);
}

// The same lookup for text fields; an unknown name records a failure and yields an empty string.
std::string TextOf(const Message& m, const std::string& name) {
    const FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(name);
    if (f == nullptr) ADD_FAILURE() << "no field " << name;
    return f == nullptr ? std::string() : m.GetReflection()->GetString(m, f);
}

struct Got {
    const char* field;
    int64_t value;
};
// A struct member's name and its text up to the first zero byte, as captured by T.
struct GotText {
    const char* field;
    std::string value;
};

// Fields copied whole.
void ExpectInts(const Message& in, const std::vector<Got>& got) {
    // Exact equality means any narrowing of the wide distinct values shows up under the member's
    // name.
    for (const Got& g : got) EXPECT_EQ(g.value, IntOf(in, g.field)) << g.field;
}
// int16 fields: the low 16 bits.
void ExpectLow16(const Message& in, const std::vector<Got>& got) {
    // The struct value must equal the low 16 bits of the message value, read as signed; 131074
    // from field 2 reduces to 2.
    for (const Got& g : got)
        EXPECT_EQ(g.value, static_cast<int16_t>(IntOf(in, g.field) & 0xFFFF)) << g.field;
}
// Texts must match byte for byte, so each distinct text must also fit its array uncut.
void ExpectTexts(const Message& in, const std::vector<GotText>& got) {
    for (const GotText& g : got) EXPECT_EQ(g.value, TextOf(in, g.field)) << g.field;
}
// char fields: the first byte.
void ExpectFirstBytes(const Message& in, const std::vector<Got>& got) {
    // An unset or cleared text reads as "", whose [0] is the terminating '\0', so an empty source
    // is expected as a zero char.
    for (const Got& g : got) EXPECT_EQ(g.value, TextOf(in, g.field)[0]) << g.field;
}

#define I(f) Got{#f, static_cast<int64_t>(out.f)}
#define C(f) Got{#f, static_cast<int64_t>(out.f)}
#define T(f) GotText{#f, out.f}

class FundRetainedRecords : public ::testing::Test {
protected:
    // Runs once before the suite. Under SessionProcess().login_mutex, it loads the market-code
    // table if it is still empty, so the symbol checks below run against a loaded table.
    static void SetUpTestSuite() {
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        if (SessionProcess().market_codes.empty()) MarketCodeTable();
    }
};

// ---------------- single answers ----------------

TEST_F(FundRetainedRecords, FundOrderAnswers) {
    pb::FundPurchaseDetailRsp p;
    // Each block follows the same pattern: fill a message with distinct values, convert it, and
    // compare members by name. A member copied from the wrong field holds another field's number
    // and fails under its own name.
    FillDistinct(&p);
    // Replaces the distinct value with 65537, which is expected to arrive in night_status as 1.
    p.set_night_status(65537);
    FundPurchaseRsp out{};
    FillFundPurchaseRsp(p, &out);
    ExpectInts(p, {I(counter_date)});
    ExpectTexts(p, {T(counter_order_id), T(cl_order_id)});
    EXPECT_EQ(out.night_status, 1);

    // A failed answer delivers only the client order id.
    pb::FundOrderDetailRsp d;
    // One filled detail feeds two converters. FillClOrderId must copy only cl_order_id, leaving
    // counter_date at 0 and counter_order_id empty, while FillFundOrderRsp copies all three.
    FillDistinct(&d);
    FundOrderRsp failed{};
    FillClOrderId(d, &failed);
    EXPECT_EQ(std::string(failed.cl_order_id), d.cl_order_id());
    EXPECT_EQ(failed.counter_date, 0);
    EXPECT_EQ(failed.counter_order_id[0], '\0');

    FundOrderRsp ok{};
    FillFundOrderRsp(d, &ok);
    EXPECT_EQ(ok.counter_date, d.counter_date());
    EXPECT_EQ(std::string(ok.counter_order_id), d.counter_order_id());
    EXPECT_EQ(std::string(ok.cl_order_id), d.cl_order_id());
}

TEST_F(FundRetainedRecords, SettingAnswers) {
    {
        pb::FundTransformResponse in;
        FillDistinct(&in);
        FundTransformRsp out{};
        FillFundTransformRsp(in, &out);
        ExpectInts(in, {I(order_date)});
        ExpectTexts(in, {T(order_sno)});
    }
    {
        pb::FundSetBonusTypeResponse in;
        FillDistinct(&in);
        // The bonus-type answer goes through the same function into the same struct as the
        // transform answer.
        FundTransformRsp out{};
        FillFundTransformRsp(in, &out);
        ExpectInts(in, {I(order_date)});
        ExpectTexts(in, {T(order_sno)});
    }
    {
        pb::FundReDepositRspDetail in;
        FillDistinct(&in);
        FundReDepositRsp out{};
        FillFundReDepositRsp(in, &out);
        ExpectInts(in, {I(order_qty)});
        ExpectTexts(in, {T(sno), T(security_id), T(cl_order_id)});
    }
    {
        pb::CreatFundAccountResponse in;
        FillDistinct(&in);
        CreatFundAccountRsp out{};
        FillCreatFundAccountRsp(in, &out);
        ExpectInts(in, {I(ta_code)});
        ExpectTexts(in, {T(sno), T(ta_account), T(trans_account)});
    }
    {
        pb::SignFundRiskGgreementResponse in;
        FillDistinct(&in);
        SignFundRiskGgreementRsp out{};
        FillSignFundRiskGgreementRsp(in, &out);
        ExpectInts(in, {I(sysdate)});
        ExpectTexts(in, {T(sno)});
    }
    {
        pb::SZLOFDividendMethodSetDetailRsp in;
        FillDistinct(&in);
        SZLOFDividendMethodSetRsp out{};
        FillSZLOFDividendMethodSetRsp(in, &out);
        ExpectInts(in, {I(counter_date)});
        ExpectTexts(in, {T(counter_order_id), T(contract_id), T(ex_order_id)});
    }
}

// The texts of these answers are passed on as received, and cut to the width.
TEST_F(FundRetainedRecords, SingleAnswerTextsAreCutNotConverted) {
    pb::FundTransformResponse in;
    // The text is 46 bytes: the 6 UTF-8 bytes of the fund text followed by 40 nines. Only the
    // first 32 bytes, still UTF-8, are expected, so the text is cut but neither converted nor
    // refused for its length.
    in.set_order_sno(kFundUtf8 + std::string(40, '9'));
    FundTransformRsp out{};
    FillFundTransformRsp(in, &out);
    EXPECT_EQ(std::string(out.order_sno), (kFundUtf8 + std::string(40, '9')).substr(0, 32));
}

// ---------------- fund query records ----------------

TEST_F(FundRetainedRecords, FundQueryRecords) {
    {
        pb::QueryFundBonusTypeDetail in;
        FillDistinct(&in);
        QueryFundBonusTypeDetail out{};
        FillQueryFundBonusType(in, &out);
        ExpectInts(in, {I(ta_code), I(divid_method), I(remark1), I(remark2)});
        ExpectTexts(in, {T(ta_name), T(trans_account), T(ta_account), T(ofcode), T(ofname),
                         T(dividmethodname)});
        // account_id has no source in the detail and must stay empty.
        EXPECT_EQ(out.account_id[0], '\0');
    }
    {
        pb::OfOrderDetail in;
        FillDistinct(&in);
        OfOrderDetail out{};
        FillOfOrder(in, &out);
        ExpectInts(in, {I(predate), I(oper_date), I(oper_time), I(order_date), I(redeemtype),
                        I(tacode), I(share_class), I(trdid), I(cancel_flag), I(order_status),
                        I(divid_method), I(orderamt), I(fund_order_qty), I(fund_matched_qty),
                        I(back_fee), I(old_oper_date)});
        ExpectTexts(in, {T(extstr2), T(sno), T(taacc), T(tran_sacc), T(ofcode), T(ofname),
                         T(err_info), T(other_taacc), T(other_transacc), T(other_ofcode),
                         T(old_sno)});
    }
    {
        pb::OfPositionDetail in;
        FillDistinct(&in);
        OfPositionDetail out{};
        FillOfPosition(in, &out);
        ExpectInts(in, {I(ta_code), I(share_class), I(of_last_bal), I(of_bal), I(of_avl),
                        I(of_trd_frz), I(of_long_frz), I(current_cost), I(last_cost), I(profit),
                        I(market_value), I(nav), I(status), I(otc_flag), I(of_kind), I(ztg_flag),
                        I(divid_method), I(update_date)});
        ExpectTexts(in, {T(trans_account_id), T(security_id), T(security_symbol)});
    }
    {
        pb::FundMarketDataDetail in;
        FillDistinct(&in);
        FundMarketDataDetail out{};
        FillFundMarketData(in, &out);
        ExpectInts(in, {I(ta_code), I(status), I(nav), I(face_price), I(update_date),
                        I(share_class), I(p_buy_low), I(d_buy_low), I(p_min_amt), I(d_min_amt),
                        I(p_add_min_amt), I(d_add_min_amt), I(begin_date), I(end_date),
                        I(fund_income), I(yield), I(contract), I(contract_type), I(p_risk_level),
                        I(prod_kind), I(prod_other), I(p_calm_hours), I(risk_ver), I(p_per_limit),
                        I(redeem_top), I(redeem_low), I(min_hold_qty), I(redeem_days)});
        ExpectTexts(in, {T(ta_name), T(security_id), T(security_symbol), T(status_name),
                         T(rpt_ta_code), T(risk_level_name), T(p_ctrl_kinds), T(p_profe_invest)});
        ExpectFirstBytes(in, {C(risk_level), C(price_flag), C(fm_flag), C(of_kind), C(prod_term),
                              C(prod_video), C(p_ctrl_flag), C(p_min_level), C(p_buy_flow)});
        // out still holds the first conversion's values, so the second run must overwrite them.
        // "R3" keeps only 'R', and a cleared price_flag, read as an empty string, gives '\0'
        // rather than the earlier byte.
        in.set_risk_level("R3");
        in.clear_price_flag();
        FillFundMarketData(in, &out);
        EXPECT_EQ(out.risk_level, 'R');
        EXPECT_EQ(out.price_flag, '\0');
    }
    {
        pb::FundAccountInfoDetail in;
        FillDistinct(&in);
        FundAccountInfoDetail out{};
        FillFundAccountInfo(in, &out);
        ExpectInts(in, {I(ta_code), I(account_flag), I(id_type), I(sex_type), I(deputy_id_type),
                        I(birth_day), I(open_date)});
        ExpectTexts(in, {T(ta_account), T(trans_account), T(name), T(fullname), T(id_no),
                         T(deputy_name), T(deputy_id_no), T(sh_secu_id), T(sz_secu_id), T(addr),
                         T(post_id), T(tel_no), T(home_tel_no), T(work_tel_no), T(fax),
                         T(mobil_no), T(call), T(email), T(status), T(multi_flag)});
    }
    {
        pb::QueryFundConfirmInfoJZDetail in;
        FillDistinct(&in);
        // 65538 needs more than 16 bits and is expected as 2, its low 16 bits.
        in.set_dividmethod(65538);
        QueryFundConfirmInfoJZDetail out{};
        FillFundConfirmInfoJZ(in, &out);
        ExpectInts(in, {I(transqty), I(matchdate), I(sno), I(discratio), I(tacode), I(orderdate),
                        I(ordersno), I(trdid), I(orderamt), I(orderqty), I(matchqty), I(matchamt),
                        I(nav), I(fee), I(backfare), I(feestamptax), I(agentfee), I(otherfee),
                        I(confirmedamt)});
        ExpectTexts(in, {T(poststr), T(taacc), T(transacc), T(ofcode), T(ofname), T(trdidname),
                         T(othertaacc), T(othertransacc), T(otherofcode), T(errcode), T(errmsg),
                         T(extstr2)});
        EXPECT_EQ(out.dividmethod, 2);
    }
    {
        pb::QueryFundHisTransacDetail in;
        FillDistinct(&in);
        QueryFundHisTransacDetail out{};
        FillFundHisTransac(in, &out);
        ExpectInts(in, {I(predate), I(operdate), I(opertime), I(orderdate), I(sno), I(backfee),
                        I(oldoperdate), I(tacode), I(trdid), I(cancelflag), I(status),
                        I(orderamt), I(orderqty), I(havematchqty)});
        // These two are narrowed to 16 bits, while their neighbours are copied whole.
        ExpectLow16(in, {I(shareclass), I(dividmethod)});
        ExpectTexts(in, {T(poststr), T(oldsn), T(taacc), T(transacc), T(ofcode), T(ofname),
                         T(trdidname), T(entrustname), T(errinfo), T(othertaacc),
                         T(othertransacc), T(otherofcode)});
        ExpectFirstBytes(in, {C(redeemtype)});
    }
    {
        pb::QueryFundSettleMentDetail in;
        FillDistinct(&in);
        QueryFundSettleMentDetail out{};
        FillFundSettleMent(in, &out);
        ExpectInts(in, {I(bizdate), I(sno), I(tacode), I(orderdate), I(ordersno), I(trdid),
                        I(fee), I(backfee), I(feestamptax), I(agentfee), I(otherfee),
                        I(confirmedamt)});
        ExpectTexts(in, {T(poststr), T(remark), T(taacc), T(transacc), T(ofcode), T(ofname),
                         T(trdidname)});
    }
}

// Names and messages reach the struct in the ANSI code page; codes and ids
// as received.
TEST_F(FundRetainedRecords, FreeTextsAreConvertedIdsAreNot) {
    // Each record gets the same UTF-8 text in a free-text field and in an id field. A converter
    // that converted every text, or none, would fail on one of the two.
    pb::QueryFundHisTransacDetail h;
    h.set_ofname(kFundUtf8);
    h.set_errinfo(kFundUtf8);
    h.set_oldsn(kFundUtf8);
    QueryFundHisTransacDetail hout{};
    FillFundHisTransac(h, &hout);
    EXPECT_EQ(std::string(hout.ofname), kFundAnsi);
    EXPECT_EQ(std::string(hout.errinfo), kFundAnsi);
    EXPECT_EQ(std::string(hout.oldsn), kFundUtf8);

    pb::FundAccountInfoDetail a;
    a.set_name(kFundUtf8);
    a.set_id_no(kFundUtf8);
    FundAccountInfoDetail aout{};
    FillFundAccountInfo(a, &aout);
    EXPECT_EQ(std::string(aout.name), kFundAnsi);
    EXPECT_EQ(std::string(aout.id_no), kFundUtf8);

    biz_adapter::TotalFundAssetDetailRecord t;
    t.set_fundname(kFundUtf8);
    TotalFundAssetDetailRecord tout{};
    FillTotalFundAsset(t, &tout);
    EXPECT_EQ(std::string(tout.fundname), kFundAnsi);

    pb::RetainedTradeListTotalDetail r;
    r.set_stk_name(kFundUtf8);
    r.set_remark(kFundUtf8);
    RetainedTradeListTotalDetail rout{};
    // An empty position string is passed, since only stk_name and remark are checked here.
    FillRetainedTradeTotal(r, "", &rout);
    EXPECT_EQ(std::string(rout.stk_name), kFundAnsi);
    EXPECT_EQ(std::string(rout.remark), kFundAnsi);
}

// ---------------- total-asset breakdown ----------------

TEST_F(FundRetainedRecords, TotalFundAssetRecordKeepsItsTotal) {
    biz_adapter::TotalFundAssetDetailRecord in;
    FillDistinct(&in);
    TotalFundAssetDetailRecord out{};
    FillTotalFundAsset(in, &out);
    // Guards the comparison below: if the total were neither filled nor copied, both sides would
    // be 0 and ExpectInts would still pass.
    EXPECT_NE(out.fundassettotal, 0);
    ExpectInts(in, {I(fundassettotal), I(fundassettotalnew), I(fundasset), I(fundassetbal),
                    I(fundassetavl), I(fundassetggt), I(fundassetstktotal), I(fundassetstk),
                    I(fundassetbondtotal), I(fundassetbond), I(fundassetrzgh), I(fundassetrqgh),
                    I(fundassetstkzy), I(fundassetrzcs), I(fundassetrqcs), I(fundassetstkxyzy),
                    I(fundassetadjust), I(fundassetoftotal), I(fundassetof), I(fundassetbjhgsh),
                    I(fundassetbjhgsz), I(fundassetofuncome), I(fundassetxjgj), I(fundassetzfzz),
                    I(fundassetjdlsec), I(fundassetfjjj), I(fundassetcurdayrqgh),
                    I(fundassetcurdayrzgh), I(fundassetotcend), I(debtstotal), I(zy_mtkvalue),
                    I(zy_debts), I(en_mktvalue), I(en_debts), I(zywymktvalue),
                    I(fundassetmatchrqgh), I(sumprofitamt), I(fundassetstkwxxj),
                    I(fundassetadjust_xsf), I(fundassetadjust_qt), I(fundassetadjust_hgt),
                    I(fundassetadjust_b2h)});
    ExpectLow16(in, {I(currency_type)});
    ExpectTexts(in, {T(fundname)});
    // The record's own account fields are not the head.
    EXPECT_EQ(out.account_id[0], '\0');
    EXPECT_EQ(out.cust_orgid[0], '\0');
}

// ---------------- retained-account records ----------------

TEST_F(FundRetainedRecords, RetainedAssetRecords) {
    {
        pb::RetainedFundDetail in;
        FillDistinct(&in);
        RetainedFundDetail out{};
        FillRetainedFund(in, &out);
        ExpectInts(in, {I(fund_asset_total), I(fund_asset), I(fund_asset_stk), I(fund_asset_of),
                        I(fund_asset_bond), I(fund_asset_rzgh), I(fund_asset_rqgh),
                        I(fund_asset_stkzy), I(fund_asset_bjhg), I(fund_asset_szbjhg),
                        I(fund_asset_rzcs), I(fund_asset_rqcs), I(fund_asset_stkxyzy),
                        I(fund_asset_otcend), I(custtype)});
        ExpectLow16(in, {I(currency_type)});
        ExpectFirstBytes(in, {C(status)});
        // Clearing status and converting into the same out shows that an empty status is written
        // as '\0' over the earlier byte.
        in.clear_status();
        FillRetainedFund(in, &out);
        EXPECT_EQ(out.status, '\0');
    }
    {
        pb::RetainedFundTypeDetail in;
        FillDistinct(&in);
        RetainedFundTypeDetail out{};
        FillRetainedFundType(in, &out);
        ExpectInts(in, {I(fund_asset_adjust_qt), I(fund_asset_adjust_hgt), I(custtype),
                        I(fund_asset_bal), I(fund_asset_avl), I(fund_asset_total),
                        I(fund_asset_totalnew), I(fund_asset), I(fund_asset_ggt),
                        I(fund_asset_stktotal), I(fund_asset_stk), I(fund_asset_bondtotal),
                        I(fund_asset_bond), I(fund_asset_rzgh), I(fund_asset_rqgh),
                        I(fund_asset_stkzy), I(fund_asset_rzcs), I(fund_asset_rqcs),
                        I(fund_asset_stkxyzy), I(fund_asset_adjust), I(fund_asset_oftotal),
                        I(fund_asset_of), I(fund_asset_bjhgsh), I(fund_asset_bjhgsz),
                        I(fund_asset_ofuncome), I(fund_asset_xjgj), I(fund_asset_zfzz),
                        I(fund_asset_jdlsec), I(fund_asset_fjjj), I(fund_asset_curdayrqgh),
                        I(fund_asset_curdayrzgh), I(fund_asset_otcend), I(debts_total),
                        I(zy_mtkvalue), I(zy_debts), I(en_mktvalue), I(en_debts),
                        I(zywy_mkt_value), I(fund_asset_matchrqgh), I(sumprofitamt),
                        I(fund_asset_stkwxxj), I(fund_asset_adjust_xsf)});
        ExpectLow16(in, {I(currency_type)});
        // Only the first four bytes of status are expected. A distinct text such as "kt10" is
        // exactly four bytes, so only longer ones show the cut.
        EXPECT_EQ(std::string(out.status), in.status().substr(0, 4));
    }
    {
        pb::FundDetailByRetained in;
        FillDistinct(&in);
        FundDetailByRetained out{};
        FillFundByRetained(in, &out);
        ExpectInts(in, {I(balance), I(fund_avl), I(fund_buy), I(fund_sale), I(market_value),
                        I(fund), I(stk_value), I(maxdraw), I(fund_bjhg_avl)});
        ExpectTexts(in, {T(bank_name)});
        // bank_code likewise keeps at most its first four bytes, while bank_name is copied whole.
        EXPECT_EQ(std::string(out.bank_code), in.bank_code().substr(0, 4));
    }
}

TEST_F(FundRetainedRecords, RetainedPositionAndOrderRecords) {
    {
        pb::PositionDetailByRetained in;
        FillDistinct(&in);
        // market and stkcode are set explicitly so the symbol is known: market 2 with "000001"
        // gives "SZ.000001". Neither field is among the members compared below.
        in.set_market(2);
        in.set_stkcode("000001");
        PositionDetailByRetained out{};
        FillPositionByRetained(in, &out);
        EXPECT_EQ(std::string(out.symbol), "SZ.000001");
        ExpectInts(in, {I(currency_type), I(stkbal), I(stkavl), I(buycost), I(costprice),
                        I(mktval), I(income), I(proincome), I(stkqty), I(lastprice),
                        I(extlastprice), I(stktype), I(stkdiff), I(stkcantrans), I(stklastbal),
                        I(stkfrz), I(stkunfrz), I(closeprice), I(custtype), I(stkuncomebuy),
                        I(stkuncomesale), I(stkbuy), I(stksale), I(bondintr)});
        ExpectTexts(in, {T(secuid), T(linkstk), T(stkname), T(stkfullname), T(seat)});
    }
    {
        pb::OrderStatusDetailByRetained in;
        FillDistinct(&in);
        in.set_market(1);
        in.set_stkcode("600000");
        OrderStatusDetailByRetained out{};
        FillOrderByRetained(in, &out);
        EXPECT_EQ(std::string(out.symbol), "SH.600000");
        ExpectInts(in, {I(retainedbstype), I(orderdate), I(currency_type), I(side),
                        I(order_type), I(reporttime), I(opertime), I(orderprice), I(orderqty),
                        I(orderfrzamt), I(matchqty), I(matchamt), I(cancelqty), I(status),
                        I(cancelflag), I(matchprice), I(fundavl), I(operdate), I(credit_type),
                        I(extqty1)});
        ExpectTexts(in, {T(ordersno), T(secuid), T(orderid), T(stkname), T(stkfullname),
                         T(seat), T(remark), T(bankfrzsno), T(oppseat)});
    }
    // A market outside the table leaves the instrument starting with the dot.
    pb::PositionDetailByRetained odd;
    odd.set_market(99);
    odd.set_stkcode("1");
    PositionDetailByRetained out{};
    FillPositionByRetained(odd, &out);
    EXPECT_EQ(std::string(out.symbol), ".1");
}

TEST_F(FundRetainedRecords, RetainedCancelAndTradeRecords) {
    const int64_t ms = 5000000000999LL;  // a quotient beyond 32 bits
    {
        pb::RetainedCancelOrderDetail in;
        FillDistinct(&in);
        in.set_market(2);
        in.set_stk_code("000002");
        // The answer's time is in milliseconds and is expected divided by 1000: 5000000000999
        // gives 5000000000, which does not fit in 32 bits.
        in.set_order_time(ms);
        RetainedCancelOrderDetail out{};
        // pos_str is taken from this argument, not from the record.
        FillRetainedCancelOrder(in, "answer-pos", &out);
        EXPECT_EQ(std::string(out.pos_str), "answer-pos");
        EXPECT_EQ(std::string(out.symbol), "SZ.000002");
        EXPECT_EQ(out.order_time, 5000000000LL);
        ExpectInts(in, {I(order_date), I(order_price), I(order_qty), I(match_qty), I(match_amt),
                        I(refer_rate)});
        ExpectLow16(in, {I(order_side), I(order_status)});
        ExpectTexts(in, {T(counter_order_id), T(order_group), T(contract_id), T(secuid),
                         T(stk_name), T(creditdigest_name)});
        // -1999 gives -1, not -2, because the division truncates toward zero as C++ integer
        // division does.
        in.set_order_time(-1999);
        FillRetainedCancelOrder(in, "", &out);
        EXPECT_EQ(out.order_time, -1);
    }
    {
        pb::RetainedTradeDetail in;
        FillDistinct(&in);
        in.set_market(1);
        in.set_stk_code("600001");
        in.set_match_time(ms);
        RetainedTradeDetail out{};
        FillRetainedTrade(in, "p1", &out);
        EXPECT_EQ(std::string(out.pos_str), "p1");
        EXPECT_EQ(std::string(out.symbol), "SH.600001");
        EXPECT_EQ(out.match_time, 5000000000LL);
        ExpectInts(in, {I(match_date), I(match_price), I(match_qty), I(match_amt),
                        I(order_price), I(order_qty)});
        ExpectLow16(in, {I(order_side), I(currency_type)});
        ExpectTexts(in, {T(secuid), T(counter_order_id), T(contract_id), T(stk_name),
                         T(match_code), T(order_group), T(seat), T(sno)});
        ExpectFirstBytes(in, {C(oper_way)});
        // A cleared oper_way is expected as a space, unlike the cleared status and price_flag
        // above, which become '\0'.
        in.clear_oper_way();
        FillRetainedTrade(in, "p1", &out);
        EXPECT_EQ(out.oper_way, ' ');
    }
    {
        // The total record has no market or code, so no symbol is checked; its time is reduced
        // from milliseconds in the same way.
        pb::RetainedTradeListTotalDetail in;
        FillDistinct(&in);
        in.set_match_time(ms);
        RetainedTradeListTotalDetail out{};
        FillRetainedTradeTotal(in, "p2", &out);
        EXPECT_EQ(std::string(out.pos_str), "p2");
        EXPECT_EQ(out.match_time, 5000000000LL);
        ExpectInts(in, {I(match_date), I(match_price), I(match_qty), I(match_amt),
                        I(order_price), I(order_qty)});
        ExpectLow16(in, {I(order_side), I(currency_type)});
        ExpectTexts(in, {T(secuid), T(counter_order_id), T(contract_id), T(stk_name),
                         T(match_code), T(order_group), T(seat), T(sno), T(remark)});
        ExpectFirstBytes(in, {C(oper_way)});
    }
}

#undef I
#undef C
#undef T

}  // namespace
}  // namespace fund_retained
}  // namespace ZOR
