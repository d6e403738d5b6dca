// Checks of the three base schemas as compiled into the trading library: the
// serialized descriptors, the value tables, wire bytes against protoc's own
// encoder, and the header-only answer that stands in for an unsent request.

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "biz_adapter.pb.h"
#include "biz_common.pb.h"
#include "htpp.pb.h"

namespace {

namespace pb = google::protobuf;

// The UTF-8 text that goes with 14003 in a local failure answer.
const char kSendFailedText[] = "消息发送失败";

// Renders bytes as uppercase two-digit hex separated by single spaces, with no leading space, so
// that failures print readable wire bytes. buf holds a space, two digits and the terminator.
std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", c);
    out += buf;
  }
  return out;
}

// Reads the whole file as binary; a missing file yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Encodes a text-format message with protoc, reading the schemas of the
// source tree: an encoder independent of the generated classes under test.
::testing::AssertionResult ProtocEncode(const std::string& type,
                                        const std::string& file,
                                        const std::string& text,
                                        std::string* bytes) {
  // Each call gets its own temporary directory, so separate runs never share input or output
  // files.
  char dir[] = "/tmp/core_schema_XXXXXX";
  if (mkdtemp(dir) == nullptr) return ::testing::AssertionFailure() << "mkdtemp failed";
  const std::string in = std::string(dir) + "/in.txt";
  const std::string out = std::string(dir) + "/out.bin";
  std::ofstream(in, std::ios::binary) << text;
  // ZOR_SOURCE_DIR must expand to a string literal, because it is joined to the literals beside it
  // by concatenation. The text reaches protoc through a stdin redirect, and the binary encoding
  // goes to out.bin.
  const std::string cmd = "protoc --proto_path=" ZOR_SOURCE_DIR "/proto --encode=" + type +
                          " " + file + " < " + in + " > " + out;
  // The output is read and both files are removed before the exit code is checked, so a failed run
  // leaves no files behind; in that case bytes may be empty.
  const int rc = std::system(cmd.c_str());
  *bytes = ReadFile(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  if (rc != 0) return ::testing::AssertionFailure() << "protoc failed (" << rc << "): " << cmd;
  return ::testing::AssertionSuccess();
}

// Looks the file up in the pool that the linked generated code registers; nullptr means that
// schema is absent from it.
const pb::FileDescriptor* File(const char* name) {
  return pb::DescriptorPool::generated_pool()->FindFileByName(name);
}

// Builds a fresh instance of the generated class for d from its prototype, so a loop over
// descriptors can parse into every message type without naming classes.
std::unique_ptr<pb::Message> NewMessage(const pb::Descriptor* d) {
  return std::unique_ptr<pb::Message>(
      pb::MessageFactory::generated_factory()->GetPrototype(d)->New());
}

}  // namespace

// ---------------------------------------------------------------------------
// Descriptors: the length of a file's serialized descriptor pins every name,
// number, type and label in it.

