// ETF, fund and position, Hong Kong connect and new-issue operations over a
// fake gateway link: the requests as protoc reads them, the refused
// arguments, and the callbacks each answer produces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/answer_path.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_boost.pb.h"
#include "ops_tables.h"
#include "trader_fixture.h"

namespace ZOR {
namespace trader_test {
namespace {

// 沪深三百交易型开放式指数证券投资基金 in CP936 (36 bytes; python's gbk codec).
const char kLongNameGbk[] =
    "\xbb\xa6\xc9\xee\xc8\xfd\xb0\xd9\xbd\xbb\xd2\xd7\xd0\xcd\xbf\xaa\xb7\xc5\xca\xbd\xd6\xb8\xca\xfd\xd6\xa4"
    "\xc8\xaf\xcd\xb6\xd7\xca\xbb\xf9\xbd\xf0";
const char kLongNameUtf8[] = "沪深三百交易型开放式指数证券投资基金";
// 平安银行 in CP936.
const char kShortNameGbk[] = "\xc6\xbd\xb0\xb2\xd2\xf8\xd0\xd0";

// `utf8` in CP936 as iconv converts it (the oracle); empty when iconv fails.
std::string IconvToCp936(const std::string& utf8) {
  // mkstemp rewrites the trailing X's of the array in place, so the path must live in a writable
  // char array and not in a string literal; the same array is then used for the command and for
  // unlink.
  char path[] = "/tmp/zor_ops_iconv_XXXXXX";
  int fd = mkstemp(path);
  // Without a temporary file no conversion runs and the oracle is empty, so the "transfer 150" row
  // would expect an empty message.
  if (fd < 0) return "";
  // A short write counts as failure: iconv is not started and the result stays empty, so a partly
  // written input can never produce a partly converted oracle.
  bool ok = write(fd, utf8.data(), utf8.size()) == static_cast<ssize_t>(utf8.size());
  close(fd);
  std::string out;
  if (ok) {
    // The input comes from the file by shell redirection, so popen only needs its read side.
    // Unlike RawTopFields, stderr is not merged with 2>&1, so iconv's own diagnostics cannot end
    // up inside the expected message.
    std::string cmd = std::string("iconv -f UTF-8 -t CP936 < ") + path;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
      // A nonzero status from pclose discards whatever iconv already printed. A refused or absent
      // converter therefore gives an empty string and never a truncated one.
      if (pclose(p) != 0) out.clear();
    }
  }
  // The temporary file is removed on every path past mkstemp, whether or not iconv ran.
  unlink(path);
  return out;
}

// Keeps the records of the callbacks whose contents the tests look at.
class StockCaptureSpi : public RecordingSpi {
 public:
  // Each vector receives copies of the records in arrival order, taken just before the call is
  // logged. Every answer row uses a single callback kind, so index i of the matching vector lines
  // up with Calls()[i].
  std::vector<ETFBasicInfoDetail> basic;
  std::vector<ETFBasketInfoDetail> basket;
  std::vector<ETFSubscriptCancelRsp> cancels;
  std::vector<PositionDetail> positions;
  std::vector<FundDetail> funds;
  // The transfer callback passes a plain int64_t and not a record, so only that value is kept
  // here.
  std::vector<int64_t> transfers;
  std::vector<QueryOrderMaxCountRsp> max_counts;
  std::vector<QueryStockHolderAccountLevelRsp> levels;
  std::vector<StkConcentrationDetail> concentration;
  std::vector<HKMinPriceUnitDetail> price_units;
  std::vector<IPOStockDetail> ipo_stocks;
  std::vector<HKRateDetail> rates;

