// Decrypted bytes from the gateway: frame reassembly (magic, kind, 32-bit
// length, the skipped kind) and the decoding and routing of each envelope.
//
// Input: byte 0: bit 0 = the gateway login is settled; bits 1-7 set the chunk
// size the rest arrives in (0: all at once, else 8 x the value).
//
// A frame header may announce up to 100 MiB, and the reassembly reserves that
// at once; under AddressSanitizer each such reservation costs milliseconds. So
// unless byte 0 is 0xFF, announced lengths are cut to their low 16 bits
// before the bytes are handed over.
#include <google/protobuf/stubs/logging.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "3rd_tdapi/transport/htpp_pack.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/process_state.h"
#include "ec/bytes.h"

namespace {

volatile size_t g_sink;

class Router : public ZOR::HtppRouter {
 public:
  bool settled = false;
  bool LoginGWSettled() const override { return settled; }
  void OnLoginGWRsp(const zor::Htpp& rsp) override { g_sink = rsp.data().size(); }
  void OnLoginGWError(const zor::GWErrorRsp& err) override {
    g_sink = static_cast<size_t>(err.ret_code());
  }
  void OnRecvEnvelope(const ZOR::HtppMsg& msg) override {
    g_sink = msg.GetHtpp().data().size() + msg.GetHtpp().msg_guid().size();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool logging = [] {
    // A logger that evaluates every log line's arguments but writes none of them.
    std::string file = "/tmp/zor-fuzz-gateway/htpp.log";
    ZOR::InitHtppLogger(file.c_str(), "critical", "fuzz");
    ZOR::SetCriticalMsgLogFlag(true);
    // Protobuf's own complaints about malformed strings would flood the output.
    google::protobuf::SetLogHandler(nullptr);
    return true;
  }();
  (void)logging;
  if (size < 1) return 0;
  Router router;
  router.settled = (data[0] & 1) != 0;
  const size_t chunk = (data[0] >> 1) == 0 ? size : static_cast<size_t>(data[0] >> 1) * 8;
  const bool big_claims = data[0] == 0xFF;
  ++data;
  --size;
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size + 1]);
  std::memcpy(copy.get(), data, size);
  if (!big_claims) {
    for (size_t i = 0; i + 6 <= size; ++i) {
      uint8_t* h = copy.get() + i;
      if (h[0] != 0xF5 || (h[1] != 0x10 && h[1] != 0x11)) continue;
      h[2] = 0;  // the length's low 16 bits stay
      h[3] = 0;
    }
  }
  data = copy.get();
  ZOR::CSession_PkgMsg pkg(4096);
  ec::bytes payload(nullptr);
  for (size_t off = 0; off < size;) {
    const size_t n = size - off < chunk ? size - off : chunk;
    int r = pkg.Append(data + off, static_cast<int>(n), payload);
    off += n;
    while (r == 1) {
      ZOR::HtppPack::decodeHtpp(payload, router);
      r = pkg.Extract(payload);
    }
    if (r < 0) {
      pkg.Clear();
      break;
    }
  }
  return 0;
}