TEST(CoreSchemaDescriptor, FilesHaveTheirPackageImportsAndDescriptorSize) {
  struct Row {
    const char* file;
    const char* package;
    std::vector<std::string> imports;
    size_t descriptor_size;  // 0: not pinned (a table of the file is left open)
  };
  // htpp.proto and biz_adapter.proto have their descriptor lengths pinned. biz_common.proto gets 0
  // because its terminal-source table is left open, and its tables are checked by the value-table
  // test instead.
  const Row rows[] = {
      {"htpp.proto", "zor", {}, 2328},
      {"biz_adapter.proto", "biz_adapter", {"biz_common.proto"}, 72312},
      {"biz_common.proto", "biz_common", {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const pb::FileDescriptor* f = File(r.file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->package(), r.package);
    EXPECT_EQ(f->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    std::vector<std::string> imports;
    // Dependencies are compared in declaration order, so reordering imports fails the test.
    for (int i = 0; i < f->dependency_count(); ++i) imports.push_back(f->dependency(i)->name());
    EXPECT_EQ(imports, r.imports);
    if (r.descriptor_size != 0) {
      pb::FileDescriptorProto proto;
      f->CopyTo(&proto);
      EXPECT_EQ(proto.ByteSizeLong(), r.descriptor_size);
    }
  }
}

// What the size cannot show: declaration order inside a message, and the
// shape that the dispatch and the local failure answer rely on.
TEST(CoreSchemaDescriptor, AdapterFileShape) {
  const pb::FileDescriptor* f = File("biz_adapter.proto");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->message_type_count(), 264);
  ASSERT_EQ(f->enum_type_count(), 2);
  EXPECT_EQ(f->enum_type(0)->name(), "AdapterMessageType");
  EXPECT_EQ(f->enum_type(0)->value_count(), 290);
  EXPECT_EQ(f->enum_type(1)->name(), "MessageExtType");
  EXPECT_EQ(f->enum_type(1)->value_count(), 2);

  // Field 12 is declared before field 11, and still written after it.
  const pb::Descriptor* d = biz_adapter::CreditPreMaturityDebtsDetail::descriptor();
  EXPECT_EQ(d->field(10)->name(), "order_sno");
  EXPECT_EQ(d->field(11)->name(), "order_date");
  biz_adapter::CreditPreMaturityDebtsDetail detail;
  detail.set_order_sno("S");
  detail.set_order_date(1);
  // 58 01 is field 11 as a varint (order_date = 1), and 62 01 53 is field 12 holding the single
  // byte S. Serialization therefore follows field numbers, not declaration order.
  EXPECT_EQ(Hex(detail.SerializeAsString()), "58 01 62 01 53");

  // Every numbered message carries the header as field 1, except these five.
  const std::set<std::string> without_header = {"FailBackPush", "MicroServiceRequest",
                                                "MicroServiceResponse", "RidorLogRequest",
                                                "SyncServerIdMsg"};
  const pb::EnumDescriptor* types = biz_adapter::AdapterMessageType_descriptor();
  int named_here = 0;
  for (int i = 0; i < types->value_count(); ++i) {
    const std::string& value = types->value(i)->name();
    // Dropping the first character of a value name gives a message name: the value behind
    // biz_adapter::kOrderRequest becomes OrderRequest. Values with no matching message in this
    // file are skipped.
    const pb::Descriptor* m = f->FindMessageTypeByName(value.substr(1));
    if (m == nullptr) continue;  // numbered in the option schema, or no message at all
    ++named_here;
    SCOPED_TRACE(m->name());
    const pb::FieldDescriptor* first = m->FindFieldByNumber(1);
    ASSERT_NE(first, nullptr);
    // The five exceptions must not name field 1 fix_param, whatever else that field holds.
    if (without_header.count(m->name()) != 0) {
      EXPECT_NE(first->name(), "fix_param");
    } else {
      // Every other message must have field 1 as a singular biz_common.FixParam named fix_param,
      // the shape the local failure answer relies on.
      EXPECT_EQ(first->name(), "fix_param");
      ASSERT_EQ(first->type(), pb::FieldDescriptor::TYPE_MESSAGE);
      EXPECT_EQ(first->message_type(), biz_common::FixParam::descriptor());
      EXPECT_FALSE(first->is_repeated());
    }
  }
  EXPECT_EQ(named_here, 205);
}

// ---------------------------------------------------------------------------
// Value tables of the common file, in declaration order, with their number of
// values. The rows of the terminal-source table are left open.

TEST(CoreSchemaValueTables, EveryTableInOrderWithItsValueCount) {
  // kRowsOpen marks a table whose value count is not pinned; for it only the zero value must
  // exist.
  constexpr int kRowsOpen = -1;
  struct Table {
    const char* name;
    int values;
  };
  const Table tables[] = {
    {"MarketType", 23},
    {"AccountType", 12},
    {"StkType", 13},
    {"SecurityTypeDetail", 78},
    {"SecurityTypeAPEX", 111},
    {"SecurityTypeDetailATP", 68},
    {"SecurityStatus", 13},
    {"OrderSide", 116},
    {"OrderType", 15},
    {"OrderFlag", 8},
    {"OrderStatus", 19},
    {"MatchType", 6},
    {"PositionSide", 4},
    {"OrderCategory", 7},
    {"CurrencyType", 10},
    {"CreditType", 4},
    {"Channel", 5},
    {"SystemType", 35},
    {"TradePlatformType", 18},
    {"SystemId", 14},
    {"GTServrId", 9},
    {"OptionTradeNodeId", 3},
    {"OptionThirdTradeNodeId", 3},
    {"ETFTradeState", 11},
    {"ETFReplaceFlag", 11},
    {"TransferFundSide", 3},
    {"TransferStatus", 4},
    {"IPOType", 11},
    {"EncryptType", 2},
    {"FixParamExtType", 4},
    {"MsgExtType", 3},
    {"SubscribeClientType", 5},
    {"AdapterType", 13},
    {"OrderQtyCalcType", 3},
    {"AlgoNoType", 74},
    {"PriceLimitType", 6},
    {"OrderResponseType", 6},
    {"CancelResponseType", 4},
    {"SourceType", 4},
    {"BankTranType", 10},
    {"TranStatus", 10},
    {"SecuRight", 12},
    {"SellOrderType", 4},
    {"BookStatus", 6},
    {"ApprovalStatus", 7},
    {"ApprovalMode", 4},
    {"ApplyStatus", 6},
    {"DealStatus", 4},
    {"SubLockFromFlag", 9},
    {"VotingType", 5},
    {"LockType", 3},
    {"CertStatus", 3},
    {"HSStatus", 4},
    {"ContractLifeStatus", 4},
    {"PassFlag", 5},
    {"OrderPriceType", 7},
    {"OrderQtyType", 6},
    {"StateType", 5},
    {"LimitPriceType", 10},
    {"LimitQtyType", 5},
    {"BiddingPriceType", 4},
    {"BiddingQtyType", 4},
    {"ExerciseType", 3},
    {"OrderOperateStatus", 7},
    {"ExerciseStatus", 7},
    {"StrikeModeType", 4},
    {"OptionsType", 3},
    {"OrderUnitType", 5},
    {"LockStockType", 3},
    {"LockStockStatus", 7},
    {"TransferPositionType", 5},
    {"TransferStockPositionSide", 10},
    {"OptionCombineType", 4},
    {"OptionCombineStrategy", 9},
    {"OptionCombineStatus", 3},
    {"MonitorPriceType", 2},
    {"PriceTriggerType", 7},
    {"DifferenceType", 3},
    {"AlertPreestablishType", 6},
    {"AlertPreestablishExecuteType", 2},
    {"AlgoStartMode", 5},
    {"ETFType", 14},
    {"ResultOrderType", 2},
    {"OrderQueryFlag", 3},
    {"IPOQueryFlag", 3},
    {"DebtsOccurDirect", 4},
    {"ContractStatus", 4},
    {"TerminalSourceType", kRowsOpen},
    {"ExerciseSide", 3},
    {"CoverFlag", 3},
    {"OptionSecurityType", 36},
    {"OptionSecurityAction", 29},
    {"OptionBusinessCode", 33},
    {"SameExpiryDate", 4},
    {"SameUnderlying", 4},
    {"FundOrderSide", 51},
    {"EofSpecialRemarkType", 3},
    {"EofNightStatus", 3},
    {"FundDividMethod", 3},
    {"FundPriceFlag", 8},
    {"FundTacticsKind", 15},
    {"StockProperty", 31},
    {"BusinessType", 46},
    {"AccountFlag", 6},
    {"IdentifyType", 8},
    {"Ta_Code", 3},
    {"FundProdKind", 7},
    {"FundProdStatus", 11},
    {"FundProdRiskLevel", 6},
    {"FundContractType", 3},
    {"FundContractSigFlag", 3},
    {"FundProdDeficitLevel", 5},
    {"HKBusinessType", 10},
    {"HKBusinessReportType", 6},
    {"HKNoticeType", 10},
    {"RedeemType", 2},
    {"CtrlKinds", 3},
    {"PermissionFlag", 2},
    {"SubscribeResult", 4},
    {"ZtgFlag", 4},
    {"OtcFlag", 2},
    {"EofShareClass", 5},
    {"OfKind", 28},
    {"DesignationTransType", 3},
    {"BlockFlag", 2},
    {"SSZT", 3},
    {"HKNoticeZZ", 3},
    {"HKNoticeDelete", 3},
    {"ETFSubscribeStatus", 5},
    {"ETFSubscribeCancelFlag", 3},
    {"ETFStkSourceType", 3},
    {"SolidChargeEnquiryDirect", 2},
    {"SolidChargePriceType", 2},
    {"TransferSharesPutBackType", 4},
    {"ContractBuyBackUnsettledQueryType", 6},
    {"ContractBuyBackUnsettledQueryStatus", 4},
    {"ContractBuyBackContractType", 3},
    {"ContractBuyBackContractStatus", 5},
    {"ContractBuyBackOrderSide", 3},
    {"ContractBuyBackTradeType", 7},
    {"ContractBuyBackSubTradeType", 3},
    {"ContractBuyBackTradeStatus", 3},
    {"ContractBuyBackBsStatus", 7},
    {"ContractBuyBackShareProperty", 3},
    {"ContractBuyBackPledgeStatus", 3},
    {"ContractBuyBackChangeType", 5},
    {"ContractBuyBackOwnerType", 5},
    {"ContractBuyBackInvestorType", 5},
    {"NewPrivatePlacementBondPriceType", 2},
    {"NewPrivatePlacementBondTradeType", 3},
    {"NewPrivatePlacementBondChargeEnquiryDirect", 3},
    {"HgxzType", 3},
    {"IsstkList", 3},
    {"DealperStatus", 3},
    {"ReverseSide", 3},
    {"AcceptSubterm", 3},
    {"StkProp", 3},
    {"ChangeType", 4},
    {"BlockDealStatus", 4},
    {"BlockPriceProperty", 3},
    {"HKReportStatus", 7},
    {"CustType", 6},
    {"RetainedBSType", 8},
    {"BiddingMatchType", 4},
    {"BondApplyId", 10},
    {"CashMarginFlag", 4},
    {"SettleType", 3},
    {"SettlePeriod", 5},
    {"AnonymityType", 2},
    {"SCBondStatus", 5},
    {"BidTransType", 4},
    {"BusiDirection", 7},
    {"CreditDigestID", 22},
    {"FundResourcesType", 5},
  };
  const pb::FileDescriptor* f = File("biz_common.proto");
  ASSERT_NE(f, nullptr);
  // Checking the enum count against the table size first makes an added or dropped table fail
  // before the loop indexes tables by position.
  ASSERT_EQ(f->enum_type_count(), static_cast<int>(std::size(tables)));
  for (int i = 0; i < f->enum_type_count(); ++i) {
    const pb::EnumDescriptor* e = f->enum_type(i);
    SCOPED_TRACE(tables[i].name);
    // Names are matched by index, so reordering the tables fails here.
    EXPECT_EQ(e->name(), tables[i].name);
    if (tables[i].values == kRowsOpen) {
      EXPECT_NE(e->FindValueByNumber(0), nullptr);
    } else {
      EXPECT_EQ(e->value_count(), tables[i].values);
    }
  }

  // The messages come first; no field is declared with one of the tables.
  const char* messages[] = {"SecuidInfo", "FixParam", "FixParamHeader", "ZorTimer"};
  // Exactly four messages; a field typed with one of the tables would report TYPE_ENUM and fail
  // the check below.
  ASSERT_EQ(f->message_type_count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->message_type(i)->name(), messages[i]);
    for (int j = 0; j < f->message_type(i)->field_count(); ++j) {
      EXPECT_NE(f->message_type(i)->field(j)->type(), pb::FieldDescriptor::TYPE_ENUM)
          << f->message_type(i)->field(j)->full_name();
    }
  }
  EXPECT_EQ(biz_common::FixParam::descriptor()->field_count(), 28);
}

TEST(CoreSchemaValueTables, ValuesTheLibraryWritesAsConstants) {
  // Pins the numbers behind constants from all three files; a renumbered value would change what
  // goes on the wire.
  EXPECT_EQ(biz_common::kSystemType_3RD_TRADER_API, 22);
  EXPECT_EQ(biz_common::kMsgExtType_OrigOrderReq, 2);
  EXPECT_EQ(biz_common::kOrderType_LMT, 1);
  EXPECT_EQ(biz_common::kTransferFundSide_Out, 2);
  EXPECT_EQ(biz_common::kContractLifeStatus_Placeholder, 9999);
  EXPECT_EQ(biz_common::kHKNoticeType_H12, 2);  // declared after H06 = 6
  EXPECT_EQ(zor::kClientLoginGWReq, 12);
  EXPECT_EQ(zor::kGWErrorRsp, 502);
  EXPECT_EQ(biz_adapter::kOrderRequest, 900004);
  EXPECT_EQ(biz_adapter::kQueryTotalFundAssetDetailResponse, 900293);
}

// ---------------------------------------------------------------------------
// Wire bytes: our serialization equals protoc's encoding of the same text, and
// where the expected bytes are known they are checked as well.

namespace {

// One wire case holds the text that protoc encodes as type from file, a lambda that builds the
// same message through the generated classes, and optionally the exact bytes expected.
struct WireCase {
  const char* what;
  const char* type;
  const char* file;
  std::string text;
  std::function<std::string()> build;
  const char* expect_hex;  // nullptr: only compared with protoc
};

std::vector<WireCase> WireCases() {
  return {
      {"envelope of an order request", "zor.Htpp", "htpp.proto",
       "ver: 100 fid: get seqno: 7 msgtype: 900004 route { input_system_type: 22 }",
       [] {
         // Expected bytes: 08 C8 01 is ver 100 zigzag-encoded to 200, 10 01 is fid get, and 18 0E
         // is seqno 7 as 14. 28 C8 EE 6D is msgtype 900004 as 1800008, and 4A 02 08 16 is route
         // (field 9, two bytes) holding input_system_type 22 as a plain varint.
         zor::Htpp h;
         h.set_ver(100);
         h.set_fid(zor::Htpp::get);
         h.set_seqno(7);
         h.set_msgtype(900004);
         h.mutable_route()->set_input_system_type(22);
         return h.SerializeAsString();
       },
       "08 C8 01 10 01 18 0E 28 C8 EE 6D 4A 02 08 16"},
      {"negative sint32 is one byte, negative int32 ten", "zor.Htpp", "htpp.proto",
       "seqno: -1 route { input_system_type: -1 }",
       [] {
         // seqno is sint32, so -1 zigzags to 1 and takes one byte. input_system_type is int32, so
         // -1 is sign-extended to ten varint bytes, which makes route eleven bytes long (0B).
         zor::Htpp h;
         h.set_seqno(-1);
         h.mutable_route()->set_input_system_type(-1);
         return h.SerializeAsString();
       },
       "18 01 4A 0B 08 FF FF FF FF FF FF FF FF FF 01"},
      {"cid and data (field 15)", "zor.Htpp", "htpp.proto",
       R"(cid: "abc" data: "\001\002")",
       [] {
         // 22 is field 4 (cid) with length 3, followed by abc. 7A is field 15 (data), whose tag
         // still fits in one byte because 15 is below 16.
         zor::Htpp h;
         h.set_cid("abc");
         h.set_data(std::string("\x01\x02", 2));
         return h.SerializeAsString();
       },
       "22 03 61 62 63 7A 02 01 02"},
      {"full envelope", "zor.Htpp", "htpp.proto",
       R"(ver: 100 fid: ret seqno: 123456 cid: "c1" msgtype: 900005 encode: utf8 ext: "e"
          destid: "axqfs5qh" msg_guid: "0123456789abcdef0123456789abcdef" gt_serverid: "s9"
          route { input_system_type: 22 trade_system_type: 26 src_node_id: 3
                  src_node_partition: 4 dest_node_id: 5 dest_node_partition: 6
                  user_key: "k" ext: "x" terminal_source: "t" user_code: "u"
                  gt_serverid: "s9" cl_system_id: "id" cl_system_role: "r"
                  sys_shbond_type: 14 sys_business_type: 15 gt_backserverid: "b"
                  cust_id: "c" }
          data: "payload")",
       [] {
         // Sets every envelope and route field at once and is checked only against protoc, so a
         // field number or type that differs anywhere shows up as differing bytes.
         zor::Htpp h;
         h.set_ver(100);
         h.set_fid(zor::Htpp::ret);
         h.set_seqno(123456);
         h.set_cid("c1");
         h.set_msgtype(900005);
         h.set_encode(zor::Htpp::utf8);
         h.set_ext("e");
         h.set_destid("axqfs5qh");
         h.set_msg_guid("0123456789abcdef0123456789abcdef");
         h.set_gt_serverid("s9");
         zor::RouteParam* r = h.mutable_route();
         r->set_input_system_type(22);
         r->set_trade_system_type(26);
         r->set_src_node_id(3);
         r->set_src_node_partition(4);
         r->set_dest_node_id(5);
         r->set_dest_node_partition(6);
         r->set_user_key("k");
         r->set_ext("x");
         r->set_terminal_source("t");
         r->set_user_code("u");
         r->set_gt_serverid("s9");
         r->set_cl_system_id("id");
         r->set_cl_system_role("r");
         r->set_sys_shbond_type(14);
         r->set_sys_business_type(15);
         r->set_gt_backserverid("b");
         r->set_cust_id("c");
         h.set_data("payload");
         return h.SerializeAsString();
       },
       nullptr},
      {"gateway refusal code is sint32", "zor.ClientLoginGW", "htpp.proto", "ret_code: -100",
       [] {
         // ret_code is field 6 (tag 30) and sint32: -100 zigzags to 199, written C7 01.
         zor::ClientLoginGW m;
         m.set_ret_code(-100);
         return m.SerializeAsString();
       },
       "30 C7 01"},
      {"local failure header", "biz_common.FixParamHeader", "biz_common.proto",
       std::string("fix_param { ret_code: 14003 ret_msg: \"") + kSendFailedText + "\" }",
       [] {
         // Uses the same text as the local answer test below; UTF-8 text in a string field must
         // match protoc byte for byte.
         biz_common::FixParamHeader m;
         m.mutable_fix_param()->set_ret_code(14003);
         m.mutable_fix_param()->set_ret_msg(kSendFailedText);
         return m.SerializeAsString();
       },
       nullptr},
      {"negative return code is ten bytes", "biz_common.FixParamHeader", "biz_common.proto",
       "fix_param { ret_code: -1 }",
       [] {
         // 0A 0B is field 1 of eleven bytes. Inside it, 60 is field 12 as a varint, and -1 takes
         // ten bytes because ret_code is not zigzag-encoded.
         biz_common::FixParamHeader m;
         m.mutable_fix_param()->set_ret_code(-1);
         return m.SerializeAsString();
       },
       "0A 0B 60 FF FF FF FF FF FF FF FF FF 01"},
  };
}

}  // namespace

