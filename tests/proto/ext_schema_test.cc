// Checks of the six business schemas beside the base three, as compiled into
// the trading library: the serialized descriptors, the fields whose number or
// type differs from a like field elsewhere, and wire bytes read back by
// protoc's raw decoder, which knows nothing of the generated classes.

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "biz_adapter.pb.h"
#include "biz_adapter_block.pb.h"
#include "biz_adapter_bond.pb.h"
#include "biz_adapter_boost.pb.h"
#include "biz_adapter_hkex.pb.h"
#include "biz_adapter_option.pb.h"
#include "biz_common.pb.h"
#include "htpp.pb.h"
#include "microservice.pb.h"

namespace {

namespace pb = google::protobuf;

std::string ReadSchemaFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// protoc's schema-less decoder: field numbers and raw values as they are on
// the wire (a zigzag value shows undecoded, a negative int64 as 2^64 - n).
::testing::AssertionResult DecodeRaw(const std::string& bytes, std::string* text) {
  char dir[] = "/tmp/ext_schema_XXXXXX";
  if (mkdtemp(dir) == nullptr) return ::testing::AssertionFailure() << "mkdtemp failed";
  const std::string in = std::string(dir) + "/in.bin";
  const std::string out = std::string(dir) + "/out.txt";
  std::ofstream(in, std::ios::binary) << bytes;
  const std::string cmd = "protoc --decode_raw < " + in + " > " + out;
  const int rc = std::system(cmd.c_str());
  *text = ReadSchemaFile(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  if (rc != 0) return ::testing::AssertionFailure() << "protoc failed (" << rc << "): " << cmd;
  return ::testing::AssertionSuccess();
}

const pb::FileDescriptor* SchemaFile(const char* name) {
  return pb::DescriptorPool::generated_pool()->FindFileByName(name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Descriptors. The length of a file's serialized descriptor pins every name,
// number, type and label in it; the counts and end names pin the file's
// outline.

TEST(ExtSchemaDescriptor, FilesHaveTheirPackageImportsOutlineAndDescriptorSize) {
  struct Row {
    const char* file;
    const char* package;
    std::vector<std::string> imports;
    int messages;
    std::vector<std::string> enums;
    const char* first_message;
    const char* last_message;
    size_t descriptor_size;
  };
  const Row rows[] = {
      {"biz_adapter_option.proto", "biz_adapter", {"biz_common.proto", "biz_adapter.proto"}, 101,
       {}, "ExerciseRequest", "QueryOptionCombStrategyFileResponse", 26109},
      {"microservice.proto", "microservice", {}, 182, {"MicroServiceMsgType"},
       "MicroServiceCommReq", "QytDirectOrderResponse", 48157},
      {"biz_adapter_boost.proto", "biz_adapter_boost", {"biz_common.proto"}, 126,
       {"AdapterBoostMessageType", "MessageExtType"}, "FundPurchaseDetail",
       "QueryRetainedTradeListTotalResponse", 37997},
      {"biz_adapter_block.proto", "biz_adapter_block", {"biz_common.proto", "biz_adapter.proto"},
       19, {"AdapterBlockMessageType"}, "BlockPreOrderRequest", "BlockTradePush", 4304},
      {"biz_adapter_bond.proto", "biz_adapter_bond", {"biz_common.proto"}, 155,
       {"AdapterBondMessageType"}, "BondCancelDetailReq",
       "QuerySZBondCustomerBidAppointmentResponse", 53311},
      {"biz_adapter_hkex.proto", "biz_adapter_hkex", {"biz_common.proto"}, 10,
       {"AdapterHKEXMessageType"}, "HKCompanyBusinessApplyRequest",
       "QueryHKCorporateActionAndVoteResponse", 3412},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    const pb::FileDescriptor* f = SchemaFile(r.file);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->package(), r.package);
    EXPECT_EQ(f->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    std::vector<std::string> imports;
    for (int i = 0; i < f->dependency_count(); ++i) imports.push_back(f->dependency(i)->name());
    EXPECT_EQ(imports, r.imports);
    std::vector<std::string> enums;
    for (int i = 0; i < f->enum_type_count(); ++i) enums.push_back(f->enum_type(i)->name());
    EXPECT_EQ(enums, r.enums);
    ASSERT_EQ(f->message_type_count(), r.messages);
    EXPECT_EQ(f->message_type(0)->name(), r.first_message);
    EXPECT_EQ(f->message_type(r.messages - 1)->name(), r.last_message);

    pb::FileDescriptorProto proto;
    f->CopyTo(&proto);
    EXPECT_EQ(proto.ByteSizeLong(), r.descriptor_size);
  }
}

// A static archive contributes a schema's object only when something uses it,
// so the test names one class of each file; the shared library links the
// archive whole. Looking the files up by name then goes through the
// registration that the generated code made at load.
TEST(ExtSchemaDescriptor, AllNineFilesAreInTheGeneratedPool) {
  const pb::Descriptor* used[] = {
      zor::Htpp::descriptor(),
      biz_common::FixParam::descriptor(),
      biz_adapter::MicroServiceResponse::descriptor(),
      biz_adapter::ExerciseRequest::descriptor(),
      microservice::MicroServiceCommRsp::descriptor(),
      biz_adapter_boost::FundPurchaseRequest::descriptor(),
      biz_adapter_block::BlockOrderRequest::descriptor(),
      biz_adapter_bond::BondOrderRequest::descriptor(),
      biz_adapter_hkex::HKStockVoteRequest::descriptor(),
  };
  const char* const files[] = {
      "htpp.proto",         "biz_adapter.proto",       "biz_adapter_option.proto",
      "biz_common.proto",   "microservice.proto",      "biz_adapter_boost.proto",
      "biz_adapter_block.proto", "biz_adapter_bond.proto", "biz_adapter_hkex.proto",
  };
  for (const pb::Descriptor* d : used) ASSERT_NE(d, nullptr);
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const pb::FileDescriptor* f = SchemaFile(name);
    ASSERT_NE(f, nullptr);
    // Every message of the file has a default instance in the generated factory.
    for (int i = 0; i < f->message_type_count(); ++i) {
      const pb::Descriptor* d = f->message_type(i);
      EXPECT_NE(pb::MessageFactory::generated_factory()->GetPrototype(d), nullptr) << d->name();
    }
  }
}

// What the size cannot show: which of two fields carries which type or
// number. These are the fields where like messages disagree on the wire.
TEST(ExtSchemaDescriptor, FieldsThatDifferFromTheirNamesakes) {
  using T = pb::FieldDescriptor::Type;
  struct Row {
    const char* message;  // full name
    const char* field;
    int number;
    T type;
  };
  const Row rows[] = {
      // Same 31 fields, functionId at 28 in one and 14 in the other.
      {"microservice.MSCreditUserShortsellBookRequest", "functionId", 28, T::TYPE_STRING},
      {"microservice.CustomerShortSellBookRequest", "functionId", 14, T::TYPE_STRING},
      {"microservice.CustomerShortSellBookRequest", "useDays", 28, T::TYPE_INT32},
      {"microservice.QueryLateralTransferFlowRequest", "branch_no", 24, T::TYPE_STRING},
      {"microservice.LateralTransferFlowRecord", "usin_account_zc", 1, T::TYPE_STRING},
      {"microservice.OnlineAvailableVotingNumDetail", "vid", 11, T::TYPE_STRING},
      {"microservice.PHXXDetail", "posstr", 15, T::TYPE_BYTES},
      {"microservice.HKHisOrderRecord", "pos_str", 40, T::TYPE_STRING},
      {"microservice.StateOrder", "ordertime", 18, T::TYPE_INT32},
      {"microservice.MarkDeliveOrder", "ordertime", 17, T::TYPE_INT64},
      {"microservice.MSCreditDebtsFlowRecord", "stkeffect", 15, T::TYPE_SINT64},
      {"microservice.FundConfirmInfoDetail", "orderamt", 22, T::TYPE_INT64},
      {"microservice.QueryFundConfirmInfoRequest", "cifatype", 5, T::TYPE_STRING},
      {"microservice.QytForecastOrderRequest", "amount", 5, T::TYPE_INT64},
      {"microservice.QueryQytExtensionOrderListRequest", "pageNo", 1, T::TYPE_STRING},
      {"microservice.MicroServiceCommRspTest", "responseListFirst", 7, T::TYPE_MESSAGE},
      {"biz_adapter.CombOrderRequest", "market", 2, T::TYPE_SINT32},
      {"biz_adapter.ExerciseRequest", "market", 2, T::TYPE_INT32},
      {"biz_adapter.QueryCombOrderListResponse", "qry_num", 7, T::TYPE_SINT32},
      {"biz_adapter.QueryOptionOrderHistoryDetail", "qty", 22, T::TYPE_INT32},
      {"biz_adapter_boost.TenderOfferOrderRequest", "detail", 4, T::TYPE_MESSAGE},
      {"biz_adapter_boost.QueryFundBonusTypeResponse", "post_str", 4, T::TYPE_STRING},
      {"biz_adapter_bond.SZBondQuotationOrderDetailReq", "price", 12, T::TYPE_SINT64},
      {"biz_adapter_bond.SZBondAuctionsTradeSendOrderDetailReq", "price", 13, T::TYPE_INT64},
      {"biz_adapter_bond.SZBondOrderCancelDetailReq", "counter_param", 8, T::TYPE_STRING},
      {"biz_adapter_bond.SZNegotiatedRepurchaseOrderResponse", "detail", 4, T::TYPE_MESSAGE},
      {"biz_adapter_bond.QuerySZBondOrderRequest", "ext_param", 12, T::TYPE_BYTES},
      {"biz_adapter_hkex.HKNoticeInfoDetail", "gpnf", 15, T::TYPE_STRING},
      {"biz_adapter_block.BlockOrderRequest", "price_property", 10, T::TYPE_INT32},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.message) + "." + r.field);
    const pb::Descriptor* d = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(r.message);
    ASSERT_NE(d, nullptr);
    const pb::FieldDescriptor* f = d->FindFieldByName(r.field);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->number(), r.number);
    EXPECT_EQ(f->type(), r.type);
    EXPECT_FALSE(f->is_repeated() && r.type != T::TYPE_MESSAGE);
  }

