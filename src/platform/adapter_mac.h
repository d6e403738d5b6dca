// Hardware addresses of the machine's network adapters.
//
// Adapters are the entries of /sys/class/net in ifindex order, skipping software
// devices (those whose device path lies under /sys/devices/virtual: loopback, bridges,
// tunnels, veth pairs). For each adapter the current address is read from its
// "address" file and the permanent (burnt-in) address through SIOCETHTOOL
// ETHTOOL_GPERMADDR; an adapter counts only when both can be read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct AdapterMac {
    uint8_t permanent[6];
    uint8_t current[6];
};

// Fills up to `max` entries in adapter order and returns how many were filled (0 when
// none can be read). With `out` null it returns the number of non-software adapters
// without querying them. Thread-safe; reads the file system on every call.
int ReadAdapterMacs(AdapterMac* out, int max);

// Same, over another root than /sys (tests point it at a fixture tree). The
// permanent address is queried by interface name, so a fixture adapter whose name
// does not exist on the machine is skipped.
int ReadAdapterMacsAt(const char* sys_root, AdapterMac* out, int max);

}  // namespace platform
