// Frame writer, reassembly and decoder routing.
#include "3rd_tdapi/transport/htpp_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "3rd_tdapi/transport/reused_message.h"
#include "biz_adapter.pb.h"

namespace ZOR {
namespace {

// Serializes `env` into a new frame with HtppPack::encode. A nonzero result fails the running test
// without stopping it, and the frame is returned either way.
std::string Frame(const zor::Htpp& env) {
  std::string f;
  EXPECT_EQ(0, HtppPack::encode(env, f));
  return f;
}

// Builds a reply envelope with ver 100. Its data length is (seqno % 7) * 3 bytes, so seqno 9 gets
// 6 bytes of 'x' and seqno 7 gets none, and frames of different sizes follow each other in a
// stream.
zor::Htpp Env(int msgtype, int seqno, zor::Htpp::Fid fid = zor::Htpp::ret) {
  zor::Htpp e;
  e.set_ver(100);
  e.set_fid(fid);
  e.set_seqno(seqno);
  e.set_msgtype(msgtype);
  e.set_data(std::string(static_cast<size_t>(seqno % 7) * 3, 'x'));
  return e;
}

// Six header bytes: magic, kind, then `n` as four bytes, most significant first. For example, n =
// 300 gives 00 00 01 2C.
std::string Header(uint8_t magic, uint8_t kind, uint32_t n) {
  std::string h;
  h.push_back(static_cast<char>(magic));
  h.push_back(static_cast<char>(kind));
  for (int s = 24; s >= 0; s -= 8) h.push_back(static_cast<char>((n >> s) & 0xFF));
  return h;
}

// Records what the decoder routes where.
struct FakeRouter : HtppRouter {
  // What LoginGWSettled reports. Each routing case sets it to choose how a login error answer is
  // treated.
  bool settled = false;
  std::vector<zor::Htpp> recv, login_rsp;
  std::vector<zor::GWErrorRsp> login_err;
  bool LoginGWSettled() const override { return settled; }
  void OnLoginGWRsp(const zor::Htpp& r) override { login_rsp.push_back(r); }
  void OnLoginGWError(const zor::GWErrorRsp& e) override { login_err.push_back(e); }
  // Copies the envelope at once, so `recv` does not depend on what the decoder later does with the
  // message it lent.
  void OnRecvEnvelope(const HtppMsg& m) override { recv.push_back(m.GetHtpp()); }
};

// Feeds `stream` in chunks of `chunk` bytes the way the network thread does.
std::vector<int> Feed(CSession_PkgMsg& pkg, const std::string& stream, size_t chunk, FakeRouter& router) {
  // One payload buffer is reused for every frame, as each frame is decoded before the next is
  // extracted.
  ec::bytes payload;
  std::vector<int> invalid_at;
  for (size_t off = 0; off < stream.size(); off += chunk) {
    size_t n = std::min(chunk, stream.size() - off);
    // Append returns 1 once a whole frame is in `payload`, 0 while more bytes are needed, and a
    // negative value on a bad header.
    int r = pkg.Append(stream.data() + off, static_cast<int>(n), payload);
    // A chunk may end several frames at once. Extract hands out each further buffered frame until
    // it too returns 0 or a negative value.
    while (r == 1) {
      HtppPack::decodeHtpp(payload, router);
      r = pkg.Extract(payload);
    }
    // Records the offset of the chunk where the stream went bad, then clears the buffer so the
    // next chunk is read as the start of a frame.
    if (r < 0) {
      invalid_at.push_back(static_cast<int>(off));
      pkg.Clear();
    }
  }
  return invalid_at;
}

TEST(HtppPackTest, EncodeWritesHeaderAndPayload) {
  zor::Htpp e = Env(900004, 7);
  std::string f = Frame(e);
  // The frame is the six-byte header followed by exactly the serialized envelope.
  ASSERT_EQ(e.ByteSizeLong() + 6, f.size());
  EXPECT_EQ(Header(0xF5, 0x10, static_cast<uint32_t>(e.ByteSizeLong())), f.substr(0, 6));
  zor::Htpp back;
  ASSERT_TRUE(back.ParseFromString(f.substr(6)));
  EXPECT_EQ(e.SerializeAsString(), back.SerializeAsString());
  // A reused frame string shrinks to the new size.
  f.assign(1000, 'z');
  ASSERT_EQ(0, HtppPack::encode(zor::Htpp(), f));
  EXPECT_EQ(Header(0xF5, 0x10, 0), f);
}

// A request framed from a prepared head is byte for byte the frame of the
// whole envelope as protobuf serializes it, whichever fields are present;
// the head's source assembled with the same values is that envelope.
TEST(HtppPackTest, PreparedHeadFramesAsTheWholeEnvelope) {
  zor::Htpp full_head;
  full_head.set_ver(100);
  full_head.set_fid(zor::Htpp::get);
  full_head.set_cid("CID-1");
  full_head.set_msgtype(900004);
  full_head.set_encode(zor::Htpp::utf8);
  full_head.set_ext("ext");
  full_head.set_destid("axqfs5qh");
  full_head.mutable_route()->set_input_system_type(22);
  full_head.mutable_route()->set_user_key("0101_1234_1234567890");
  full_head.mutable_route()->set_cl_system_role("ROLE");
  full_head.set_gt_serverid("04002001");
  zor::Htpp bare_head;  // every fixed field at its default
  zor::Htpp route_only;
  route_only.mutable_route()->set_sys_shbond_type(-3);

  biz_adapter::OrderRequest order;
  order.mutable_detail()->set_code("600000");
  order.mutable_detail()->set_price(105000);
  order.mutable_detail()->set_qty(-1);
  const biz_adapter::OrderRequest empty_request;
  std::string header;
  {
    biz_common::FixParamHeader h;
    h.mutable_fix_param()->set_account_id("1234567890");
    h.SerializeToString(&header);
  }
  const std::string big_prefix(300, 'p');  // a two-byte length

  struct Case {
    const char* name;
    const zor::Htpp* head;
    int32_t seqno;
    const char* guid;
    const std::string* prefix;
    const google::protobuf::MessageLite* request;
  };
  const std::string none;
  // The cases take seqno to 0, negative, INT32_MAX and INT32_MIN, and they leave the GUID, prefix
  // and request empty. Whatever serialization does with such values, the prepared frame must match
  // it byte for byte.
  const Case cases[] = {
      {"full", &full_head, 77, "0123456789abcdef0123456789abcdef", &header, &order},
      {"negative seqno", &full_head, -5, "g", &header, &order},
      {"no seqno, no guid", &full_head, 0, "", &header, &order},
      {"no data", &full_head, 1, "g", &none, &empty_request},
      {"prefix only", &full_head, 1, "g", &big_prefix, &empty_request},
      {"request only", &bare_head, 2147483647, "g", &none, &order},
      {"bare head", &bare_head, 0, "", &none, &empty_request},
      {"route only", &route_only, -2147483647 - 1, "g", &header, &order},
  };
  for (const Case& c : cases) {
    PreparedHead prepared;
    // The head goes into `source` by hand. Assemble below rebuilds the envelope from it.
    prepared.source = *c.head;
    ASSERT_TRUE(HtppPack::prepare(*c.head, &prepared)) << c.name;
    // Stale content shows that encodePrepared replaces the frame rather than appending to it.
    std::string frame = "stale bytes of a frame used before";
    ASSERT_EQ(0, HtppPack::encodePrepared(prepared, c.seqno, c.guid, strlen(c.guid), *c.prefix,
                                          *c.request, frame))
        << c.name;

    // The reference is the ordinary envelope. Its data is the prefix bytes followed directly by
    // the serialized request, so the prefix's fields lead the data.
    zor::Htpp whole = *c.head;
    whole.set_seqno(c.seqno);
    whole.set_msg_guid(c.guid);
    whole.set_data(*c.prefix + c.request->SerializeAsString());
    EXPECT_EQ(Frame(whole), frame) << c.name;

    zor::Htpp assembled;
    ASSERT_TRUE(HtppPack::assemble(prepared, c.seqno, c.guid, strlen(c.guid), *c.prefix,
                                   *c.request, &assembled))
        << c.name;
    EXPECT_EQ(whole.SerializeAsString(), assembled.SerializeAsString()) << c.name;
  }

  // A head carrying a field this build does not know cannot be cut into
  // pieces: where it would go is unknown.
  zor::Htpp unknown;
  std::string bytes = full_head.SerializeAsString();
  bytes += std::string("\xa0\x01\x05", 3);  // field 20, varint 5
  ASSERT_TRUE(unknown.ParseFromString(bytes));
  PreparedHead refused;
  // A head holding a field unknown to this build makes prepare return false instead of yielding
  // pieces.
  EXPECT_FALSE(HtppPack::prepare(unknown, &refused));
}

TEST(HtppPackTest, FramesReassembleWhateverTheChunking) {
  std::string stream;
  for (int i = 1; i <= 40; ++i) stream += Frame(Env(900005, i));
  // Chunks of 5, 6 and 7 bytes end just before, at and just after the end of the first six-byte
  // header. A chunk of the whole stream delivers every frame from one Append and repeated
  // Extracts.
  for (size_t chunk : {size_t{1}, size_t{2}, size_t{5}, size_t{6}, size_t{7}, size_t{13}, stream.size()}) {
    SCOPED_TRACE(chunk);
    CSession_PkgMsg pkg(64);
    FakeRouter router;
    EXPECT_TRUE(Feed(pkg, stream, chunk, router).empty());
    ASSERT_EQ(40u, router.recv.size());
    for (int i = 0; i < 40; ++i) EXPECT_EQ(i + 1, router.recv[i].seqno());
    // Nothing may stay buffered once the last whole frame has been handed out.
    EXPECT_EQ(0u, pkg.Buffered());
  }
}

TEST(HtppPackTest, TwoFramesAndHalfAThirdDeliverTwoAndKeepTheHalf) {
  std::string third = Frame(Env(900005, 3));
  std::string chunk = Frame(Env(900005, 1)) + Frame(Env(900005, 2)) + third.substr(0, third.size() / 2);
  CSession_PkgMsg pkg;
  FakeRouter router;
  Feed(pkg, chunk, chunk.size(), router);
  EXPECT_EQ(2u, router.recv.size());
  // Buffered counts every held byte of the unfinished frame, header included, whether the half cut
  // before or after the header's end.
  EXPECT_EQ(third.size() / 2, pkg.Buffered());
  Feed(pkg, third.substr(third.size() / 2), 1000, router);
  ASSERT_EQ(3u, router.recv.size());
  EXPECT_EQ(3, router.recv[2].seqno());
}

TEST(HtppPackTest, HeaderEdgeCases) {
  ec::bytes payload;
  struct Case {
    const char* name;
    std::string bytes;
    int expected;
  } cases[] = {
      {"five bytes, whatever they are", std::string("\x00\x01\x02\x03\x04", 5), 0},
      {"bad magic on the sixth byte", std::string("\x00\x10\x00\x00\x00\x00", 6), -1},
      {"unknown kind", Header(0xF5, 0x12, 1), -1},
      {"length just above the limit", Header(0xF5, 0x10, 104857601), -1},
      {"length at the limit waits for the frame", Header(0xF5, 0x10, 104857600), 0},
      {"kind 0x11 incomplete waits", Header(0xF5, 0x11, 10), 0},
      {"zero length is extracted", Header(0xF5, 0x10, 0), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh buffer for each case, so no earlier bytes affect the result.
    CSession_PkgMsg pkg(16);
    EXPECT_EQ(c.expected, pkg.Append(c.bytes.data(), static_cast<int>(c.bytes.size()), payload));
  }
  // Null data or a non-positive count appends nothing.
  CSession_PkgMsg pkg(16);
  // Nothing is appended, and the count is not read as a size.
  EXPECT_EQ(0, pkg.Append(nullptr, 10, payload));
  EXPECT_EQ(0, pkg.Append("abc", -3, payload));
  EXPECT_EQ(0u, pkg.Buffered());
}

// The zero-length frame is extracted, yet the decoder routes nothing from its empty payload.
// Extract then yields the next frame from the same chunk.
TEST(HtppPackTest, ZeroLengthFrameIsRejectedByTheDecoder) {
  CSession_PkgMsg pkg;
  FakeRouter router;
  std::string stream = Header(0xF5, 0x10, 0) + Frame(Env(900005, 9));
  EXPECT_TRUE(Feed(pkg, stream, stream.size(), router).empty());
  ASSERT_EQ(1u, router.recv.size());  // only the envelope after it
  EXPECT_EQ(9, router.recv[0].seqno());
}

TEST(HtppPackTest, FrameOfKindSkippedIsSteppedOverByExactlyItsBytes) {
  std::string body = "0123456789";
  std::string stream = Frame(Env(900005, 1)) + Header(0xF5, 0x11, 10) + body + Frame(Env(900005, 2));
  // A chunk of 9 bytes cuts the skipped body and the headers around it at different places, so the
  // skip must count bytes across Appends.
  for (size_t chunk : {size_t{1}, size_t{9}, stream.size()}) {
    SCOPED_TRACE(chunk);
    CSession_PkgMsg pkg;
    FakeRouter router;
    EXPECT_TRUE(Feed(pkg, stream, chunk, router).empty());
    ASSERT_EQ(2u, router.recv.size());
    EXPECT_EQ(2, router.recv[1].seqno());
    EXPECT_EQ(0u, pkg.Buffered());
  }
}

TEST(HtppPackTest, InvalidByteMidChunkEmptiesTheBufferWithFramesBehindIt) {
  // After the first frame, the byte 0x01 starts a header with a bad magic. The frame behind it
  // arrives in the same chunk.
  std::string stream = Frame(Env(900005, 1)) + "\x01" + Frame(Env(900005, 2));
  CSession_PkgMsg pkg;
  FakeRouter router;
  // The whole stream is one chunk at offset 0, so exactly one invalid offset is recorded. The
  // second frame is cleared away with it.
  EXPECT_EQ(1u, Feed(pkg, stream, stream.size(), router).size());
  ASSERT_EQ(1u, router.recv.size());
  EXPECT_EQ(0u, pkg.Buffered());
  // The next bytes start a frame again.
  Feed(pkg, Frame(Env(900005, 3)), 1000, router);
  ASSERT_EQ(2u, router.recv.size());
  EXPECT_EQ(3, router.recv[1].seqno());
}

TEST(HtppPackTest, LargestFrameIsBufferedUntilWhole) {
  const uint32_t n = 104857600;
  zor::Htpp e;
  e.set_msgtype(900005);
  // The ASSERT_LE below checks that the envelope still fits the limit, rather than trusting this
  // size.
  e.set_data(std::string(n - 10, 'd'));  // key and length prefix of data, ver/msgtype
  std::string f = Frame(e);
  ASSERT_LE(f.size() - 6, n);
  CSession_PkgMsg pkg;
  FakeRouter router;
  ec::bytes payload;
  const size_t half = f.size() / 2;
  // Half of a frame near 100 MiB is held, and Append waits with 0.
  EXPECT_EQ(0, pkg.Append(f.data(), static_cast<int>(half), payload));
  // The rest completes it, and the payload is the frame less its header.
  EXPECT_EQ(1, pkg.Append(f.data() + half, static_cast<int>(f.size() - half), payload));
  EXPECT_EQ(f.size() - 6, payload.size());
}

TEST(HtppPackTest, DecoderRoutesByTypeAndFunction) {
  zor::GWErrorRsp login_logic;
  login_logic.set_ret_code(226);
  login_logic.set_msgtype(12);
  zor::GWErrorRsp other;
  other.set_ret_code(225);
  other.set_msgtype(900004);
  auto with_data = [](zor::Htpp e, const std::string& d) {
    e.set_data(d);
    return e;
  };
  struct Case {
    const char* name;
    zor::Htpp env;
    bool settled;
    size_t recv, rsp, err;
  } cases[] = {
      {"login answer", Env(13, 1), false, 0, 1, 0},
      {"other login answer number", Env(830021, 1, zor::Htpp::get), false, 0, 1, 0},
      {"type 13 pushed is for the session", Env(13, 1, zor::Htpp::put), false, 1, 0, 0},
      {"stale logic error while settled is dropped", with_data(Env(502, 1), login_logic.SerializeAsString()), true, 0, 0, 0},
      {"logic error while not settled is a refusal", with_data(Env(502, 1), login_logic.SerializeAsString()), false, 0, 0, 1},
      {"gateway error of a business request", with_data(Env(502, 1), other.SerializeAsString()), false, 1, 0, 0},
      {"unparsable gateway error is delivered", with_data(Env(502, 1), "\xff\xff"), false, 1, 0, 0},
      {"business answer", Env(900005, 1), false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRouter router;
    router.settled = c.settled;
    std::string payload = c.env.SerializeAsString();
    HtppPack::decodeHtpp(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), router);
    EXPECT_EQ(c.recv, router.recv.size());
    EXPECT_EQ(c.rsp, router.login_rsp.size());
    EXPECT_EQ(c.err, router.login_err.size());
  }
}

TEST(HtppPackTest, UndecodablePayloadsReachNobody) {
  FakeRouter router;
  // No bytes, a run of 0xFF and a cid that is not valid UTF-8 all reach no handler.
  HtppPack::decodeHtpp(nullptr, 0, router);
  std::string junk(5000, '\xff');
  HtppPack::decodeHtpp(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), router);
  zor::Htpp bad_utf8;
  bad_utf8.set_cid("\xc3\x28");
  std::string p = bad_utf8.SerializeAsString();
  HtppPack::decodeHtpp(reinterpret_cast<const uint8_t*>(p.data()), p.size(), router);
  EXPECT_TRUE(router.recv.empty());
  EXPECT_TRUE(router.login_rsp.empty());
}

TEST(HtppPackTest, EachEnvelopeCarriesOnlyItsOwnFields) {
  zor::Htpp full = Env(900005, 11);
  full.set_cid("S1");
  full.set_msg_guid(std::string(32, 'a'));
  full.set_destid("axqfs5qh");
  full.set_ext("ext");
  full.mutable_route()->set_user_key("12_0101_8001");
  full.mutable_route()->set_gt_serverid("gt-1");
  full.set_data(std::string(300, 'd'));
  zor::Htpp bare;
  bare.set_msgtype(900018);
  zor::Htpp large = Env(900006, 12);
  large.set_data(std::string(200000, 'L'));  // parsed into a message of its own
  FakeRouter router;
  // Bare envelopes follow full ones, so any field left from the message before would show up in
  // them.
  for (const zor::Htpp* e : {&full, &bare, &full, &large, &bare}) {
    std::string p = e->SerializeAsString();
    HtppPack::decodeHtpp(reinterpret_cast<const uint8_t*>(p.data()), p.size(), router);
  }
  ASSERT_EQ(5u, router.recv.size());
  const zor::Htpp* expected[] = {&full, &bare, &full, &large, &bare};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(expected[i]->SerializeAsString(), router.recv[i].SerializeAsString()) << i;
    // Checked apart from the bytes, as an envelope can have a route that is present but empty.
    EXPECT_EQ(expected[i]->has_route(), router.recv[i].has_route()) << i;
  }
}

// A router that, while holding the first envelope, decodes another one: the
// handler of the outer envelope still reads its own fields afterwards.
struct NestingRouter : FakeRouter {
  std::string inner;
  std::vector<std::string> outer_before, outer_after;
  void OnRecvEnvelope(const HtppMsg& m) override {
    FakeRouter::OnRecvEnvelope(m);
    if (inner.empty()) return;
    std::string p;
    // Swapping empties `inner` before the nested decode. The inner envelope's own handler call
    // then returns early instead of nesting again.
    p.swap(inner);
    outer_before.push_back(m.GetHtpp().SerializeAsString());
    HtppPack::decodeHtpp(reinterpret_cast<const uint8_t*>(p.data()), p.size(), *this);
    outer_after.push_back(m.GetHtpp().SerializeAsString());
  }
};

TEST(HtppPackTest, EnvelopeDecodedInsideAHandlerLeavesTheOuterOneIntact) {
  zor::Htpp outer = Env(900005, 3);
  outer.set_cid("outer");
  outer.mutable_route()->set_user_key("outer-key");
  zor::Htpp inner = Env(900007, 4);
  inner.set_cid("inner");
  NestingRouter router;
  router.inner = inner.SerializeAsString();
  std::string p = outer.SerializeAsString();
  HtppPack::decodeHtpp(reinterpret_cast<const uint8_t*>(p.data()), p.size(), router);
  ASSERT_EQ(2u, router.recv.size());
  EXPECT_EQ("outer", router.recv[0].cid());
  EXPECT_EQ("inner", router.recv[1].cid());
  // The inner envelope picks up nothing of the outer one's route.
  EXPECT_FALSE(router.recv[1].has_route());
  ASSERT_EQ(1u, router.outer_after.size());
  // The outer envelope is unchanged after the inner one was decoded during its handler.
  EXPECT_EQ(outer.SerializeAsString(), router.outer_after[0]);
}

TEST(ReusedMessageTest, OneMessagePerThreadLentClearedAndNeverTwice) {
  zor::Htpp* first = nullptr;
  {
    ReusedMessage<zor::Htpp> a(10);
    // The thread's single message is lent because none is out and the input size of 10 is small.
    EXPECT_TRUE(a.reused());
    first = a.get();
    a->set_cid("left behind");
    a->mutable_route()->set_user_key("left behind");
    // While `a` holds the thread's message, a second lender gets a new message and starts empty.
    ReusedMessage<zor::Htpp> nested(10);  // while `a` is out: a message of its own
    EXPECT_FALSE(nested.reused());
    EXPECT_NE(first, nested.get());
    EXPECT_EQ("", nested->cid());
  }
  {
    // The same message is lent again, cleared of the cid and route left in it.
    ReusedMessage<zor::Htpp> again(10);
    EXPECT_TRUE(again.reused());
    EXPECT_EQ(first, again.get());
    EXPECT_EQ("", again->cid());
    EXPECT_FALSE(again->has_route());
  }
  // An input above kMaxReusedInput never uses the thread's message.
  ReusedMessage<zor::Htpp> big(kMaxReusedInput + 1);
  EXPECT_FALSE(big.reused());
  // Another thread has its own.
  zor::Htpp* other = nullptr;
  std::thread([&] {
    ReusedMessage<zor::Htpp> t(10);
    other = t.get();
  }).join();
  // Each thread lends its own message.
  EXPECT_NE(first, other);
}

}  // namespace
}  // namespace ZOR
