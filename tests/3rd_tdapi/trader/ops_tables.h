// Table runners for the operation tests: requests as protoc decodes them,
// argument failures, and the call sequence an answer produces.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "3rd_tdapi/session/error_info.h"
#include "trader_fixture.h"

namespace ZOR {
namespace trader_test {

using Op = std::function<int(TraderApiImpl*)>;

// One request: the operation, the message type it must travel under, the
// class protoc decodes it as, top-level lines that must appear in protoc's
// text, and field numbers that must be absent from the wire.
struct RequestRow {
  const char* name;
  Op call;
  int msgtype;
  const char* type;
  std::vector<std::string> lines;
  std::vector<int> absent;
};

// One refused call: the code and the whole text of the thread's record.
struct FailRow {
  const char* name;
  Op call;
  int code;
  std::string text;
  bool prefix_only = false;  // the text only begins so
};

// One expected callback.
struct Expect {
  const char* name;
  int code;
  bool is_last;
  std::string pos;
  std::string account_id = "10001234";
};

// The top-level field numbers of a message, by `protoc --decode_raw`.
inline std::set<int> RawTopFields(const std::string& bytes) {
  char path[] = "/tmp/zor_ops_raw_XXXXXX";
  int fd = mkstemp(path);
  std::set<int> fields;
  if (fd < 0) return fields;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  std::string out;
  if (ok) {
    std::string cmd = std::string("protoc --decode_raw < ") + path + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
      pclose(p);
    }
  }
  unlink(path);
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') fields.insert(std::atoi(line.c_str()));
    start = end + 1;
  }
  return fields;
}

inline void RunRequestRows(const std::vector<RequestRow>& rows) {
  int request_id = 500;
  for (const RequestRow& row : rows) {
    SCOPED_TRACE(row.name);
    ApiUnderTest t;
    ++request_id;
    int rc = row.call(t.api);
    ASSERT_EQ(rc, 0) << GetLastErrorInfo()->errmsg;
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
    std::vector<zor::Htpp> sent = t.link->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].msgtype(), row.msgtype);
    std::string text = "\n" + ProtocDecode(row.type, sent[0].data());
    for (const std::string& line : row.lines)
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << "missing: " << line << "\n" << text;
    if (!row.absent.empty()) {
      std::set<int> fields = RawTopFields(sent[0].data());
      EXPECT_EQ(fields.count(1), 1u) << "no fix_param";
      for (int f : row.absent) EXPECT_EQ(fields.count(f), 0u) << "field " << f << " present\n" << text;
    }
  }
}

inline void RunFailRows(const std::vector<FailRow>& rows) {
  ApiUnderTest t;
  for (const FailRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(t.api), row.code);
    EXPECT_EQ(GetLastErrorInfo()->errcode, row.code);
    std::string got = GetLastErrorInfo()->errmsg;
    EXPECT_EQ(row.prefix_only ? got.substr(0, row.text.size()) : got, row.text);
  }
  EXPECT_TRUE(t.link->Sent().empty());
}

inline void ExpectCalls(const std::vector<Call>& calls, const std::vector<Expect>& want, int seqno) {
  ASSERT_EQ(calls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].name, want[i].name);
    EXPECT_EQ(calls[i].errcode, want[i].code) << calls[i].errmsg;
    EXPECT_EQ(calls[i].is_last, want[i].is_last);
    EXPECT_EQ(calls[i].pos_str, want[i].pos);
    EXPECT_EQ(calls[i].account_id, want[i].account_id);
    EXPECT_EQ(calls[i].request_id, seqno);
  }
}

// An answer envelope around a message.
template <typename Msg>
zor::Htpp Envelope(int msgtype, int seqno, const Msg& msg) {
  zor::Htpp htpp;
  htpp.set_msgtype(msgtype);
  htpp.set_seqno(seqno);
  htpp.set_cid("S1");
  htpp.set_msg_guid("0000000000000000000000000000abcd");
  msg.SerializeToString(htpp.mutable_data());
  return htpp;
}

// The same message refused by the back end.
template <typename Msg>
zor::Htpp Refused(int msgtype, int seqno, Msg msg, int code = 7001, const std::string& text = "refused") {
  msg.mutable_fix_param()->set_ret_code(code);
  msg.mutable_fix_param()->set_ret_msg(text);
  return Envelope(msgtype, seqno, msg);
}

// The message followed by bytes that make its parse fail after every field
// of it was read: nothing a partial parse leaves may reach the callback.
template <typename Msg>
zor::Htpp Broken(int msgtype, int seqno, const Msg& msg) {
  zor::Htpp htpp = Envelope(msgtype, seqno, msg);
  htpp.mutable_data()->append("\xff\xff\xff", 3);
  return htpp;
}

// Data that is no message at all.
inline zor::Htpp Garbage(int msgtype, int seqno) {
  zor::Htpp htpp = AnswerEnvelope(msgtype, seqno, 0, "");
  htpp.set_data("\xff\xff\xff");
  return htpp;
}

}  // namespace trader_test
}  // namespace ZOR
