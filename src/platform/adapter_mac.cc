/*
 * Lists the machine's non-virtual network adapters from a sysfs tree and reads two addresses for
 * each: the current hardware address from its address file and the permanent one through an
 * ethtool ioctl. ListAdapters walks class/net and skips entries whose resolved path lies under
 * devices/virtual. It sorts the rest by ifindex, then by name. ReadAdapterMacsAt fills the
 * caller's array in that order and drops any adapter for which either address cannot be read. One
 * datagram socket serves every ioctl in a call.
 */
#include "platform/adapter_mac.h"

#include <dirent.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Candidate {
    long ifindex;
    std::string name;
};

// Reads at most size - 1 bytes and NUL-terminates them, so size must be at least 1. An empty or
// unopenable file returns false.
bool ReadSmallFile(const std::string& path, char* buf, size_t size) {
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return false;
    size_t n = std::fread(buf, 1, size - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    return n > 0;
}

// "aa:bb:cc:dd:ee:ff" -> 6 bytes.
bool ParseMac(const char* text, uint8_t out[6]) {
    unsigned v[6];
    char tail;
    int n = std::sscanf(text, "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                        &tail);
    // Accepts six groups alone, or six followed only by a newline or space. Text such as
    // "aa:bb:cc:dd:ee:ffx" gives n 7 with tail 'x' and fails.
    if (n != 6 && !(n == 7 && (tail == '\n' || tail == ' '))) return false;
    for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(v[i]);
    return true;
}

bool IsSoftwareDevice(const std::string& entry_path, const char* sys_root) {
    char resolved[PATH_MAX];
    // An entry whose path cannot be resolved counts as software, so it is skipped.
    if (!realpath(entry_path.c_str(), resolved)) return true;
    std::string virt = std::string(sys_root) + "/devices/virtual/";
    char root_resolved[PATH_MAX];
    // The root is resolved too, so a sys_root reached through a symlink still prefixes the
    // resolved entry path. When the root cannot be resolved, the unresolved prefix is compared
    // instead.
    if (realpath(sys_root, root_resolved)) virt = std::string(root_resolved) + "/devices/virtual/";
    return std::strncmp(resolved, virt.c_str(), virt.size()) == 0;
}

std::vector<Candidate> ListAdapters(const char* sys_root) {
    std::vector<Candidate> list;
    std::string dir = std::string(sys_root) + "/class/net";
    DIR* d = opendir(dir.c_str());
    if (!d) return list;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = dir + "/" + e->d_name;
        if (IsSoftwareDevice(path, sys_root)) continue;
        char buf[32];
        long index = ReadSmallFile(path + "/ifindex", buf, sizeof buf)
                         ? std::strtol(buf, nullptr, 10)
                         : 0x7fffffff;
        list.push_back({index, e->d_name});
    }
    closedir(d);
    std::sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
        // Equal indexes fall back to the name; two unreadable adapters sort as eth0 before eth1.
        return a.ifindex != b.ifindex ? a.ifindex < b.ifindex : a.name < b.name;
    });
    return list;
}

bool QueryPermanentMac(int sock, const std::string& name, uint8_t out[6]) {
    // A name of IFNAMSIZ bytes or more would leave no room in ifr_name for the terminating zero
    // that the memset supplies.
    if (name.size() >= IFNAMSIZ) return false;
    // ethtool_perm_addr ends in a flexible array: give it room in an aligned buffer.
    alignas(ethtool_perm_addr) uint8_t raw[sizeof(ethtool_perm_addr) + 32];
    std::memset(raw, 0, sizeof raw);
    auto* req = reinterpret_cast<ethtool_perm_addr*>(raw);
    req->cmd = ETHTOOL_GPERMADDR;
    // Tells the driver how many address bytes fit after the header. On return the field holds the
    // address length, and anything under 6 is rejected.
    req->size = 32;
    ifreq ifr;
    std::memset(&ifr, 0, sizeof ifr);
    std::memcpy(ifr.ifr_name, name.c_str(), name.size());
    ifr.ifr_data = reinterpret_cast<char*>(raw);
    if (ioctl(sock, SIOCETHTOOL, &ifr) != 0) return false;
    if (req->size < 6) return false;
    std::memcpy(out, raw + sizeof(ethtool_perm_addr), 6);
    return true;
}

}  // namespace

int ReadAdapterMacsAt(const char* sys_root, AdapterMac* out, int max) {
    std::vector<Candidate> list = ListAdapters(sys_root);
    // With out null, no socket is opened and no address is read. The count therefore includes
    // adapters that a filling call would skip.
    if (!out) return static_cast<int>(list.size());
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Without a socket, no permanent address can be read, so nothing is filled.
    if (sock < 0) return 0;
    int filled = 0;
    for (const Candidate& c : list) {
        if (filled >= max) break;
        AdapterMac entry;
        char text[64];
        std::string base = std::string(sys_root) + "/class/net/" + c.name;
        if (!ReadSmallFile(base + "/address", text, sizeof text)) continue;
        if (!ParseMac(text, entry.current)) continue;
        // A failure at any of the three steps skips the adapter without using a slot, so filled
        // can be below both max and the list size.
        if (!QueryPermanentMac(sock, c.name, entry.permanent)) continue;
        out[filled++] = entry;
    }
    close(sock);
    return filled;
}

int ReadAdapterMacs(AdapterMac* out, int max) { return ReadAdapterMacsAt("/sys", out, max); }

}  // namespace platform
