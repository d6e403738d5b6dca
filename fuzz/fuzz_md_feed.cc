// Datagrams of the exchange multicast feeds: FPGA SZ and SH, TAC SZ and SH,
// and the gateway feed (zlib groups split into fragments).
//
// Input: byte 0 picks the feed (0 FPGA SZ, 1 FPGA SH, 2 TAC SH, 3 TAC SZ,
// 4 gateway), then datagrams, each as {u8 milliseconds since the previous one,
// u16 little-endian length, bytes}.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "marketdata/feed/exch_decoders.h"
#include "marketdata/feed/feed_bytes.h"
#include "marketdata/feed/mdgw_decoder.h"
#include "marketdata/record/md_batch.h"

namespace {

volatile size_t g_sink;

// Every batch handed on must be a well-formed batch within the writer's limits.
void OnBatch(const void* msg, void*) {
  const auto* b = static_cast<const uint8_t*>(msg);
  const uint16_t total = mcb::LoadLe<uint16_t>(b + 2);
  if (mcb::LoadLe<uint16_t>(b) != mcb::kBatchType || total > mcb::kBatchCap) __builtin_trap();
  md::MdBatchReader r(b, total);
  md::MdRecView v;
  size_t n = 0;
  while (r.Next(&v)) n += v.length + md::MdKeyLen(v.key);
  if (r.Dropped() != 0) __builtin_trap();  // the decoders build only usable records
  g_sink = n;
}

mcb::t_mcbfilter AllFilter() {
  mcb::t_mcbfilter f;
  std::memset(&f, 0, sizeof f);
  f.count = 1;
  std::strcpy(f.ent[0].market, "*");
  std::strcpy(f.ent[0].kind, "*");
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const mcb::t_mcbfilter filter = AllFilter();
  const int feed = data[0] % 5;
  std::unique_ptr<mcb::cFpgaSzDecoder> fpga_sz;
  std::unique_ptr<mcb::cFpgaShDecoder> fpga_sh;
  std::unique_ptr<mcb::cTacShDecoder> tac_sh;
  std::unique_ptr<mcb::cTacSzDecoder> tac_sz;
  // The gateway decoder holds a 2 MiB inflate buffer: made once, and every
  // group still open from the previous input is expired first.
  static mcb::cMdgwDecoder* mdgw = new mcb::cMdgwDecoder();
  static uint32_t clock = 0;
  switch (feed) {
    case 0: fpga_sz.reset(new mcb::cFpgaSzDecoder()); fpga_sz->SetCallback(&OnBatch, nullptr); break;
    case 1: fpga_sh.reset(new mcb::cFpgaShDecoder()); fpga_sh->SetCallback(&OnBatch, nullptr); break;
    case 2: tac_sh.reset(new mcb::cTacShDecoder()); tac_sh->SetCallback(&OnBatch, nullptr); break;
    case 3: tac_sz.reset(new mcb::cTacSzDecoder()); tac_sz->SetCallback(&OnBatch, nullptr); break;
    default:
      clock += 1u << 24;
      mdgw->Expire(clock);
      if (mdgw->PendingGroups() != 0) __builtin_trap();
      mdgw->SetCallback(&OnBatch, nullptr);
      break;
  }
  uint32_t now = feed == 4 ? clock : 1000;
  size_t off = 1;
  while (size - off >= 3) {
    now += data[off];
    const size_t len = mcb::LoadLe<uint16_t>(data + off + 1);
    off += 3;
    if (len > size - off) break;
    // An exact copy of the datagram, so that reads past it are caught.
    std::unique_ptr<uint8_t[]> d(new uint8_t[len == 0 ? 1 : len]);
    std::memcpy(d.get(), data + off, len);
    off += len;
    switch (feed) {
      case 0: fpga_sz->OnData(d.get(), len, &filter); break;
      case 1: fpga_sh->OnData(d.get(), len, &filter); break;
      case 2: tac_sh->OnData(d.get(), len, &filter); break;
      case 3: tac_sz->OnData(d.get(), len, &filter); break;
      default:
        mdgw->OnData(d.get(), len, &filter, now);
        mdgw->Expire(now);
        if (mdgw->PendingGroups() > mcb::cMdgwDecoder::kMaxGroups) __builtin_trap();
        break;
    }
  }
  return 0;
}
