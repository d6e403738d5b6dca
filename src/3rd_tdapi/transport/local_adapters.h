// Cached list of the machine's usable network adapters (internal).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/net_interfaces.h"

namespace ZOR {

struct AdapterRecord {
  std::string mac;            // each byte as two uppercase hex digits, no separators
  std::set<std::string> ips;  // IPv4 unicast addresses, ordered as text
};
using AdapterList = std::vector<AdapterRecord>;

// The process-wide list: filled at most once (by the first call that finds a
// usable adapter) and never refreshed. The pointer is valid until unload.
// Any thread; the list is read without a lock once filled.
const AdapterList* LocalAdapters();

// The usable adapters among `interfaces`: up, not loopback, with a hardware
// address and at least one IPv4 address; in listing order.
AdapterList BuildAdapterList(const std::vector<platform::NetInterface>& interfaces);

}  // namespace ZOR
