/*
 * Writes gateway frames, cuts a shared envelope head into pre-serialized pieces, reassembles
 * frames from the decrypted stream and routes each decoded envelope. encode serializes a whole
 * envelope behind the six-byte header. prepare and encodePrepared build the same bytes from pieces
 * made once plus each request's seqno, GUID and data. Append buffers a received chunk, and Extract
 * takes out one payload at a time, stepping over frames of the skipped kind. decodeHtpp parses
 * each payload and hands it to the router as a login refusal, a login answer or an ordinary
 * envelope.
 */
#include "3rd_tdapi/transport/htpp_pack.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <cstring>
#include <new>
#include <vector>

#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/process_state.h"
#include "3rd_tdapi/transport/reused_message.h"

namespace ZOR {
namespace {

constexpr int32_t kMsgGWErrorRsp = 502;
constexpr int32_t kMsgLoginGWRsp = 13;
constexpr int32_t kMsgLoginGWRspAlt = 830021;
constexpr int32_t kGWLogicError = 226;
// An undecodable payload is logged as hexadecimal, at most this many bytes.
constexpr size_t kMaxHexDump = 256;

// Writes two hex digits per byte, capped at kMaxHexDump bytes. A 300-byte payload gives 512 digits
// followed by "...(300 bytes)".
std::string HexDump(const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t shown = n < kMaxHexDump ? n : kMaxHexDump;
  std::string s;
  s.reserve(shown * 2 + 32);
  for (size_t i = 0; i < shown; ++i) {
    s.push_back(kHex[p[i] >> 4]);
    s.push_back(kHex[p[i] & 0x0F]);
  }
  if (shown < n) s += fmt::format("...({} bytes)", n);
  return s;
}

uint32_t ReadBE32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The six bytes in front of a payload of `n` bytes.
void WriteFrameHeader(uint8_t* out, size_t n) {
  out[0] = kFrameMagic;
  out[1] = kFrameKind;
  // The length goes out big-endian, matching ReadBE32: n = 300 writes 00 00 01 2C.
  out[2] = static_cast<uint8_t>(n >> 24);
  out[3] = static_cast<uint8_t>(n >> 16);
  out[4] = static_cast<uint8_t>(n >> 8);
  out[5] = static_cast<uint8_t>(n);
}

}  // namespace

int HtppPack::encode(const zor::Htpp& envelope, std::string& frame) {
  size_t n = envelope.ByteSizeLong();
  if (n > kMaxFramePayload) return -2;
  frame.resize(n + kFrameHeaderSize);
  auto* out = reinterpret_cast<uint8_t*>(frame.data());
  // SerializeWithCachedSizesToArray relies on the sizes that ByteSizeLong just cached, so the two
  // calls must stay in this order.
  uint8_t* end = envelope.SerializeWithCachedSizesToArray(out + kFrameHeaderSize);
  if (end != out + kFrameHeaderSize + n) return -2;
  WriteFrameHeader(out, n);
  return 0;
}

bool HtppPack::prepare(const zor::Htpp& head, PreparedHead* out) {
  out->before_seqno.clear();
  out->before_guid.clear();
  out->before_data.clear();
  // Each field goes to the piece before which of the three per-request
  // fields it lies; a field numbered after the data would need a piece of
  // its own.
  zor::Htpp rest(head);
  // The three per-request fields are removed, so only shared fields are sorted into pieces.
  rest.clear_seqno();
  rest.clear_msg_guid();
  rest.clear_data();
  zor::Htpp pieces[3];
  const google::protobuf::Reflection* reflection = rest.GetReflection();
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  reflection->ListFields(rest, &fields);
  for (const google::protobuf::FieldDescriptor* field : fields) {
    const int number = field->number();
    // Field 5 lies after seqno (3) and before msg_guid (10), so it goes to piece 1. Field 12 goes
    // to piece 2.
    if (number > zor::Htpp::kDataFieldNumber) return false;
    const int piece = number < zor::Htpp::kSeqnoFieldNumber     ? 0
                      : number < zor::Htpp::kMsgGuidFieldNumber ? 1
                                                                : 2;
    // SwapFields moves the field out of rest, so only unknown fields can remain in rest after the
    // loop.
    reflection->SwapFields(&rest, &pieces[piece], {field});
  }
  // Unknown fields are not listed by ListFields and cannot be placed in a piece, so a head that
  // carries any is refused.
  if (!rest.GetReflection()->GetUnknownFields(rest).empty()) return false;
  return pieces[0].SerializeToString(&out->before_seqno) &&
         pieces[1].SerializeToString(&out->before_guid) &&
         pieces[2].SerializeToString(&out->before_data);
}

int HtppPack::encodePrepared(const PreparedHead& head, int32_t seqno, const char* msg_guid,
                             size_t guid_len, const std::string& data_prefix,
                             const google::protobuf::MessageLite& request, std::string& frame) {
  using google::protobuf::internal::WireFormatLite;
  using google::protobuf::io::CodedOutputStream;
  // ByteSizeLong also caches the sizes that SerializeWithCachedSizesToArray needs further down.
  const size_t request_size = request.ByteSizeLong();
  const size_t data_size = data_prefix.size() + request_size;
  if (data_size > kMaxFramePayload) return -2;
  size_t n = head.before_seqno.size() + head.before_guid.size() + head.before_data.size();
  // Each size mirrors what the serializer would emit. For example, seqno 5 zigzags to 10, giving
  // one value byte plus a one-byte tag: 2 bytes.
  if (seqno != 0)
    n += WireFormatLite::TagSize(zor::Htpp::kSeqnoFieldNumber, WireFormatLite::TYPE_SINT32) +
         WireFormatLite::SInt32Size(seqno);
  if (guid_len != 0)
    n += WireFormatLite::TagSize(zor::Htpp::kMsgGuidFieldNumber, WireFormatLite::TYPE_STRING) +
         CodedOutputStream::VarintSize64(guid_len) + guid_len;
  if (data_size != 0)
    n += WireFormatLite::TagSize(zor::Htpp::kDataFieldNumber, WireFormatLite::TYPE_BYTES) +
         CodedOutputStream::VarintSize64(data_size) + data_size;
  if (n > kMaxFramePayload) return -2;
  frame.resize(n + kFrameHeaderSize);
  auto* out = reinterpret_cast<uint8_t*>(frame.data());
  uint8_t* p = out + kFrameHeaderSize;
  // A piece is empty when the head had no fields in its range; memcpy is then skipped and p stays
  // put.
  const auto copy = [&p](const std::string& piece) {
    if (!piece.empty()) std::memcpy(p, piece.data(), piece.size());
    p += piece.size();
  };
  copy(head.before_seqno);
  if (seqno != 0) p = WireFormatLite::WriteSInt32ToArray(zor::Htpp::kSeqnoFieldNumber, seqno, p);
  copy(head.before_guid);
  if (guid_len != 0) {
    p = WireFormatLite::WriteTagToArray(zor::Htpp::kMsgGuidFieldNumber,
                                        WireFormatLite::WIRETYPE_LENGTH_DELIMITED, p);
    p = CodedOutputStream::WriteVarint64ToArray(guid_len, p);
    std::memcpy(p, msg_guid, guid_len);
    p += guid_len;
  }
  copy(head.before_data);
  if (data_size != 0) {
    p = WireFormatLite::WriteTagToArray(zor::Htpp::kDataFieldNumber,
                                        WireFormatLite::WIRETYPE_LENGTH_DELIMITED, p);
    p = CodedOutputStream::WriteVarint64ToArray(data_size, p);
    copy(data_prefix);
    p = request.SerializeWithCachedSizesToArray(p);
  }
  // Returns -2 whenever the bytes written differ from the precomputed n, before the header would
  // announce a wrong length.
  if (p != out + kFrameHeaderSize + n) return -2;
  WriteFrameHeader(out, n);
  return 0;
}

bool HtppPack::assemble(const PreparedHead& head, int32_t seqno, const char* msg_guid,
                        size_t guid_len, const std::string& data_prefix,
                        const google::protobuf::MessageLite& request, zor::Htpp* envelope) {
  *envelope = head.source;
  // Unlike encodePrepared, the seqno is set even when it is zero, and only a null GUID clears
  // msg_guid.
  envelope->set_seqno(seqno);
  if (msg_guid != nullptr)
    envelope->set_msg_guid(msg_guid, guid_len);
  else
    envelope->clear_msg_guid();
  std::string* data = envelope->mutable_data();
  data->assign(data_prefix);
  return request.AppendToString(data);
}

void HtppPack::decodeHtpp(const uint8_t* payload, size_t n, HtppRouter& router) {
  // The network thread's envelope, parsed into again for every frame.
  ReusedMessage<zor::Htpp> reused(n);
  zor::Htpp& env = *reused;
  HtppMsg msg(env);
  int err = 0;
  // A null or empty payload gives -1 and an unparsable one gives -2. Both are logged with at most
  // 256 bytes in hex and never reach the router.
  if (payload == nullptr || n == 0) {
    err = -1;
  } else if (!env.ParseFromArray(payload, static_cast<int>(n))) {
    err = -2;
  }
  if (err != 0) {
    ZLOG_ERROR("HtppPack::decodeHtpp err:{}, msg_size:{}, msg_data:{}", err, n, HexDump(payload, n));
    return;
  }

  // Only a refusal of the login request is consumed here. Other gateway error responses, and ones
  // whose data fails to parse, fall through and are routed like any envelope.
  if (env.msgtype() == kMsgGWErrorRsp) {
    zor::GWErrorRsp gw_err;
    if (gw_err.ParseFromString(env.data())) {
      if (gw_err.msgtype() == kMsgLoginGWReq) {
        // A logic-error refusal that arrives once the login is settled is dropped, not reported.
        if (!(gw_err.ret_code() == kGWLogicError && router.LoginGWSettled()))
          router.OnLoginGWError(gw_err);
        return;
      }
    } else {
      ZLOG_ERROR("GWErrorRsp parse failed, htpp:{}", env.ShortDebugString());
    }
  }

  if (CriticalMsgLog()) {
    ZLOG_INFO("RecvMsg, msgtype:{}, seqno:{}, cid:{}, msg_guid:{}, user_key:{}", env.msgtype(),
              env.seqno(), env.cid(), env.msg_guid(), env.route().user_key());
  }

  // A login answer is recognised by either message type unless its fid is put; such an envelope
  // goes on as an ordinary one.
  if (env.fid() != zor::Htpp::put &&
      (env.msgtype() == kMsgLoginGWRsp || env.msgtype() == kMsgLoginGWRspAlt)) {
    router.OnLoginGWRsp(env);
    return;
  }
  router.OnRecvEnvelope(msg);
}

CSession_PkgMsg::CSession_PkgMsg(size_t reserve) { buf_.Reserve(reserve); }

void CSession_PkgMsg::Clear() {
  buf_.clear();
  head_ = 0;
}

void CSession_PkgMsg::Compact() {
  if (head_ == 0) return;
  buf_.Erase(0, head_);
  head_ = 0;
}

int CSession_PkgMsg::Append(const void* data, int n, ec::bytes& payload) {
  if (data != nullptr && n > 0) {
    // Compacting first drops the bytes already extracted, so the buffer only grows by bytes still
    // unread.
    Compact();
    try {
      buf_.Append(data, static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      ZLOG_ERROR("CSession_PkgMsg::Append no memory, nbytes:{}, buffered:{}", n, buf_.size());
      return -1;
    }
  }
  return Extract(payload);
}

int CSession_PkgMsg::Extract(ec::bytes& payload) {
  for (;;) {
    size_t avail = buf_.size() - head_;
    if (avail < kFrameHeaderSize) return 0;
    const uint8_t* p = buf_.data() + head_;
    // A bad magic, kind or length returns -1 with nothing consumed; the caller then empties the
    // buffer.
    if (p[0] != kFrameMagic) return -1;
    if (p[1] != kFrameKind && p[1] != kFrameKindSkipped) return -1;
    uint32_t n = ReadBE32(p + 2);
    if (n > kMaxFramePayload) return -1;
    size_t whole = size_t{n} + kFrameHeaderSize;
    // For example, a header announcing 1000 bytes with only 500 buffered returns 0. Before that,
    // it makes sure room from head_ can take all 1006 bytes.
    if (whole > avail) {
      if (buf_.capacity() - head_ < whole) {
        Compact();
        try {
          // Reserving ahead of the missing bytes lets later Appends fill the frame without growing
          // the buffer piece by piece.
          if (buf_.capacity() < whole) buf_.Reserve(size_t{n} + 64);
        } catch (const std::bad_alloc&) {
          ZLOG_ERROR("CSession_PkgMsg no memory for a frame of {} bytes", whole);
          return -1;
        }
      }
      return 0;
    }
    if (p[1] == kFrameKindSkipped) {
      // A frame of the other kind is not ours to decode: step over exactly it.
      ZLOG_WARN("Skip pkg of kind 0x11, size:{}", whole);
      head_ += whole;
      // Resetting once every buffered byte is consumed makes the next Compact a no-op.
      if (head_ == buf_.size()) Clear();
      continue;
    }
    payload.clear();
    try {
      payload.Append(p + kFrameHeaderSize, n);
    } catch (const std::bad_alloc&) {
      ZLOG_ERROR("CSession_PkgMsg no memory for a payload of {} bytes", n);
      return -1;
    }
    head_ += whole;
    if (head_ == buf_.size()) Clear();
    return 1;
  }
}

}  // namespace ZOR
