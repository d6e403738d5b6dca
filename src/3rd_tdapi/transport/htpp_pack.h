// Gateway frames: writer, reassembly and decoder with routing (internal).
//
// Every message between the library and the gateway is one `zor::Htpp`
// envelope in one frame; frames follow each other directly in the decrypted
// TLS stream:
//
//   | offset | size | field          | value                                   |
//   |--------|------|----------------|-----------------------------------------|
//   | 0      | 1    | magic          | 0xF5                                    |
//   | 1      | 1    | kind           | 0x10 (0x11 is recognised and skipped)   |
//   | 2      | 4    | payload length | n, unsigned big-endian, <= 104857600    |
//   | 6      | n    | payload        | the serialized Htpp                     |
//
// No trailer, no checksum. The network thread appends every chunk of
// decrypted bytes with `CSession_PkgMsg::Append`, decodes each extracted
// payload with `HtppPack::decodeHtpp` and extracts again until 0 or -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ec/bytes.h"
#include "htpp.pb.h"

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace ZOR {

constexpr uint8_t kFrameMagic = 0xF5;
constexpr uint8_t kFrameKind = 0x10;
constexpr uint8_t kFrameKindSkipped = 0x11;
constexpr size_t kFrameHeaderSize = 6;
constexpr uint32_t kMaxFramePayload = 104857600;  // 100 MiB
// Message type of the gateway login request (the gateway names it in its refusals).
constexpr int32_t kMsgLoginGWReq = 12;

// A received envelope on its way to the session; valid only during the
// receive callback that it is passed to.
class HtppMsg {
 public:
  // Takes ownership of `htpp`.
  explicit HtppMsg(zor::Htpp* htpp) : owned_(htpp), htpp_(htpp) {}
  // Refers to `htpp`, which the caller keeps alive beyond this object.
  explicit HtppMsg(zor::Htpp& htpp) : htpp_(&htpp) {}
  virtual ~HtppMsg() = default;
  const zor::Htpp& GetHtpp() const { return *htpp_; }
  zor::Htpp& GetHtpp() { return *htpp_; }

 private:
  std::unique_ptr<zor::Htpp> owned_;
  zor::Htpp* htpp_;
};

// Where a decoded envelope goes. Implemented by the transport; every call is
// made on the network thread.
class HtppRouter {
 public:
  virtual ~HtppRouter() = default;
  // True while logged in to the gateway with a non-empty session id: a
  // logic-error refusal of the login is then stale and dropped.
  virtual bool LoginGWSettled() const = 0;
  virtual void OnLoginGWRsp(const zor::Htpp& rsp) = 0;
  virtual void OnLoginGWError(const zor::GWErrorRsp& err) = 0;
  virtual void OnRecvEnvelope(const HtppMsg& msg) = 0;
};

// The part of an envelope that many requests share: every field but the
// seqno, the msg_guid and the data, serialized once. A serializer writes
// fields in the order of their numbers, so a request's envelope is these
// bytes with its own three fields put in their places (3, 10 and 15): the
// same bytes as the whole envelope serialized.
struct PreparedHead {
  // Non-zero: the pieces below were made with the link's values of that
  // version. 0: only `source` is set (the request goes as a whole envelope).
  uint64_t version = 0;
  zor::Htpp source;  // the head as its sender built it, before completion
  std::string before_seqno;    // fields 1-2
  std::string before_guid;     // fields 4-9
  std::string before_data;     // fields 11-14
  std::string cid;  // the completed head's, for the frame's record and the log
};

class HtppPack {
 public:
  // Frames `envelope` into `frame` (resized to exactly 6 + n bytes).
  // 0, or -2 when the envelope cannot be serialized.
  static int encode(const zor::Htpp& envelope, std::string& frame);

  // Cuts the completed head `head` (no seqno, msg_guid or data) into the
  // pieces of `out`. False (pieces empty) when the head has a field that
  // would follow the data.
  static bool prepare(const zor::Htpp& head, PreparedHead* out);
  // Frames the envelope `head` + seqno + msg_guid + data, where data is
  // `data_prefix` followed by `request` serialized; a zero seqno, an empty
  // GUID or data are left out as the serializer leaves them out. 0, or -2
  // when the envelope would exceed the frame's limit.
  static int encodePrepared(const PreparedHead& head, int32_t seqno, const char* msg_guid,
                            size_t guid_len, const std::string& data_prefix,
                            const google::protobuf::MessageLite& request, std::string& frame);
  // The same envelope as a message, from the head's source: what a link
  // without prepared heads completes and sends. False when the request
  // cannot be serialized.
  static bool assemble(const PreparedHead& head, int32_t seqno, const char* msg_guid,
                       size_t guid_len, const std::string& data_prefix,
                       const google::protobuf::MessageLite& request, zor::Htpp* envelope);

  // Decodes one extracted payload and routes the envelope.
  static void decodeHtpp(const uint8_t* payload, size_t n, HtppRouter& router);
  static void decodeHtpp(const ec::bytes& payload, HtppRouter& router) {
    decodeHtpp(payload.data(), payload.size(), router);
  }
};

// Reassembly state of one connection. Network thread only.
class CSession_PkgMsg {
 public:
  explicit CSession_PkgMsg(size_t reserve = 262144);
  virtual ~CSession_PkgMsg() = default;

  // Appends `n` received bytes (nothing for null data or n <= 0) and returns
  // the result of one Extract.
  int Append(const void* data, int n, ec::bytes& payload);

  // 1: one frame's payload was written to `payload` (replacing its contents)
  // and the frame removed; 0: more bytes are needed; -1: the bytes at the
  // front are not a valid frame (the caller empties the buffer).
  int Extract(ec::bytes& payload);

  void Clear();
  // Bytes buffered and not yet extracted.
  size_t Buffered() const { return buf_.size() - head_; }

 private:
  void Compact();

  ec::bytes buf_;
  size_t head_ = 0;  // start of the first unextracted byte in buf_
};

}  // namespace ZOR
