/*
 * Builds one NetInterface per name from the getifaddrs list. EntryFor finds or appends the entry,
 * taking loopback and up from the flags of the name's first node. Each AF_INET node adds a dotted
 * IPv4 address, and an AF_PACKET node sets the hardware address.
 */
#include "platform/net_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

namespace platform {
namespace {

// A linear search over the entries keeps them in first-seen order; flags of later nodes for the
// same name are ignored.
NetInterface& EntryFor(std::vector<NetInterface>* out, const char* name, unsigned flags) {
  for (NetInterface& n : *out)
    if (n.name == name) return n;
  out->emplace_back();
  NetInterface& n = out->back();
  n.name = name;
  n.loopback = (flags & IFF_LOOPBACK) != 0;
  n.up = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0;
  return n;
}

}  // namespace

bool ListNetInterfaces(std::vector<NetInterface>* out) {
  out->clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_name == nullptr) continue;
    // The entry is made before the address check, so an interface with no address still appears.
    NetInterface& n = EntryFor(out, it->ifa_name, it->ifa_flags);
    if (it->ifa_addr == nullptr) continue;
    if (it->ifa_addr->sa_family == AF_INET) {
      char text[INET_ADDRSTRLEN] = {0};
      const auto* sin = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
      if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text)) != nullptr) n.ipv4.push_back(text);
    } else if (it->ifa_addr->sa_family == AF_PACKET) {
      const auto* sll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
      // sll_halen is clamped to the size of sll_addr, so a larger reported length cannot read past
      // the array.
      size_t len = sll->sll_halen <= sizeof(sll->sll_addr) ? sll->sll_halen : sizeof(sll->sll_addr);
      n.mac.assign(sll->sll_addr, sll->sll_addr + len);
    }
  }
  freeifaddrs(list);
  return true;
}

}  // namespace platform