TEST(CoreSchemaWire, SerializesAsProtocEncodes) {
  // protoc's bytes serve as the oracle. Hex strings are compared instead of raw bytes so a failure
  // prints readable differences, and the literal, when given, then checks the oracle itself.
  for (const WireCase& c : WireCases()) {
    SCOPED_TRACE(c.what);
    std::string oracle;
    ASSERT_TRUE(ProtocEncode(c.type, c.file, c.text, &oracle));
    const std::string ours = c.build();
    EXPECT_EQ(Hex(ours), Hex(oracle));
    if (c.expect_hex != nullptr) {
      EXPECT_EQ(Hex(oracle), c.expect_hex);
    }
  }
}

// Checks the reverse direction: bytes from protoc parse into the generated class with the same
// values, and the absent data field reads empty.
TEST(CoreSchemaWire, ProtocEnvelopeParsesBack) {
  std::string bytes;
  ASSERT_TRUE(ProtocEncode("zor.Htpp", "htpp.proto",
                           "ver: 100 fid: get seqno: 7 msgtype: 900004 route { input_system_type: 22 }",
                           &bytes));
  zor::Htpp h;
  ASSERT_TRUE(h.ParseFromString(bytes));
  EXPECT_EQ(h.ver(), 100);
  EXPECT_EQ(h.fid(), zor::Htpp::get);
  EXPECT_EQ(h.seqno(), 7);
  EXPECT_EQ(h.msgtype(), 900004);
  EXPECT_EQ(h.route().input_system_type(), 22);
  EXPECT_TRUE(h.data().empty());
}

