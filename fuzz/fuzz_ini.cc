// The INI reader, through the multicast connect modes' settings file.
//
// The reader takes a path, so each input is written to an in-memory file and
// read back through /proc/self/fd.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ec/md/mcb_cfg.h"

namespace {

volatile size_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("fuzz_ini", 0);
  static char path[64];
  if (fd < 0) __builtin_trap();
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  // Written over the previous input and then cut, so that the file keeps its pages.
  if (size != 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) return 0;

  ec::cMcbCfg cfg;
  if (!cfg.Load(path)) __builtin_trap();
  // A second load keeps what the first committed and must not grow it with
  // the same items.
  const size_t first = cfg.ItemCount();
  if (first != 0 && (!cfg.Load(path) || cfg.ItemCount() != first)) __builtin_trap();

  // Every text field stays terminated within its width.
  size_t n = std::strlen(cfg.LogPath()) + static_cast<size_t>(cfg.LogLevel());
  for (size_t i = 0; i < cfg.ItemCount(); ++i) {
    const ec::t_mcbitem& it = cfg.Item(i);
    if (strnlen(it.mip, sizeof it.mip) == sizeof it.mip ||
        strnlen(it.localip, sizeof it.localip) == sizeof it.localip ||
        strnlen(it.local_orderbookip, sizeof it.local_orderbookip) ==
            sizeof it.local_orderbookip ||
        strnlen(it.cpucore, sizeof it.cpucore) == sizeof it.cpucore ||
        strnlen(it.name, sizeof it.name) == sizeof it.name)
      __builtin_trap();
    n += ec::McbChannelCount(it) + it.mport;
  }
  g_sink = n;
  return 0;
}
