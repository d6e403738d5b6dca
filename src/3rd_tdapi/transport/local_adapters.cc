/*
 * Builds the process-wide list of usable network adapters and caches it; LocalAdapters lists the
 * interfaces under the process state's adapter mutex and keeps what BuildAdapterList filters and
 * formats.
 */
#include "3rd_tdapi/transport/local_adapters.h"

#include <cstdio>
#include <mutex>

#include "3rd_tdapi/transport/process_state.h"

namespace ZOR {

AdapterList BuildAdapterList(const std::vector<platform::NetInterface>& interfaces) {
  AdapterList list;
  for (const platform::NetInterface& n : interfaces) {
    if (n.loopback || !n.up) continue;
    AdapterRecord rec;
    for (uint8_t b : n.mac) {
      char hex[3];
      // Each byte becomes two uppercase hex digits, so byte 0x0a adds "0A".
      snprintf(hex, sizeof(hex), "%02X", b);
      rec.mac += hex;
    }
    rec.ips.insert(n.ipv4.begin(), n.ipv4.end());
    if (!rec.mac.empty() && !rec.ips.empty()) list.push_back(std::move(rec));
  }
  return list;
}

const AdapterList* LocalAdapters() {
  static AdapterList adapters;  // destroyed at unload, after the objects made at load
  ProcessState& ps = Process();
  std::lock_guard<std::mutex> lock(ps.adapters_mutex);
  // An empty list is not kept as an answer: every call lists again until one usable adapter is
  // found.
  if (!adapters.empty()) return &adapters;
  std::vector<platform::NetInterface> interfaces;
  if (platform::ListNetInterfaces(&interfaces)) adapters = BuildAdapterList(interfaces);
  return &adapters;
}

}  // namespace ZOR
