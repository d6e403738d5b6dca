// Datagrams of the channelised multicast feed: the per-channel reordering of
// packages, then each package's decompression (none, LZO1X, LZ4), record walk,
// filter and re-batching.
//
// Input: u32 filter flags, u32 filter value, then datagrams, each as
// {u8 milliseconds since the previous one, u16 little-endian length, bytes}.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ec/md/critsec.h"
#include "ec/md/mem_pool.h"
#include "marketdata/feed/chn_buf.h"
#include "marketdata/feed/feed_bytes.h"
#include "marketdata/feed/pkg_proc.h"
#include "marketdata/record/md_batch.h"

namespace {

volatile size_t g_sink;

// The batch handed on must be a well-formed batch within the writer's limits.
void OnBatch(const void* msg, void*) {
  const auto* b = static_cast<const uint8_t*>(msg);
  const uint16_t total = mcb::LoadLe<uint16_t>(b + 2);
  if (mcb::LoadLe<uint16_t>(b) != mcb::kBatchType || total > mcb::kBatchCap) __builtin_trap();
  md::MdBatchReader r(b, total);
  md::MdRecView v;
  size_t n = 0;
  while (r.Next(&v)) n += v.length;
  g_sink = n;
}

mcb::t_mcbfilter AllFilter() {
  mcb::t_mcbfilter f;
  std::memset(&f, 0, sizeof f);
  f.count = 2;
  std::strcpy(f.ent[0].market, "*");
  std::strcpy(f.ent[0].kind, "*");
  std::strcpy(f.ent[1].market, "SH");
  std::strcpy(f.ent[1].kind, "L2");
  return f;
}

void ProcessAll(mcb::cPkgProc* proc, ec::cMemPool* pool, mcb::PkgList* out,
                const mcb::t_mcbfilter* filter) {
  for (size_t i = 0; i < out->Count(); ++i) {
    uint8_t* pkg = (*out)[i];
    const size_t len = mcb::PkgLen(pkg);
    // An exact copy of the datagram, so that reads past it are caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[len]);
    std::memcpy(exact.get(), mcb::PkgData(pkg), len);
    proc->Process(exact.get(), len, filter);
    pool->FreeLocked(pkg);
  }
  out->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  static ec::cCritSec cs;
  static ec::cMemPool* pool = [] {
    auto* p = new ec::cMemPool();
    p->Create(2048, 512, 8192, 65536 + 16, 16, &cs);
    return p;
  }();
  static mcb::cPkgProc* proc = new mcb::cPkgProc();
  static const mcb::t_mcbfilter filter = AllFilter();
  proc->SetCallback(&OnBatch, nullptr);
  proc->SetFilterValue(mcb::LoadLe<uint32_t>(data), mcb::LoadLe<uint32_t>(data + 4));

  std::unique_ptr<mcb::cChnBuf> channels[256];
  mcb::PkgList out;
  uint32_t now = 1000;
  size_t off = 8;
  while (size - off >= 3) {
    now += data[off];
    const size_t len = mcb::LoadLe<uint16_t>(data + off + 1);
    off += 3;
    if (len > size - off) break;
    const uint8_t* d = data + off;
    off += len;
    // What the receive thread lets through to a channel.
    if (len < 8 || mcb::LoadLe<uint16_t>(d + 2) != len) continue;
    auto* pkg = static_cast<uint8_t*>(pool->AllocLocked(len + mcb::kPkgPrefix));
    if (pkg == nullptr) continue;
    std::memcpy(pkg, &now, 4);
    std::memset(pkg + 4, 0, 4);
    std::memcpy(pkg + mcb::kPkgPrefix, d, len);
    auto& chn = channels[d[0]];
    if (!chn) chn.reset(new mcb::cChnBuf(d[0], nullptr, pool));
    chn->Step(pkg, now, &out);
    ProcessAll(proc, pool, &out, &filter);
  }
  // Holes left at the end are given up once they are old enough.
  now += 100000;
  for (auto& chn : channels) {
    if (!chn) continue;
    chn->Expire(now, &out);
    ProcessAll(proc, pool, &out, &filter);
  }
  return 0;
}
