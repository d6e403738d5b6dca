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

namespace ZOR {

constexpr uint8_t kFrameMagic = 0xF5;
constexpr uint8_t kFrameKind = 0x10;
constexpr uint8_t kFrameKindSkipped = 0x11;
constexpr size_t kFrameHeaderSize = 6;
constexpr uint32_t kMaxFramePayload = 104857600;  // 100 MiB

// A received envelope on its way to the session; valid only during the
// receive callback that it is passed to.
class HtppMsg {
 public:
  explicit HtppMsg(zor::Htpp* htpp) : htpp_(htpp) {}
  virtual ~HtppMsg() = default;
  const zor::Htpp& GetHtpp() const { return *htpp_; }
  zor::Htpp& GetHtpp() { return *htpp_; }

 private:
  std::unique_ptr<zor::Htpp> htpp_;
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

class HtppPack {
 public:
  // Frames `envelope` into `frame` (resized to exactly 6 + n bytes).
  // 0, or -2 when the envelope cannot be serialized.
  static int encode(const zor::Htpp& envelope, std::string& frame);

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
