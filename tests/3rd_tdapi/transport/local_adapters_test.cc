// Usable local adapters and their texts.
#include "3rd_tdapi/transport/local_adapters.h"

#include <gtest/gtest.h>

#include <regex>

namespace ZOR {
namespace {

// Builds one listing entry: the MAC is raw bytes and the IPv4 list is plain text.
platform::NetInterface Iface(const char* name, bool up, bool loopback, std::vector<uint8_t> mac,
                             std::vector<std::string> ips) {
  platform::NetInterface n;
  n.name = name;
  n.up = up;
  n.loopback = loopback;
  n.mac = std::move(mac);
  n.ipv4 = std::move(ips);
  return n;
}

TEST(LocalAdaptersTest, KeepsUpAdaptersWithAddressAndMacInListingOrder) {
  // Only eth0 and eth3 are kept: lo is loopback, eth1 is down, tun0 has no MAC and eth2 has no
  // IPv4 address.
  std::vector<platform::NetInterface> list = {
      Iface("lo", true, true, {}, {"127.0.0.1"}),
      Iface("eth0", true, false, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {"192.168.1.9", "192.168.1.10"}),
      Iface("eth1", false, false, {1, 2, 3, 4, 5, 6}, {"10.0.0.1"}),         // down
      Iface("tun0", true, false, {}, {"10.8.0.2"}),                            // no MAC
      Iface("eth2", true, false, {0xde, 0xad, 0xbe, 0xef, 0, 1}, {}),          // no IPv4
      Iface("eth3", true, false, {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}, {"172.16.0.5"}),
  };
  AdapterList got = BuildAdapterList(list);
  ASSERT_EQ(2u, got.size());
  // The MAC becomes upper-case hex without separators: bytes 00 1a 2b 3c 4d 5e give 001A2B3C4D5E.
  EXPECT_EQ("001A2B3C4D5E", got[0].mac);
  // Ordered as text: "192.168.1.10" comes before "192.168.1.9".
  EXPECT_EQ((std::set<std::string>{"192.168.1.10", "192.168.1.9"}), got[0].ips);
  EXPECT_EQ("192.168.1.10", *got[0].ips.begin());
  EXPECT_EQ("AABBCCDDEEFF", got[1].mac);
}

TEST(LocalAdaptersTest, MachineListIsCachedAndWellFormed) {
  const AdapterList* a = LocalAdapters();
  ASSERT_NE(nullptr, a);
  // A second call returns the same pointer, so the list is built once and cached.
  EXPECT_EQ(a, LocalAdapters());
  for (const AdapterRecord& r : *a) {
    EXPECT_TRUE(std::regex_match(r.mac, std::regex("([0-9A-F]{2})+"))) << r.mac;
    ASSERT_FALSE(r.ips.empty());
    // find returns 0 only when the address starts with 127., so no listed address is a loopback
    // one.
    for (const std::string& ip : r.ips) EXPECT_NE(0u, ip.find("127.")) << ip;
  }
}

}  // namespace
}  // namespace ZOR