  // Copies *r into its vector and then hands the same arguments to Record; ExpectCalls reads the
  // logged name, code, is_last, pos and request id back through Calls().
  void OnQueryETFBasicInfoRsp(ETFBasicInfoDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override {
    basic.push_back(*r);
    Record("OnQueryETFBasicInfoRsp", r, e, id, last, pos);
  }
  void OnQueryETFBasketInfoRsp(ETFBasketInfoDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override {
    basket.push_back(*r);
    Record("OnQueryETFBasketInfoRsp", r, e, id, last, pos);
  }
  // The cancel callback has neither an is_last nor a pos argument. It is logged as last with a
  // null pos, and the rows expect is_last true and an empty pos for it.
  void OnETFSubscriptCancelRsp(ETFSubscriptCancelRsp* r, ErrorInfo* e, int id) override {
    cancels.push_back(*r);
    Record("OnETFSubscriptCancelRsp", r, e, id, true, nullptr);
  }
  void OnQueryPositionRsp(PositionDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override {
    positions.push_back(*r);
    Record("OnQueryPositionRsp", r, e, id, last, pos);
  }
  // The fund answer is a single call, logged as last with no pos; the rows expect exactly one
  // call, even when the answer holds two records.
  void OnQueryFundRsp(FundDetail* r, ErrorInfo* e, int id) override {
    funds.push_back(*r);
    Record("OnQueryFundRsp", r, e, id, true, nullptr);
  }
  // Passes the address of the by-value parameter, so Record has to read the value while the call
  // is still running.
  void OnTransferFundBetweenSecuidsRsp(int64_t v, ErrorInfo* e, int id) override {
    transfers.push_back(v);
    Record("OnTransferFundBetweenSecuidsRsp", &v, e, id, true, nullptr);
  }
  // Also logged as a single final call. The refused row still expects the copied max_qty_new here.
  void OnQueryOrderMaxCountRsp(QueryOrderMaxCountRsp* r, ErrorInfo* e, int id) override {
    max_counts.push_back(*r);
    Record("OnQueryOrderMaxCountRsp", r, e, id, true, nullptr);
  }
  // A single call per answer. The "level" and "level unparsable" rows inspect the copied record
  // for its market text and signflag.
  void OnQueryStockHolderAccountLevelRsp(QueryStockHolderAccountLevelRsp* r, ErrorInfo* e, int id) override {
    levels.push_back(*r);
    Record("OnQueryStockHolderAccountLevelRsp", r, e, id, true, nullptr);
  }
  // Paged like the list callbacks: the pos argument is forwarded to Record, so the rows can check
  // the answer's pos_str or its absence.
  void OnQueryStkConcentrationRsp(StkConcentrationDetail* r, ErrorInfo* e, int id, bool last,
                                  const char* pos) override {
    concentration.push_back(*r);
    Record("OnQueryStkConcentrationRsp", r, e, id, last, pos);
  }
  void OnQueryHKMinPriceUnitRsp(HKMinPriceUnitDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override {
    price_units.push_back(*r);
    Record("OnQueryHKMinPriceUnitRsp", r, e, id, last, pos);
  }
  void OnQueryIPOStockRsp(IPOStockDetail* r, ErrorInfo* e, int id, bool last, const char* pos) override {
    ipo_stocks.push_back(*r);
    Record("OnQueryIPOStockRsp", r, e, id, last, pos);
  }
  // The rate callback has no pos argument, so pos is logged as null and the rows expect "".
  void OnQueryHKRateRsp(HKRateDetail* r, ErrorInfo* e, int id, bool last) override {
    rates.push_back(*r);
    Record("OnQueryHKRateRsp", r, e, id, last, nullptr);
  }
};

// An interface object with the capturing callbacks registered.
struct StockFixture {
  // The interface object and its fake link; every Deliver on t runs the answer path of this api.
  ApiUnderTest t;
  StockCaptureSpi spi;
  // Registering in the constructor means every answer delivered through t reaches the overrides
  // above, with no extra setup in each row.
  StockFixture() { t.api->RegisterSpi(&spi); }
};

// A login holding shareholder accounts of the given markets ("SH" -> "A001"...).
void GiveAccounts(TraderApiImpl* api, const std::vector<std::pair<const char*, const char*>>& accounts) {
  // Writes the pairs into the login state's accounts in order, slot i taking market and secuid of
  // pair i. Slots past the list keep what they held before. The login's account array must have at
  // least as many slots as the list has pairs.
  api->session().UpdateLoginState([&](LoginState& s) {
    for (size_t i = 0; i < accounts.size(); ++i) {
      CopyText(s.login_rsp.accounts[i].market, accounts[i].first);
      CopyText(s.login_rsp.accounts[i].secuid, accounts[i].second);
    }
  });
}

// ================================================================ ETF

TEST(EtfOps, RequestsCarryTheirFields) {
  // 33 'A's, and the expected pos_str line holds all 33 of them. The request must therefore copy
  // exactly the array's width when no terminator is present.
  std::string full_pos(33, 'A');  // an unterminated array: read no further than its width
  std::vector<RequestRow> rows = {
      {"basic info, page bounds", [&](TraderApiImpl* api) {
         QueryETFBasicInfoReq r{};
         // memcpy fills every byte of pos_str with no room for a terminator.
         std::memcpy(r.pos_str, full_pos.data(), sizeof(r.pos_str));
         // 500 is accepted here, while the refused rows show that 501 is rejected.
         r.qry_num = 500;
         return api->QueryETFBasicInfo(&r, 11);
       },
       900032, "biz_adapter.QueryETFBasicInfoRequest", {"pos_str: \"" + full_pos + "\"", "qry_num: 500"}, {4, 5}},
      {"basket of a lower-case market", [](TraderApiImpl* api) {
         QueryETFBasketInfoReq r{};
         // The market prefix is lower case. The expected line "market: 1" and the bare code show
         // that the symbol is split at the dot and its prefix is matched without regard to case.
         CopyText(r.symbol, "sh.510300");
         r.sz_ksc_type = 1;
         CopyText(r.pos_str, "p7");
         r.qry_num = 20;
         return api->QueryETFBasketInfo(&r, 12);
       },
       900034, "biz_adapter.QueryETFBasketInfoRequest",
       {"market: 1", "first_code: \"510300\"", "sz_ksc_type: 1", "pos_str: \"p7\"", "qry_num: 20"}, {}},
      {"trade list, empty market and pos_str", [](TraderApiImpl* api) {
         // Only qry_num and counter_order_id are set. The absent list {2, 6, 7, 8} requires that
         // the empty market and pos_str, along with the other unset fields, are left off the wire.
         QueryETFTradeListReq r{};
         r.qry_num = 10;
         CopyText(r.counter_order_id, "C77");
         int rc = api->QueryETFTradeList(&r, 13);
         // result_order is checked inside the call lambda because only the caller's struct shows
         // it. It is never among the decoded lines.
         EXPECT_EQ(r.result_order, '1');  // written into the caller's struct, never sent
         return rc;
       },
       900180, "biz_adapter.QueryETFTradeListRequest", {"qry_num: 10", "counter_order_id: \"C77\""}, {2, 6, 7, 8}},
      {"trade list of one market", [](TraderApiImpl* api) {
         QueryETFTradeListReq r{};
         // With a pos_str and a lower-case "sz" market, both appear on the wire ("market: 2"), and
         // only fields 7 and 8 must stay absent.
         CopyText(r.pos_str, "9");
         r.qry_num = 1;
         CopyText(r.market, "sz");
         return api->QueryETFTradeList(&r, 14);
       },
       900180, "biz_adapter.QueryETFTradeListRequest", {"pos_str: \"9\"", "market: 2"}, {7, 8}},
      {"subscription cancel", [](TraderApiImpl* api) {
         ETFSubscriptCancelReq r{};
         // order_date and order_id reappear inside the nested detail as counter_date and
         // counter_id.
         r.order_date = 20260105;
         CopyText(r.order_id, "ORD1");
         // Every byte of cl_order_id is 'x' and none is a terminator. The call writes '\0' at
         // index 32 of the caller's array, as checked below, and exactly 32 x's are sent. The
         // array must therefore be longer than 32 bytes.
         std::memset(r.cl_order_id, 'x', sizeof(r.cl_order_id));  // over-long: cut at 32
         CopyText(r.cl_cancel_id, "CC1");
         int rc = api->ETFSubscriptCancel(&r, 15);
         EXPECT_EQ(r.cl_order_id[32], '\0');
         return rc;
       },
       920024, "biz_adapter_boost.ETFSubscriptCancelRequest",
       {"detail {", "  cl_order_id: \"" + std::string(32, 'x') + "\"", "  cl_cancel_id: \"CC1\"",
        "  counter_id: \"ORD1\"", "  counter_date: 20260105"},
       {}},
  };
  // Each row gets its own ApiUnderTest, and its rc must be 0 with exactly one message sent.
  // Request ids start above 500 but are not compared.
  RunRequestRows(rows);
}

// The same request struct is sent twice. Each message must carry a cancel_uuid of 32 lowercase hex
// digits, and the two uuids must differ.
TEST(EtfOps, EachCancelCarriesAFreshUuid) {
  ApiUnderTest t;
  ETFSubscriptCancelReq r{};
  CopyText(r.order_id, "ORD1");
  ASSERT_EQ(t.api->ETFSubscriptCancel(&r, 1), 0);
  ASSERT_EQ(t.api->ETFSubscriptCancel(&r, 2), 0);
  // Both cancels go out on the same link, so Sent() holds them in call order.
  std::vector<zor::Htpp> sent = t.link->Sent();
  ASSERT_EQ(sent.size(), 2u);
  std::string uuid[2];
  for (int i = 0; i < 2; ++i) {
    biz_adapter_boost::ETFSubscriptCancelRequest msg;
    // The message is parsed directly, not through protoc, so the nested detail's cancel_uuid can
    // be read as a field.
    ASSERT_TRUE(msg.ParseFromString(sent[i].data()));
    uuid[i] = msg.detail().cancel_uuid();
    EXPECT_EQ(uuid[i].size(), 32u);
    // find_first_not_of returns npos only when every character is a digit or one of a to f. An
    // upper-case hex digit fails the check.
    EXPECT_EQ(uuid[i].find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // Two calls in a row must not repeat a uuid.
  EXPECT_NE(uuid[0], uuid[1]);
}

// RunFailRows runs every row on one shared api and finally requires that nothing was sent. Each
// refusal must therefore happen before any message leaves, and the return value must equal the
// errcode of the thread's record.
TEST(EtfOps, RefusedArguments) {
  RunFailRows({
      {"basic info null", [](TraderApiImpl* api) { return api->QueryETFBasicInfo(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"basic info qry_num 0", [](TraderApiImpl* api) {
         // A zero-initialised request has qry_num 0, which triggers the "<= 0" text.
         QueryETFBasicInfoReq r{};
         return api->QueryETFBasicInfo(&r, 1);
       },
       14001, "Invalid param, query_num:0 <= 0"},
      {"basic info qry_num 501", [](TraderApiImpl* api) {
         QueryETFBasicInfoReq r{};
         // One above the 500 that the request rows accept, refused with a different code from the
         // 0 case.
         r.qry_num = 501;
         return api->QueryETFBasicInfo(&r, 1);
       },
       14027, "Exceed max num, query_num:501 > max:500"},
      {"basket null", [](TraderApiImpl* api) { return api->QueryETFBasketInfo(nullptr, 1); }, 14001,
       "Invalid param, symbol is null"},
      {"basket without a dot", [](TraderApiImpl* api) {
         QueryETFBasketInfoReq r{};
         // No dot between market and code, so the symbol format text is produced.
         CopyText(r.symbol, "SH510300");
         r.qry_num = 1;
         return api->QueryETFBasketInfo(&r, 1);
       },
       14001, "Invalid symbol:SH510300, format is market.code, for example SH.600000"},
      {"basket sz_ksc_type 2", [](TraderApiImpl* api) {
         QueryETFBasketInfoReq r{};
         CopyText(r.symbol, "SZ.159919");
         r.qry_num = 1;
         // 1 passes in the request rows, while 2 and -1 are refused. The expected text ends in a
         // space, and RunFailRows compares the whole text.
         r.sz_ksc_type = 2;
         return api->QueryETFBasketInfo(&r, 1);
       },
       14001, "Invalid sz_ksc_type, not supported sz_ksc_type:2 "},
      {"basket sz_ksc_type -1", [](TraderApiImpl* api) {
         QueryETFBasketInfoReq r{};
         CopyText(r.symbol, "SZ.159919");
         r.qry_num = 1;
         r.sz_ksc_type = -1;
         return api->QueryETFBasketInfo(&r, 1);
       },
       14001, "Invalid sz_ksc_type, not supported sz_ksc_type:-1 "},
      {"trade list unknown market", [](TraderApiImpl* api) {
         QueryETFTradeListReq r{};
         r.qry_num = 1;
         // "XX" matches no market name, and the text echoes the given market.
         CopyText(r.market, "XX");
         return api->QueryETFTradeList(&r, 1);
       },
       14001, "Invalid market param:XX"},
      {"cancel null", [](TraderApiImpl* api) { return api->ETFSubscriptCancel(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"cancel empty order_id", [](TraderApiImpl* api) {
         ETFSubscriptCancelReq r{};
         // The empty order_id is reported by its length, 0.
         return api->ETFSubscriptCancel(&r, 1);
       },
       14001, "Invalid ETFSubscriptCancelReq, len(order_id):0"},
  });
}

TEST(EtfOps, AnswerSequences) {
  // One basket answer with three component records, reused by the page, finished and refused rows.
  biz_adapter::QueryETFBasketInfoResponse basket;
  basket.set_market(1);
  basket.set_first_code("510300");
  basket.set_pos_str("P3");
  for (int i = 0; i < 3; ++i) {
    biz_adapter::ETFBasketInfoDetail* d = basket.add_details();
    // Market 99 has no name, and the traced result is code ".000003": an empty prefix before the
    // dot.
    d->set_market(i == 2 ? 99 : 2);  // 99: a market without a name
    // Codes "000001", "000002" and "000003" for i = 0, 1 and 2.
    d->set_code("00000" + std::to_string(i + 1));
    d->set_name(kLongNameUtf8);
    // 0x10002 keeps only its low 16 bits, 0x0002, so each record shows replace_flag 2.
    d->set_replace_flag(0x10002);  // narrowed to its low 16 bits
  }
  // The same records with finished set. The rows then expect a fourth, closing call with code
  // 14020, is_last true and an empty pos.
  biz_adapter::QueryETFBasketInfoResponse basket_done = basket;
  basket_done.set_finished(true);
  biz_adapter::QueryETFBasicInfoResponse empty_basic;
  // No records with finished false still gives a single closing 14020 call, not silence.
  empty_basic.set_finished(false);
  biz_adapter::QueryETFTradeListResponse trades;
  trades.set_pos_str("T2");
  trades.add_details();
  // Two empty details give two calls. StockCaptureSpi keeps no vector for them, so only Calls()
  // shows these records.
  trades.add_details();
  biz_adapter_boost::ETFSubscriptCancelResponse cancel;
  cancel.set_counter_date(20260105);
  cancel.set_counter_id("CID");
  cancel.set_cl_order_id("CL1");
  cancel.set_cl_cancel_id("CC1");

  // An answer envelope and the full sequence of callbacks it must produce.
  struct Row {
    const char* name;
    zor::Htpp env;
    std::vector<Expect> calls;
  };
  const char* B = "OnQueryETFBasketInfoRsp";
  // The text for 14020 that the closing basket call must carry as its errmsg.
  const std::string no_data = ErrorText(14020);
  std::vector<Row> rows = {
      {"basket page", Envelope(900035, 1, basket), {{B, 0, false, "P3"}, {B, 0, false, "P3"}, {B, 0, true, "P3"}}},
      {"basket finished",
       Envelope(900035, 2, basket_done),
       {{B, 0, false, "P3"}, {B, 0, false, "P3"}, {B, 0, false, "P3"}, {B, 14020, true, ""}}},
      {"basket refused", Refused(900035, 3, basket), {{B, 7001, true, "P3"}}},
      {"basic info empty", Envelope(900033, 4, empty_basic), {{"OnQueryETFBasicInfoRsp", 14020, true, ""}}},
      {"basic info unparsable", Garbage(900033, 5), {{"OnQueryETFBasicInfoRsp", 14006, true, ""}}},
      {"trade page", Envelope(900181, 6, trades),
       {{"OnQueryTradeRsp", 0, false, "T2"}, {"OnQueryTradeRsp", 0, true, "T2"}}},
      {"trade refused keeps the answer's pos_str", Refused(900181, 7, trades),
       {{"OnQueryTradeRsp", 7001, true, "T2"}}},
      {"trade page that does not parse has no pos_str", Broken(900181, 10, trades),
       {{"OnQueryTradeRsp", 14006, true, ""}}},
      {"cancel", Envelope(920025, 8, cancel), {{"OnETFSubscriptCancelRsp", 0, true, ""}}},
      {"cancel refused", Refused(920025, 9, cancel), {{"OnETFSubscriptCancelRsp", 7001, true, ""}}},
  };
  // Each row delivers into a fresh fixture, so Calls() holds only that envelope's calls.
  // ExpectCalls requires every call's request_id to equal the envelope's seqno.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StockFixture f;
    f.t.Deliver(row.env);
    ExpectCalls(f.spi.Calls(), row.calls, row.env.seqno());
    // Extra checks are keyed on the row name, so renaming a row silently drops them.
    if (std::string(row.name) == "basket finished") {
      ASSERT_EQ(f.spi.basket.size(), 4u);
      // Each record shows the ETF in first_code and its component in code.
      EXPECT_STREQ(f.spi.basket[0].first_code, "SH.510300");
      // Component code "000001" with the record's market 2 becomes "SZ.000001".
      EXPECT_STREQ(f.spi.basket[0].code, "SZ.000001");
      // The nameless market 99 leaves nothing before the dot.
      EXPECT_STREQ(f.spi.basket[2].code, ".000003");
      // 0x10002 narrowed to 16 bits.
      EXPECT_EQ(f.spi.basket[0].replace_flag, 2);
      // The name arrives in CP936, cut to 32 bytes.
      EXPECT_EQ(std::string(f.spi.basket[1].name), std::string(kLongNameGbk, 32));
      // The closing call carries only the account head.
      EXPECT_STREQ(f.spi.basket[3].first_code, "");
      // The closing record has the login's account id and branch filled in, but no ETF fields.
      EXPECT_STREQ(f.spi.basket[3].account_id, "10001234");
      EXPECT_STREQ(f.spi.basket[3].cust_branchid, "0101");
      // The closing call's message matches ErrorText(14020) exactly.
      EXPECT_EQ(f.spi.Calls()[3].errmsg, no_data);
    }
    if (std::string(row.name) == "cancel") {
      // The successful cancel copies the four answer fields into the record.
      ASSERT_EQ(f.spi.cancels.size(), 1u);
      EXPECT_EQ(f.spi.cancels[0].counter_date, 20260105);
      EXPECT_STREQ(f.spi.cancels[0].counter_id, "CID");
      EXPECT_STREQ(f.spi.cancels[0].cl_order_id, "CL1");
      EXPECT_STREQ(f.spi.cancels[0].cl_cancel_id, "CC1");
    }
    if (std::string(row.name) == "cancel refused") {
      // A refused cancel still delivers one record. The answer's counter_id is left empty while
      // the account id is filled in.
      ASSERT_EQ(f.spi.cancels.size(), 1u);
      EXPECT_STREQ(f.spi.cancels[0].counter_id, "");
      EXPECT_STREQ(f.spi.cancels[0].account_id, "10001234");
    }
  }
}

// ================================================================ funds and positions

TEST(FundOps, RequestsCarryTheirFields) {
  // "sz" gives market 2 on the wire and field 2 absent. An empty market sends no market line at
  // all and leaves fields 2 and 5 absent.
  std::vector<RequestRow> rows = {
      {"max withdraw of SZ", [](TraderApiImpl* api) { return api->QueryFundMaxWithdraw("sz", 1); }, 900261,
       "biz_adapter.QueryFundMaxWithdrawRequest", {"market: 2"}, {2}},
      {"max withdraw of all", [](TraderApiImpl* api) { return api->QueryFundMaxWithdraw("", 1); }, 900261,
       "biz_adapter.QueryFundMaxWithdrawRequest", {}, {2, 5}},
      {"transfer between shareholder accounts", [](TraderApiImpl* api) {
         // The lower-case "sz" fund_in_market still matches the "SZ" account "0222". Of the two SH
         // accounts, "A333" is the one sent.
         GiveAccounts(api, {{"SH", "A111"}, {"SZ", "0222"}, {"SH", "A333"}});
         TransferFundBetweenSecuidsReq r{};
         CopyText(r.fund_out_market, "SH");
         CopyText(r.fund_in_market, "sz");
         r.transfer_value = 10000;
         return api->TransferFundBetweenSecuids(&r, 2);
       },
       900122, "biz_adapter.TransferFundBetweenSecuidsRequest",
       // The last account of a market wins.
       {"fund_out_secuid: \"A333\"", "fund_out_market: 1", "fund_in_secuid: \"0222\"", "fund_in_market: 2",
        "transfer_value: 10000"},
       {7}},
      {"security base info", [](TraderApiImpl* api) { return api->QuerySecurityBaseInfo("SZ.000001", 3); }, 900208,
       "biz_adapter.QuerySecurityBaseInfoRequest", {"market: 2", "code: \"000001\""}, {}},
      {"order max count", [](TraderApiImpl* api) {
         // Accounts are given, but no secuid line is required, and fields 6, 7 and 8 must stay off
         // the wire.
         GiveAccounts(api, {{"SH", "A111"}, {"SZ", "0222"}});
         QueryOrderMaxCountReq r{};
         CopyText(r.symbol, "SZ.000001");
         r.order_type = 1;
         r.side = 1;
         // The price is sent unchanged as 123400.
         r.price = 123400;
         return api->QueryOrderMaxCount(&r, 4);
       },
       900072, "biz_adapter.QueryOrderMaxCountRequest",
       {"side: 1", "market: 2", "code: \"000001\"", "price: 123400", "order_type: 1"}, {6, 7, 8}},
      {"stockholder level of HKEEC", [](TraderApiImpl* api) {
         QueryStockHolderAccountLevelReq r{};
         // Lower-case "hkeec" maps to market 23, and secuid_right travels as secu_right.
         CopyText(r.market, "hkeec");
         r.secuid_right = 11;
         return api->QueryStockHolderAccountLevel(&r, 5);
       },
       900090, "biz_adapter.QueryStockHolderAccountLevelRequest", {"market: 23", "secu_right: 11"}, {}},
      {"concentration: the symbol's market replaces the market", [](TraderApiImpl* api) {
         // Market "SH" is overridden by the symbol's "SZ", giving market 2. The numeric pos_str
         // "20" is sent both as pos_str and as query_index 20.
         StkConcentrationReq r{};
         CopyText(r.pos_str, "20");
         r.return_num = 50;
         CopyText(r.symbol, "SZ.000001");
         CopyText(r.market, "SH");
         return api->QueryStkConcentration(&r, 6);
       },
       900231, "biz_adapter.QueryStkConcentrationRequest",
       {"market: 2", "code: \"000001\"", "query_index: 20", "return_num: 50", "pos_str: \"20\""}, {}},
      {"concentration without a symbol", [](TraderApiImpl* api) {
         // Without a symbol the market field decides ("sh" gives 1). The non-numeric pos_str
         // "next" is sent, with fields 3 and 4 absent.
         StkConcentrationReq r{};
         CopyText(r.pos_str, "next");
         r.return_num = 5;
         CopyText(r.market, "sh");
         return api->QueryStkConcentration(&r, 7);
       },
       900231, "biz_adapter.QueryStkConcentrationRequest", {"market: 1", "pos_str: \"next\""}, {3, 4}},
  };
  RunRequestRows(rows);
}

TEST(FundOps, RefusedArguments) {
  // Every transfer row gives the login a single SH account "A111". Rows that need an SZ secuid
  // then fail their lookup, while argument checks still decide the other rows. Because RunFailRows
  // shares one api, slot 0 is simply rewritten each time.
  auto transfer = [](const char* out, const char* in, int64_t value) {
    return [=](TraderApiImpl* api) {
      GiveAccounts(api, {{"SH", "A111"}});
      TransferFundBetweenSecuidsReq r{};
      CopyText(r.fund_out_market, out);
      CopyText(r.fund_in_market, in);
      r.transfer_value = value;
      return api->TransferFundBetweenSecuids(&r, 1);
    };
  };
  // Builds a max-count request from a symbol, order_type and side, leaving price and the other
  // fields zero.
  auto max_count = [](const char* symbol, int16_t type, int16_t side) {
    return [=](TraderApiImpl* api) {
      QueryOrderMaxCountReq r{};
      CopyText(r.symbol, symbol);
      r.order_type = type;
      r.side = side;
      return api->QueryOrderMaxCount(&r, 1);
    };
  };
  // Builds a level request from a market text and a secuid_right.
  auto level = [](const char* market, int16_t right) {
    return [=](TraderApiImpl* api) {
      QueryStockHolderAccountLevelReq r{};
      CopyText(r.market, market);
      r.secuid_right = right;
      return api->QueryStockHolderAccountLevel(&r, 1);
    };
  };
  // "transfer 99" has an SZ side with no account, yet it is refused on its value. The value check
  // therefore runs before the secuid lookup.
  RunFailRows({
      {"max withdraw null", [](TraderApiImpl* api) { return api->QueryFundMaxWithdraw(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"max withdraw HK", [](TraderApiImpl* api) { return api->QueryFundMaxWithdraw("SHHK", 1); }, 14001,
       "Invalid specified market:SHHK, market must be SH or SZ"},
      {"transfer null", [](TraderApiImpl* api) { return api->TransferFundBetweenSecuids(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"transfer 99", transfer("SH", "SZ", 99), 14001, "Invalid param, transfer_value:99 < min_value:100"},
      // The Chinese part ("is not a whole multiple of the unit 100") in CP936, as iconv writes it.
      {"transfer 150", transfer("SH", "SZ", 150), 14001,
       IconvToCp936("Invalid param, transfer_value:150不是最小单位(100)的整数倍")},
      {"transfer out of HK", transfer("SHHK", "SZ", 100), 14001,
       "Invalid specified fund_out_market:SHHK, market must be SH, SZ"},
      {"transfer into nothing", transfer("SH", "", 100), 14001,
       "Invalid specified fund_in_market:, market must be SH, SZ"},
      {"transfer SH to sh", transfer("SH", "sh", 100), 14001, "fund_out_market:SH and fund_in_market:sh must be different"},
      {"transfer without an SZ account", transfer("SH", "SZ", 100), 14032, "Not found secuid for fund_in_market:SZ"},
      {"transfer without an SH account", transfer("SZ", "SH", 100), 14032, "Not found secuid for fund_out_market:SZ"},
      {"base info null", [](TraderApiImpl* api) { return api->QuerySecurityBaseInfo(nullptr, 1); }, 14001,
       "Invalid param, symbol is null"},
      {"base info unknown market", [](TraderApiImpl* api) { return api->QuerySecurityBaseInfo("XX.1", 1); }, 14001,
       "Invalid market in symbol:XX.1"},
      {"max count null", [](TraderApiImpl* api) { return api->QueryOrderMaxCount(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"max count side 3", max_count("SH.600000", 1, 3), 14001, "Invalid side, not supported side:3 "},
      {"max count side 34", max_count("SH.600000", 1, 34), 14001, "Invalid side, not supported side:34 "},
      {"max count order type 12", max_count("SH.600000", 12, 1), 14001,
       "Invalid order_type, order_type:12 < 1 or order_type:12 > 11"},
      {"max count HK order type 1", max_count("SHHK.00700", 1, 1), 14001,
       "Invalid order_type, order_type:1 must in [9, 11] for market:SHHK"},
      {"level null", [](TraderApiImpl* api) { return api->QueryStockHolderAccountLevel(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"level unknown market", level("XX", 1), 14001, "Invalid market, market:0 <= 0 or market:0 > 23"},
      {"level right 12", level("SH", 12), 14001,
       "Invalid secuid_right, secuid_right:12 <= 0 or secuid_right:12 > 11"},
      {"concentration null", [](TraderApiImpl* api) { return api->QueryStkConcentration(nullptr, 42); }, 14001,
       "StkConcentrationReq* req is nullptr, seqno:42"},
      {"concentration bad symbol", [](TraderApiImpl* api) {
         // A symbol with no market prefix or dot is refused with the format text.
         StkConcentrationReq r{};
         CopyText(r.symbol, "600000");
         return api->QueryStkConcentration(&r, 1);
       },
       14001, "Invalid symbol:600000, format is market.code, for example SH.600000"},
  });
}

// With the link marked disconnected, a null request still gets the argument code 14001. A non-null
// request gets 14009, so the null check runs before anything that depends on the session.
TEST(FundOps, NullConcentrationRequestIsRefusedBeforeTheSession) {
  ApiUnderTest t;
  t.link->connected = false;
  EXPECT_EQ(t.api->QueryStkConcentration(nullptr, 3), 14001);
  StkConcentrationReq r{};
  // A zero-initialised request passes the argument stage and is stopped only by the disconnected
  // link.
  EXPECT_EQ(t.api->QueryStkConcentration(&r, 3), 14009);
}

TEST(FundOps, AnswerSequences) {
  biz_adapter::QueryFundResponse funds;
  // Two fund records with currency types 1 and 2 and balances 1000 and 2000. The rows expect only
  // the first to reach the callback.
  for (int i = 0; i < 2; ++i) {
    biz_adapter::FundDetail* d = funds.add_details();
    d->set_currency_type(i + 1);
    d->set_balance(1000 * (i + 1));
  }
  biz_adapter::QueryPositionResponse position;
  position.mutable_detail()->set_market(2);
  position.mutable_detail()->set_code("000001");
  position.mutable_detail()->set_name("平安银行");
  // A negative cost price must arrive unchanged as -5.
  position.mutable_detail()->set_cost_price(-5);
  // A default answer without a detail produces a single 14020 call.
  biz_adapter::QueryPositionResponse no_position;
  biz_adapter::QueryPositionListResponse positions;
  positions.set_pos_str("L9");
  positions.set_finished(true);
  // One record plus finished gives one data call with "L9", then a closing 14020 call with an
  // empty pos.
  positions.add_details()->set_code("600000");
  biz_adapter::QueryFundMaxWithdrawResponse withdraw;
  // Two withdraw records. Each is delivered as its own final call, with no closing call after
  // them.
  withdraw.add_details()->set_balance(1);
  withdraw.add_details()->set_balance(2);
  biz_adapter::QueryFundMaxWithdrawResponse no_withdraw;
  biz_adapter::TransferFundBetweenSecuidsResponse transfer;
  transfer.set_transfer_value(5000);
  biz_adapter::QuerySecurityBaseInfoResponse base;
  base.add_details()->set_code("1");
  base.add_details()->set_code("2");
  base.add_details()->set_code("3");
  biz_adapter::QueryOrderMaxCountResponse max_count;
  max_count.set_max_qty_new(700);
  max_count.set_max_qty(5);  // the older field is not delivered
  biz_adapter::QueryStockHolderAccountLevelResponse level;
  level.set_market(23);
  // 0x10003 narrowed to 16 bits arrives as secu_right 3.
  level.set_secu_right(0x10003);
  level.set_signflag(1);
  biz_adapter::QueryStkConcentrationResponse conc;
  conc.set_pos_str("K1");
  conc.add_details()->set_market(17);
  conc.mutable_details(0)->set_code("1234567890123");  // "SZSEB." + 13: cut to 16
  conc.mutable_details(0)->set_name("平安银行");

  struct Row {
    const char* name;
    zor::Htpp env;
    std::vector<Expect> calls;
  };
  const char* P = "OnQueryPositionRsp";
  const char* W = "OnQueryFundMaxWithdrawRsp";
  const char* S = "OnQuerySecurityBaseInfoRsp";
  const char* K = "OnQueryStkConcentrationRsp";
  // Refusal codes 4011 and 12032 on the position answer are turned into 14020 with its standard
  // text, while 4012 passes through unchanged.
  std::vector<Row> rows = {
      {"fund: first record only", Envelope(900023, 1, funds), {{"OnQueryFundRsp", 0, true, ""}}},
      {"fund: none", Envelope(900023, 2, biz_adapter::QueryFundResponse()), {{"OnQueryFundRsp", 14020, true, ""}}},
      {"position", Envelope(900031, 3, position), {{P, 0, true, ""}}},
      {"position absent", Envelope(900031, 4, no_position), {{P, 14020, true, ""}}},
      {"position 4011 reads as no data", Refused(900031, 5, position, 4011), {{P, 14020, true, ""}}},
      {"position 12032 reads as no data", Refused(900031, 6, position, 12032), {{P, 14020, true, ""}}},
      {"position other failure", Refused(900031, 7, position, 4012), {{P, 4012, true, ""}}},
      {"position list finished", Envelope(900025, 8, positions), {{P, 0, false, "L9"}, {P, 14020, true, ""}}},
      {"position list refused", Refused(900025, 9, positions), {{P, 7001, true, "L9"}}},
      {"position list that does not parse has no pos_str", Broken(900025, 21, positions), {{P, 14006, true, ""}}},
      {"max withdraw: one call per record, no closing call", Envelope(900262, 10, withdraw),
       {{W, 0, true, ""}, {W, 0, true, ""}}},
      {"max withdraw: none", Envelope(900262, 11, no_withdraw), {{W, 14020, true, ""}}},
      {"transfer", Envelope(900123, 12, transfer), {{"OnTransferFundBetweenSecuidsRsp", 0, true, "", ""}}},
      {"transfer refused", Refused(900123, 13, transfer), {{"OnTransferFundBetweenSecuidsRsp", 7001, true, "", ""}}},
      {"base info list", Envelope(900209, 14, base), {{S, 0, false, "", ""}, {S, 0, false, "", ""}, {S, 0, true, "", ""}}},
      {"base info none", Envelope(900209, 15, biz_adapter::QuerySecurityBaseInfoResponse()), {{S, 14020, true, "", ""}}},
      {"base info refused", Refused(900209, 16, base), {{S, 7001, true, "", ""}}},
      {"max count", Envelope(900073, 17, max_count), {{"OnQueryOrderMaxCountRsp", 0, true, ""}}},
      {"max count refused still copies", Refused(900073, 18, max_count), {{"OnQueryOrderMaxCountRsp", 7001, true, ""}}},
      {"level", Envelope(900091, 19, level), {{"OnQueryStockHolderAccountLevelRsp", 0, true, ""}}},
      {"level unparsable", Garbage(900091, 20), {{"OnQueryStockHolderAccountLevelRsp", 14006, true, ""}}},
      {"concentration page", Envelope(900232, 21, conc), {{K, 0, true, "K1", ""}}},
      {"concentration refused", Refused(900232, 22, conc), {{K, 7001, true, "", ""}}},
  };
  // A fresh fixture per row, as in the ETF sequences, so each row's vectors start empty.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StockFixture f;
    f.t.Deliver(row.env);
    ExpectCalls(f.spi.Calls(), row.calls, row.env.seqno());
    std::string name = row.name;
    // Only the first of the two fund records was copied.
    if (name == "fund: first record only") {
      EXPECT_EQ(f.spi.funds[0].currency_type, 1);
      EXPECT_EQ(f.spi.funds[0].balance, 1000);
    }
    if (name == "position") {
      // Market 2 and code "000001" are joined as "SZ.000001", and the UTF-8 name arrives as its
      // CP936 bytes.
      EXPECT_STREQ(f.spi.positions[0].symbol, "SZ.000001");
      EXPECT_STREQ(f.spi.positions[0].name, kShortNameGbk);
      EXPECT_EQ(f.spi.positions[0].cost_price, -5);
    }
    if (name == "position 4011 reads as no data") {
      EXPECT_EQ(f.spi.Calls()[0].errmsg, ErrorText(14020));
      // Although the answer carried a detail, the converted refusal delivers a record with no
      // symbol.
      EXPECT_STREQ(f.spi.positions[0].symbol, "");
    }
    if (name == "transfer") {
      EXPECT_EQ(f.spi.transfers[0], 5000);
    }
    if (name == "transfer refused") {
      // A refused transfer passes 0, not the answer's 5000.
      EXPECT_EQ(f.spi.transfers[0], 0);
    }
    if (name == "max count") {
      EXPECT_EQ(f.spi.max_counts[0].max_qty_new, 700);
    }
    if (name == "max count refused still copies") {
      // Even when refused, max_qty_new is copied from the answer.
      EXPECT_EQ(f.spi.max_counts[0].max_qty_new, 700);
    }
    if (name == "level") {
      // Market 23 is shown by name, and the 0x10003 right keeps its low 16 bits.
      EXPECT_STREQ(f.spi.levels[0].market, "HKEEC");
      EXPECT_EQ(f.spi.levels[0].secu_right, 3);
      EXPECT_TRUE(f.spi.levels[0].signflag);
    }
    if (name == "level unparsable") {
      // An unparsable level answer still delivers a record, with empty market and false signflag.
      EXPECT_STREQ(f.spi.levels[0].market, "");
      EXPECT_FALSE(f.spi.levels[0].signflag);
    }
    if (name == "concentration page") {
      EXPECT_EQ(f.spi.concentration[0].market, 17);
      // "SZSEB." plus the first ten digits gives 16 characters; the remaining three digits are
      // dropped.
      EXPECT_STREQ(f.spi.concentration[0].symbol, "SZSEB.1234567890");
      EXPECT_STREQ(f.spi.concentration[0].name, kShortNameGbk);
    }
  }
}

// ================================================================ Hong Kong connect and new issues

TEST(HkIpoOps, RequestsCarryTheirFields) {
  // "szhk" gives market 13 here, and "SHHK" gives 12 below.
  std::vector<RequestRow> rows = {
      {"rate szhk", [](TraderApiImpl* api) { return api->QueryHKRate("szhk", 1); }, 900044,
       "biz_adapter.QueryHKRateRequest", {"market: 13"}, {}},
      {"stock, page size unchecked", [](TraderApiImpl* api) {
         QueryHKStockReq r{};
         CopyText(r.market, "SHHK");
         CopyText(r.pos_str, "h1");
         // 10000 is sent unchanged, while QueryIPOStock refuses the same value.
         r.qry_num = 10000;
         return api->QueryHKStock(&r, 2);
       },
       900046, "biz_adapter.QueryHKStockRequest", {"market: 12", "pos_str: \"h1\"", "qry_num: 10000"}, {3}},
      {"stock, page size 0", [](TraderApiImpl* api) {
         QueryHKStockReq r{};
         CopyText(r.market, "SZHK");
         // With qry_num 0 and no pos_str, the request is still sent, and only field 7 must be
         // absent.
         return api->QueryHKStock(&r, 2);
       },
       900046, "biz_adapter.QueryHKStockRequest", {"market: 13"}, {7}},
      {"fund", [](TraderApiImpl* api) { return api->QueryHKFund(3); }, 900048, "biz_adapter.QueryHKFundRequest", {},
       {2}},
      {"price step", [](TraderApiImpl* api) {
         QueryHKMinPriceUnitReq r{};
         CopyText(r.market, "szhk");
         CopyText(r.code, "00700");
         r.price = 3500000;
         CopyText(r.pos_str, "m");
         // A zero qry_num leaves field 8 off the wire, and no error is raised.
         r.qry_num = 0;
         return api->QueryHKMinPriceUnit(&r, 4);
       },
       900050, "biz_adapter.QueryHKMinPriceUnitRequest",
       {"market: 13", "code: \"00700\"", "price: 3500000", "pos_str: \"m\""}, {8}},
      {"calendar", [](TraderApiImpl* api) {
         // Aggregate initialisation sets begin date, then end date.
         QueryHKTradeCalendarReq r{20260101, 20260131};
         return api->QueryHKTradeCalendar(&r, 5);
       },
       900052, "biz_adapter.QueryHKTradeCalendarRequest", {"begin_date: 20260101", "end_date: 20260131"}, {}},
      {"ipo quota", [](TraderApiImpl* api) { return api->QueryIPOMaxPurchase(6); }, 900042,
       "biz_adapter.QueryIPOMaxPurchaseRequest", {}, {2, 3}},
      {"ipo stocks", [](TraderApiImpl* api) {
         QueryIPOStockReq r{};
         // query_flag travels as qry_flag, and 500 is accepted, the same bound as the ETF query.
         r.query_flag = 2;
         CopyText(r.pos_str, "i0");
         r.qry_num = 500;
         return api->QueryIPOStock(&r, 7);
       },
       900036, "biz_adapter.QueryIPOStockRequest", {"qry_flag: 2", "pos_str: \"i0\"", "qry_num: 500"}, {2, 3}},
  };
  RunRequestRows(rows);
}

TEST(HkIpoOps, RefusedArguments) {
  // Builds an IPO stock request from a flag and a page size, with an empty pos_str.
  auto ipo = [](int16_t flag, int32_t num) {
    return [=](TraderApiImpl* api) {
      QueryIPOStockReq r{};
      r.query_flag = flag;
      r.qry_num = num;
      return api->QueryIPOStock(&r, 1);
    };
  };
  // Builds a calendar request from a begin and an end date.
  auto calendar = [](int32_t begin, int32_t end) {
    return [=](TraderApiImpl* api) {
      QueryHKTradeCalendarReq r{begin, end};
      return api->QueryHKTradeCalendar(&r, 1);
    };
  };
  // The null price-step request is reported through its market check with an empty market text,
  // not with the "req is null" text.
  RunFailRows({
      {"rate null", [](TraderApiImpl* api) { return api->QueryHKRate(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"rate SH", [](TraderApiImpl* api) { return api->QueryHKRate("SH", 1); }, 14001,
       "Invalid market:SH, market must be SHHK or SZHK"},
      {"stock null", [](TraderApiImpl* api) { return api->QueryHKStock(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"stock SZ", [](TraderApiImpl* api) {
         QueryHKStockReq r{};
         CopyText(r.market, "SZ");
         return api->QueryHKStock(&r, 1);
       },
       14001, "Invalid market:SZ, market must be SHHK or SZHK"},
      {"price step null", [](TraderApiImpl* api) { return api->QueryHKMinPriceUnit(nullptr, 1); }, 14001,
       "Invalid market:, market must be SHHK or SZHK"},
      {"calendar null", [](TraderApiImpl* api) { return api->QueryHKTradeCalendar(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"calendar end before begin", calendar(20260110, 20260109), 14001,
       "Invalid param, end_date:20260109 < start_date:20260110"},
      {"calendar month 13 in begin", calendar(20261301, 20261305), 14001, "Invalid param, start_date:20261301 <= 0"},
      {"calendar month 13 in end", calendar(20260101, 20261301), 14001, "Invalid param, end_date:20261301 <= 0"},
      {"ipo null", [](TraderApiImpl* api) { return api->QueryIPOStock(nullptr, 1); }, 14001,
       "Invalid param, req is null"},
      {"ipo flag 0", ipo(0, 10), 14001, "Invalid query_flag:0 is  not in [1,2] range"},
      {"ipo qry_num 0", ipo(1, 0), 14001, "Invalid param, query_num:0 <= 0"},
      {"ipo qry_num 10000", ipo(1, 10000), 14027, "Exceed max num, query_num:10000 > max:500"},
  });
}

TEST(HkIpoOps, AnswerSequences) {
  biz_adapter::QueryHKRateResponse rates;
  // Markets 12, 13 and 12 for i = 0, 1 and 2. The first two records must read "SHHK" and "SZHK".
  for (int i = 0; i < 3; ++i) rates.add_details()->set_market(12 + (i % 2));
  biz_adapter::QueryHKStockResponse stocks;
  stocks.set_pos_str("S5");
  // Two records with finished set give two "S5" calls and a closing 14020 call with an empty pos.
  // A refusal of the same answer gives an empty pos_str, unlike the refused trade list.
  stocks.set_finished(true);
  stocks.add_details()->set_code("00700");
  stocks.add_details()->set_code("00005");
  biz_adapter::QueryHKFundResponse fund;
  // Only the first HK fund record is delivered, in a single final call.
  fund.add_details()->set_fund_buy(10);
  fund.add_details()->set_fund_buy(20);
  biz_adapter::QueryHKMinPriceUnitResponse steps;
  steps.set_pos_str("U1");
  steps.add_details()->set_price_unit(0x100000005LL);  // beyond 32 bits: its low 32 bits arrive
  biz_adapter::QueryHKTradeCalendarResponse calendar;
  // A single calendar date gives one final call with no pos.
  calendar.add_details()->set_date(20260102);
  biz_adapter::QueryIPOMaxPurchaseResponse quota;
  // When refused, the quota answer still gives one call, with the head kept.
  quota.add_details()->set_market(1);
  biz_adapter::QueryIPOStockResponse ipo;
  ipo.set_pos_str("I9");
  // The UTF-8 name must arrive as the first 32 CP936 bytes, as in the ETF basket.
  ipo.add_details()->set_name(kLongNameUtf8);

  struct Row {
    const char* name;
    zor::Htpp env;
    std::vector<Expect> calls;
  };
  const char* R = "OnQueryHKRateRsp";
  const char* S = "OnQueryHKStockRsp";
  const char* U = "OnQueryHKMinPriceUnitRsp";
  const char* I = "OnQueryIPOStockRsp";
  std::vector<Row> rows = {
      {"rates", Envelope(900045, 1, rates), {{R, 0, false, "", ""}, {R, 0, false, "", ""}, {R, 0, true, "", ""}}},
      {"rates none", Envelope(900045, 2, biz_adapter::QueryHKRateResponse()), {{R, 14020, true, "", ""}}},
      {"rates refused", Refused(900045, 3, rates), {{R, 7001, true, "", ""}}},
      {"stocks finished", Envelope(900047, 4, stocks),
       {{S, 0, false, "S5", ""}, {S, 0, false, "S5", ""}, {S, 14020, true, "", ""}}},
      {"stocks refused: empty pos_str", Refused(900047, 5, stocks), {{S, 7001, true, "", ""}}},
      {"fund first record", Envelope(900049, 6, fund), {{"OnQueryHKFundRsp", 0, true, ""}}},
      {"fund none", Envelope(900049, 7, biz_adapter::QueryHKFundResponse()), {{"OnQueryHKFundRsp", 14020, true, ""}}},
      {"steps", Envelope(900051, 8, steps), {{U, 0, true, "U1"}}},
      {"steps refused: no head, the answer's pos_str", Refused(900051, 9, steps), {{U, 7001, true, "U1", ""}}},
      {"calendar", Envelope(900053, 10, calendar), {{"OnQueryHKTradeCalendarRsp", 0, true, "", ""}}},
      {"quota refused keeps the head", Refused(900043, 11, quota), {{"OnQueryIPOMaxPurchaseRsp", 7001, true, ""}}},
      {"quota", Envelope(900043, 12, quota), {{"OnQueryIPOMaxPurchaseRsp", 0, true, ""}}},
      {"ipo page", Envelope(900037, 13, ipo), {{I, 0, true, "I9"}}},
      {"ipo refused keeps the head and pos_str", Refused(900037, 14, ipo), {{I, 7001, true, "I9"}}},
  };
  // A fresh fixture per row; each row's extra checks follow, keyed on its name.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StockFixture f;
    f.t.Deliver(row.env);
    ExpectCalls(f.spi.Calls(), row.calls, row.env.seqno());
    std::string name = row.name;
    if (name == "rates") {
      // 12 and 13 are shown by name.
      EXPECT_STREQ(f.spi.rates[0].market, "SHHK");
      EXPECT_STREQ(f.spi.rates[1].market, "SZHK");
    }
    if (name == "steps") {
      // 0x100000005 keeps only its low 32 bits, which gives 5.
      EXPECT_EQ(f.spi.price_units[0].price_unit, 5);
    }
    if (name == "ipo page") {
      // Sixteen two-byte characters fill the 32 bytes exactly, so the cut never splits a
      // character.
      EXPECT_EQ(std::string(f.spi.ipo_stocks[0].name), std::string(kLongNameGbk, 32));
    }
  }
}

}  // namespace
}  // namespace trader_test
}  // namespace ZOR