// What a received envelope may hold: a bad string fails the whole parse, a
// bytes field and an unknown field number do not, a missing route reads empty.
TEST(CoreSchemaWire, ReceivedEnvelopeParseRules) {
  struct Row {
    const char* what;
    std::string bytes;
    bool parses;
  };
  // Decoding the rows: 22 02 C3 28 is cid holding two bytes that are not valid UTF-8, and 4A 04 3A
  // 02 C3 28 puts the same bytes in route field 7 (user_key). 7A carries them in data, a bytes
  // field. 68 05 is field 13 with value 5, followed by field 6 with 3 and field 5 with 2.
  const Row rows[] = {
      {"cid with invalid UTF-8", std::string("\x22\x02\xC3\x28", 4), false},
      {"route user_key with invalid UTF-8", std::string("\x4A\x04\x3A\x02\xC3\x28", 6), false},
      {"data with the same bytes", std::string("\x7A\x02\xC3\x28", 4), true},
      {"unused field 13 and encode json", std::string("\x68\x05\x30\x03\x28\x02", 6), true},
      {"empty", std::string(), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    zor::Htpp h;
    // A string field with invalid UTF-8 fails the parse of the whole envelope, nested or not,
    // while a bytes field and an unknown field number parse.
    EXPECT_EQ(h.ParseFromString(r.bytes), r.parses);
    // Only rows that parse are checked, and none of them puts route on the wire, so the default
    // instance answers: no presence, zero and empty.
    if (r.parses) {
      EXPECT_FALSE(h.has_route());
      EXPECT_EQ(h.route().input_system_type(), 0);
      EXPECT_TRUE(h.route().user_key().empty());
    }
  }
}

// ---------------------------------------------------------------------------
// The local failure answer: a header-only message read as the answer class.

TEST(CoreSchemaLocalAnswer, HeaderWith14003ParsesAsEveryAnswerWithHeader) {
  // Encodes the header alone with protoc. On the wire it is field 1 with the FixParam inside, so
  // any message whose field 1 is the same FixParam reads it.
  std::string bytes;
  ASSERT_TRUE(ProtocEncode("biz_common.FixParamHeader", "biz_common.proto",
                           std::string("fix_param { ret_code: 14003 ret_msg: \"") +
                               kSendFailedText + "\" }",
                           &bytes));

  biz_adapter::OrderResponse rsp;
  ASSERT_TRUE(rsp.ParseFromString(bytes));
  ASSERT_TRUE(rsp.has_fix_param());
  EXPECT_EQ(rsp.fix_param().ret_code(), 14003);
  EXPECT_EQ(rsp.fix_param().ret_msg(), kSendFailedText);
  // Nothing beyond the header is set, so the rest of the answer reads as defaults.
  EXPECT_FALSE(rsp.has_detail());
  EXPECT_TRUE(rsp.inner_param().empty());
  EXPECT_TRUE(rsp.ext_param().empty());

  // Every message of the file whose field 1 is the header reads it the same way.
  const pb::FileDescriptor* f = File("biz_adapter.proto");
  ASSERT_NE(f, nullptr);
  int with_header = 0;
  // Walks every message in the adapter file, not only the numbered ones, and selects them by the
  // name of field 1.
  for (int i = 0; i < f->message_type_count(); ++i) {
    const pb::Descriptor* d = f->message_type(i);
    const pb::FieldDescriptor* first = d->FindFieldByNumber(1);
    if (first == nullptr || first->name() != "fix_param") continue;
    ++with_header;
    SCOPED_TRACE(d->name());
    std::unique_ptr<pb::Message> m = NewMessage(d);
    // Each message must parse the bytes and end with exactly one set field, field 1, holding
    // 14003.
    ASSERT_TRUE(m->ParseFromString(bytes));
    std::vector<const pb::FieldDescriptor*> set;
    m->GetReflection()->ListFields(*m, &set);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], first);
    const auto& header = static_cast<const biz_common::FixParam&>(
        m->GetReflection()->GetMessage(*m, first));
    EXPECT_EQ(header.ret_code(), 14003);
  }
  // 200 matches the 205 numbered messages counted in AdapterFileShape minus the five without the
  // header.
  EXPECT_EQ(with_header, 200);

  // The micro-service answer has a bool at field 1: the header is skipped.
  biz_adapter::MicroServiceResponse ms;
  // Field 1 here is a bool, so the length-delimited header does not match its wire type. Protobuf
  // keeps it as an unknown field, and the parse succeeds with every declared field at its default.
  ASSERT_TRUE(ms.ParseFromString(bytes));
  EXPECT_FALSE(ms.call_status());
  EXPECT_TRUE(ms.error_code().empty());
  EXPECT_TRUE(ms.error_info().empty());
  EXPECT_TRUE(ms.response_list_first().empty());
}

