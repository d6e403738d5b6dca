// The answer built locally for a request that could not be sent, per
// message-type range, read back as the classes the session parses.
#include "3rd_tdapi/transport/local_answer.h"

#include <gtest/gtest.h>

#include "3rd_tdapi/transport/htpp_error.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_block.pb.h"
#include "biz_adapter_bond.pb.h"
#include "biz_adapter_boost.pb.h"
#include "biz_adapter_hkex.pb.h"
#include "biz_common.pb.h"
#include "microservice.pb.h"

namespace ZOR {
namespace {

// Builds a failed request as the session holds it: fixed envelope fields to check the copies
// against, and a frame encoded from an envelope with the given type and request body. encode
// returns 0 on success.
Msg Failed(int32_t msgtype, const std::string& request_data = "") {
  Msg m;
  m.seqno = 4242;
  m.msgtype = msgtype;
  m.cid = "S-1";
  m.msg_guid = "0123456789abcdef0123456789abcdef";
  m.user_key = "UK";
  zor::Htpp env;
  env.set_msgtype(msgtype);
  env.set_data(request_data);
  EXPECT_EQ(0, HtppPack::encode(env, m.frame));
  return m;
}

// Parses the answer's data as `Rsp` and returns its header's code and text.
template <typename Rsp>
std::pair<int, std::string> HeaderOf(const zor::Htpp& answer) {
  // On a parse failure the default header is still returned, with code 0, so the code check fails
  // as well.
  Rsp rsp;
  EXPECT_TRUE(rsp.ParseFromString(answer.data()));
  return {rsp.fix_param().ret_code(), rsp.fix_param().ret_msg()};
}

TEST(LocalAnswerTest, EnvelopeCopiesTheRequestAndNumbersTheAnswer) {
  zor::Htpp a;
  // The answer copies seqno, cid, msg_guid and the route's user key from the request, and answers
  // with fid ret and version 100. It numbers itself request type plus one, so 900004 gives 900005,
  // and it leaves destid empty.
  FillLocalFailureAnswer(Failed(900004), &a);
  EXPECT_EQ(100, a.ver());
  EXPECT_EQ(zor::Htpp::ret, a.fid());
  EXPECT_EQ(4242, a.seqno());
  EXPECT_EQ("S-1", a.cid());
  EXPECT_EQ(900005, a.msgtype());
  EXPECT_EQ("0123456789abcdef0123456789abcdef", a.msg_guid());
  EXPECT_EQ("UK", a.route().user_key());
  EXPECT_TRUE(a.destid().empty());
}

TEST(LocalAnswerTest, EveryBusinessRangeWithHeaderAnswersWith14003) {
  const std::string text = HtppErrorTextUtf8(14003);
  struct Case {
    int32_t request;
    // A pointer to a HeaderOf instantiation lets each case parse its own response class within one
    // loop.
    std::pair<int, std::string> (*read)(const zor::Htpp&);
  } cases[] = {
      {900004, &HeaderOf<biz_adapter::OrderResponse>},
      {900002, &HeaderOf<biz_adapter::LoginResponse>},
      {920006, &HeaderOf<biz_adapter_boost::QueryNetVoteOrderResponse>},
      {920024, &HeaderOf<biz_adapter_boost::ETFSubscriptCancelResponse>},
      {930002, &HeaderOf<biz_adapter_bond::BondOrderResponse>},
      {940002, &HeaderOf<biz_adapter_hkex::HKCompanyBusinessApplyResponse>},
      {942001, &HeaderOf<biz_adapter_block::BlockPreOrderResponse>},
      {942013, &HeaderOf<biz_adapter_block::QueryBlockMarketDataResponse>},
  };
  for (const Case& c : cases) {
    // Names the request type in any failure message from this iteration.
    SCOPED_TRACE(c.request);
    zor::Htpp a;
    FillLocalFailureAnswer(Failed(c.request), &a);
    EXPECT_EQ(c.request + 1, a.msgtype());
    auto [code, msg] = c.read(a);
    EXPECT_EQ(14003, code);
    EXPECT_EQ(text, msg);
  }
}

TEST(LocalAnswerTest, MicroServiceCallsKeepTheirAnswerForm) {
  const std::string text = HtppErrorTextUtf8(14003);
  // The micro-service schema: read as its common answer.
  zor::Htpp a;
  FillLocalFailureAnswer(Failed(910010), &a);
  microservice::MicroServiceCommRsp comm;
  ASSERT_TRUE(comm.ParseFromString(a.data()));
  EXPECT_FALSE(comm.callstatus());
  // This schema carries the code as text, "14003", and a false callstatus instead of a header.
  EXPECT_EQ("14003", comm.errorcode());
  EXPECT_EQ(text, comm.errorinfo());

  // The adapter's micro-service call: an application's call goes back to the
  // application, the library's own account-server query to the login path.
  for (bool internal : {false, true}) {
    SCOPED_TRACE(internal);
    biz_adapter::MicroServiceRequest req;
    req.set_function_id("300060112001");
    req.set_internal_req(internal);
    zor::Htpp b;
    // The request body is passed in here because the answer depends on it: internal_req is copied
    // from the request into the answer.
    FillLocalFailureAnswer(Failed(900182, req.SerializeAsString()), &b);
    EXPECT_EQ(900183, b.msgtype());
    biz_adapter::MicroServiceResponse rsp;
    ASSERT_TRUE(rsp.ParseFromString(b.data()));
    EXPECT_FALSE(rsp.call_status());
    EXPECT_EQ("14003", rsp.error_code());
    EXPECT_EQ(text, rsp.error_info());
    EXPECT_EQ(internal, rsp.internal_req());
  }
}

TEST(LocalAnswerTest, TypesOutsideTheRangesGetEmptyData) {
  // Each of these types still gets msgtype plus one, for example 90 answers as 91, but no body.
  for (int32_t t : {950000, 941000, 1000, 90, 900220}) {
    zor::Htpp a;
    FillLocalFailureAnswer(Failed(t), &a);
    EXPECT_EQ(t + 1, a.msgtype());
    EXPECT_TRUE(a.data().empty()) << t;
  }
}

}  // namespace
}  // namespace ZOR