  // Numbers left out of a message are not declared.
  struct Gap {
    const char* message;
    int number;
  };
  const Gap gaps[] = {
      {"microservice.QueryLateralTransferFlowRequest", 19},
      {"microservice.OnlineAvailableVotingNumDetail", 3},
      {"microservice.MicroServiceCommRspTest", 6},
      {"microservice.QCQueryAppointmentContractResponse", 3},
      {"biz_adapter_boost.QueryFundConfirmInfoJZDetail", 27},
      {"biz_adapter_boost.QueryFundSettleMentDetail", 6},
      {"biz_adapter_bond.QueryUnexpiredBondReverseInfoDetail", 9},
      {"biz_adapter_bond.QueryContractBuyBackUnsettledInfoDetail", 7},
      {"biz_adapter_bond.QuerySZBondTradeListRequest", 10},
      {"biz_adapter_bond.QuerySZBondAuctionsTradeBidMarketOrderRequest", 6},
  };
  for (const Gap& g : gaps) {
    SCOPED_TRACE(std::string(g.message) + " #" + std::to_string(g.number));
    const pb::Descriptor* d = pb::DescriptorPool::generated_pool()->FindMessageTypeByName(g.message);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FindFieldByNumber(g.number), nullptr);
  }
}

// ---------------------------------------------------------------------------
// Wire form, read back by protoc --decode_raw.

