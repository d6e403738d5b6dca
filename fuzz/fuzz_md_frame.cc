// Bytes from a market-data server: frame reassembly, header CRC, LZO payload,
// then the record batch walk and the delivery of every record to the
// application's callbacks.
//
// Input: byte 0 sets the size of the chunks the rest arrives in (1..256), as
// the receive thread would get them from the socket.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "IxoMdApi.h"
#include "marketdata/dispatch.h"
#include "marketdata/net/frame.h"
#include "marketdata/record/md_batch.h"
#include "marketdata/record/md_record.h"

namespace {

volatile size_t g_sink;

// Touches what a record hands the application: the code text must be
// terminated, the body must hold what its type promises.
class Spi : public api::CIxoMdSpi {
 public:
  size_t body_len = 0;
  void Touch(const char* code, const char* body) {
    size_t s = std::strlen(code);
    for (size_t i = 0; i < body_len; ++i) s += static_cast<unsigned char>(body[i]);
    g_sink = s;
  }
  void OnL2Snapshot(int, const char* c, const char* b) override { Touch(c, b); }
  void OnType2006(int, const char* c, const char* b) override { Touch(c, b); }
  void OnType1005(int, const char* c, const char* b) override { Touch(c, b); }
  void OnIndexSnapshot(int, const char* c, const char* b) override { Touch(c, b); }
  void OnType8002(const char* c, const char* b) override { Touch(c, b); }
  void OnType11002(const char* c, const char* b) override { Touch(c, b); }
  void OnOrderQueue(int, const char* c, const char* b) override { Touch(c, b); }
  void OnSHTrade(const char* c, const char* b) override { Touch(c, b); }
  void OnSZTrade(const char* c, const char* b) override { Touch(c, b); }
  void OnSZOrder(const char* c, const char* b) override { Touch(c, b); }
  void OnType1008(const char* c, const char* b) override { Touch(c, b); }
  void OnType2008(const char* c, const char* b) override { Touch(c, b); }
  void OnType8001(const char* c, const char* b) override { Touch(c, b); }
  void OnType11001(const char* c, const char* b) override { Touch(c, b); }
  void OnType3001(int, const char* c, const char* b) override { Touch(c, b); }
  void OnType1007(int, const char* c, const char* b) override { Touch(c, b); }
  void OnType3002(int, const char* c, const char* b) override { Touch(c, b); }
  void OnType1011(int, const char* c, const char* b) override { Touch(c, b); }
};

void Walk(const uint8_t* payload, size_t n) {
  if (n < 2) return;
  const uint16_t type = ZAV::LoadU16(payload);
  if (type != 10014 && type != 10034 && type != 10036) return;
  // An exact copy, so that any read past the payload is caught.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[n]);
  std::memcpy(exact.get(), payload, n);
  Spi spi;
  md::MdBatchReader reader(exact.get(), n);
  md::MdRecView r;
  md::DedupTables dedup;
  while (reader.Next(&r)) {
    if (r.rec < exact.get() || r.body + r.length > exact.get() + n) __builtin_trap();
    spi.body_len = md::MdMinBodyLength(r.type);
    md::DeliverRecord(&spi, r);
    dedup.Admit(r);
  }
  // The same batch through the dispatcher of a one-server set-up.
  static Spi quiet;
  static md::Dispatcher dispatcher(&quiet, nullptr, nullptr);
  dispatcher.DispatchBatch(exact.get(), n, 1, "fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t chunk = static_cast<size_t>(data[0]) + 1;
  ++data;
  --size;
  static ZAV::CFrameCodec codec;
  ZAV::CFrameAssembler assembler;
  ZAV::CGrowBuf plain(32768);
  for (size_t off = 0; off < size;) {
    const size_t n = size - off < chunk ? size - off : chunk;
    if (!assembler.Append(data + off, n)) return 0;
    off += n;
    for (;;) {
      const uint8_t* frame = nullptr;
      size_t frame_size = 0;
      const int rc = assembler.Extract(&frame, &frame_size);
      if (rc == ZAV::kExtractMore) break;
      if (rc == ZAV::kExtractBad) return 0;  // the connection would be dropped
      if (frame_size < ZAV::kFrameHeaderSize) __builtin_trap();
      if (!codec.Decode(frame, frame_size, &plain)) continue;
      if (plain.Size() < ZAV::kFrameHeaderSize ||
          plain.Size() > ZAV::kFrameHeaderSize + ZAV::kMaxPlainPayload)
        __builtin_trap();
      Walk(plain.Data() + ZAV::kFrameHeaderSize, plain.Size() - ZAV::kFrameHeaderSize);
    }
  }
  return 0;
}