TEST(CoreSchemaLocalAnswer, EmptyPayloadIsAnEmptyAnswer) {
  // An empty payload is a valid encoding of any message: nothing is set, the header reads as
  // defaults and re-serializing gives zero bytes.
  biz_adapter::OrderResponse rsp;
  ASSERT_TRUE(rsp.ParseFromString(std::string()));
  EXPECT_FALSE(rsp.has_fix_param());
  EXPECT_EQ(rsp.fix_param().ret_code(), 0);
  EXPECT_TRUE(rsp.fix_param().ret_msg().empty());
  EXPECT_FALSE(rsp.has_detail());
  EXPECT_EQ(rsp.ByteSizeLong(), 0u);

  const pb::FileDescriptor* f = File("biz_adapter.proto");
  ASSERT_NE(f, nullptr);
  // The same holds for every message in the adapter file, checked through reflection.
  for (int i = 0; i < f->message_type_count(); ++i) {
    const pb::Descriptor* d = f->message_type(i);
    SCOPED_TRACE(d->name());
    std::unique_ptr<pb::Message> m = NewMessage(d);
    ASSERT_TRUE(m->ParseFromString(std::string()));
    std::vector<const pb::FieldDescriptor*> set;
    m->GetReflection()->ListFields(*m, &set);
    EXPECT_TRUE(set.empty());
  }
}
