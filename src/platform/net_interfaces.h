// The machine's network interfaces and their addresses, from getifaddrs.
//
// One entry per interface name, in the order getifaddrs first lists the
// name: its flags, its hardware address (from the AF_PACKET entry) and its
// IPv4 addresses (from the AF_INET entries).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct NetInterface {
  std::string name;
  bool loopback = false;   // IFF_LOOPBACK
  bool up = false;         // IFF_UP and IFF_RUNNING
  std::vector<uint8_t> mac;           // empty when the interface has none
  std::vector<std::string> ipv4;      // dotted text, in listing order
};

// Fills `out` (replacing its contents); false when getifaddrs fails.
bool ListNetInterfaces(std::vector<NetInterface>* out);

}  // namespace platform