TEST(ExtSchemaWire, ValuesAreWrittenInTheFormOfTheirDeclaredType) {
  struct Case {
    const char* what;
    std::function<std::string()> serialize;
    const char* raw;  // protoc --decode_raw output
  };
  const Case cases[] = {
      {"sint64 price 100 is the zigzag 200",
       [] {
         biz_adapter_bond::SZBondQuotationOrderRequest m;
         m.mutable_detail()->set_price(100);
         return m.SerializeAsString();
       },
       "2 {\n  12: 200\n}\n"},
      {"int64 price 100 stays 100",
       [] {
         biz_adapter_bond::SZBondAuctionsTradeSendOrderRequest m;
         m.mutable_detail()->set_price(100);
         return m.SerializeAsString();
       },
       "4 {\n  13: 100\n}\n"},
      {"sint32 market -1 is the zigzag 1",
       [] {
         biz_adapter::CombOrderRequest m;
         m.set_market(-1);
         return m.SerializeAsString();
       },
       "2: 1\n"},
      {"int32 market -1 is a ten-byte varint",
       [] {
         biz_adapter::ExerciseRequest m;
         m.set_market(-1);
         return m.SerializeAsString();
       },
       "2: 18446744073709551615\n"},
      {"sint64 fundeffect -1 is the zigzag 1",
       [] {
         microservice::BankSecTransferRequest m;
         m.set_fundeffect(-1);
         return m.SerializeAsString();
       },
       "13: 1\n"},
      {"int64 amount -1 of a fund confirmation is not zigzag",
       [] {
         microservice::FundConfirmInfoDetail m;
         m.set_orderamt(-1);
         return m.SerializeAsString();
       },
       "22: 18446744073709551615\n"},
      {"functionId of the customer reservation is field 14, its twin's field 28",
       [] {
         microservice::CustomerShortSellBookRequest a;
         a.set_functionid("F");
         microservice::MSCreditUserShortsellBookRequest b;
         b.set_functionid("F");
         return a.SerializeAsString() + b.SerializeAsString();
       },
       "14: \"F\"\n28: \"F\"\n"},
      {"vid right after field 2",
       [] {
         microservice::OnlineAvailableVotingNumDetail m;
         m.set_stkcode("S");
         m.set_vid("V");
         return m.SerializeAsString();
       },
       "2: \"S\"\n11: \"V\"\n"},
      {"three voucher codes are three entries",
       [] {
         microservice::QueryVoucherReqDetail m;
         m.add_stkcodes("A");
         m.add_stkcodes("B");
         m.add_stkcodes("C");
         return m.SerializeAsString();
       },
       "5: \"A\"\n5: \"B\"\n5: \"C\"\n"},
      {"empty records are empty field-1 entries",
       [] {
         microservice::AvailableAmtTransferResponse m;
         m.add_responselistfirst();
         m.add_responselistfirst();
         return m.SerializeAsString();
       },
       "1: \"\"\n1: \"\"\n"},
      {"header-last query: only what is set",
       [] {
         biz_adapter_bond::QuerySZBondOrderRequest m;
         m.mutable_fix_param();
         m.set_market(1);
         return m.SerializeAsString();
       },
       "1: \"\"\n2: 1\n"},
      {"block order price property is field 10",
       [] {
         biz_adapter_block::BlockOrderRequest m;
         m.set_price_property(3);
         return m.SerializeAsString();
       },
       "10: 3\n"},
      {"tender offer detail is field 4",
       [] {
         biz_adapter_boost::TenderOfferOrderRequest m;
         m.mutable_detail()->set_qty(5);
         return m.SerializeAsString();
       },
       "4 {\n  7: 5\n}\n"},
      {"Hong Kong vote counts are plain int64",
       [] {
         biz_adapter_hkex::HKStockVoteRequest m;
         m.set_negative_votes(-1);
         return m.SerializeAsString();
       },
       "11: 18446744073709551615\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string raw;
    ASSERT_TRUE(DecodeRaw(c.serialize(), &raw));
    EXPECT_EQ(raw, c.raw);
  }
}

// The exact bytes of the zigzag price, beside the raw decoder's reading.
TEST(ExtSchemaWire, ZigzagPriceBytes) {
  biz_adapter_bond::SZBondQuotationReplyOrderDetailReq d;
  d.set_price(100);
  EXPECT_EQ(d.SerializeAsString(), std::string("\x60\xC8\x01", 3));
}

// The transport answers an unsendable micro-service request with a
// biz_adapter MicroServiceResponse; the handlers parse it as the frame of the
// micro-service schema. Fields 1 to 4 agree in number and wire type.
TEST(ExtSchemaWire, MicroServiceResponseHeadParsesAsTheCallFrame) {
  biz_adapter::MicroServiceResponse local;
  local.set_call_status(true);
  local.set_error_code("14003");
  local.set_error_info("消息发送失败");
  local.set_error_extra("seqno 7");
  const std::string bytes = local.SerializeAsString();

  std::string raw;
  ASSERT_TRUE(DecodeRaw(bytes, &raw));
  EXPECT_EQ(raw.rfind("1: 1\n2: \"14003\"\n3: \"", 0), 0u) << raw;
  EXPECT_NE(raw.find("\n4: \"seqno 7\"\n"), std::string::npos) << raw;

  microservice::MicroServiceCommRsp frame;
  ASSERT_TRUE(frame.ParseFromString(bytes));
  EXPECT_TRUE(frame.callstatus());
  EXPECT_EQ(frame.errorcode(), "14003");
  EXPECT_EQ(frame.errorinfo(), "消息发送失败");
  EXPECT_EQ(frame.errorextra(), "seqno 7");
  EXPECT_EQ(frame.timecost(), 0);
  EXPECT_TRUE(frame.responselistfirst().empty());
}

// From field 5 on the two disagree: a text where the frame has a number is
// skipped like an unknown field, and the parse still succeeds.
TEST(ExtSchemaWire, MicroServiceResponseTailIsSkippedByTheCallFrame) {
  biz_adapter::MicroServiceResponse local;
  local.set_error_code("1");
  local.set_response_list_first("abc");  // 5, text; the frame's 5 is timeCost int32
  local.set_time_cost(9);                // 7, number; the frame's 7 is bytes
  microservice::MicroServiceCommRsp frame;
  ASSERT_TRUE(frame.ParseFromString(local.SerializeAsString()));
  EXPECT_EQ(frame.errorcode(), "1");
  EXPECT_EQ(frame.timecost(), 0);
  EXPECT_TRUE(frame.responselistfirst().empty());
}

// Text fields must hold UTF-8 to parse; the position strings typed as bytes
// carry anything.
TEST(ExtSchemaWire, NonUtf8ParsesOnlyInBytesFields) {
  const std::string junk("\xFF\xFE", 2);
  struct Case {
    const char* what;
    std::function<bool()> parse;
    bool ok;
  };
  const Case cases[] = {
      {"PHXXDetail.posstr is bytes",
       [&] {
         microservice::PHXXDetail src;
         src.set_posstr(junk);
         microservice::PHXXDetail m;
         return m.ParseFromString(src.SerializeAsString()) && m.posstr() == junk;
       },
       true},
      {"NetVotingOrderNewRspRecord.ordergroup is bytes",
       [&] {
         microservice::NetVotingOrderNewRspRecord src;
         src.set_ordergroup(junk);
         microservice::NetVotingOrderNewRspRecord m;
         return m.ParseFromString(src.SerializeAsString());
       },
       true},
      {"HKHisOrderRecord.pos_str is text",
       [&] {
         // Same number and wire type as a bytes field: build the bytes by hand.
         const std::string wire = std::string("\xC2\x02\x02", 3) + junk;  // field 40, length 2
         microservice::HKHisOrderRecord m;
         return m.ParseFromString(wire);
       },
       false},
      {"answer text of the Hong Kong schema",
       [&] {
         const std::string wire = std::string("\x22\x02", 2) + junk;  // field 4 apply_sno
         biz_adapter_hkex::HKStockVoteResponse m;
         return m.ParseFromString(wire);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.parse(), c.ok);
  }
}
