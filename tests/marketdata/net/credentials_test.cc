// MD5 digest against python's hashlib, and the adapter reader against python's own
// reading of /sys/class/net.
#include "marketdata/net/credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "md_server_util.h"
#include "platform/adapter_mac.h"

namespace {

using mdtest::Hex;

// The digests of all inputs come from one python run that prints one line per input, in input
// order, so each line is matched to its input by position alone.
TEST(Md5Digest, MatchesHashlibAcrossBlockBoundaries) {
    // Lengths around the padding edges (55/56 bytes need one or two tail blocks),
    // whole blocks, a long input, and bytes above 0x7f.
    std::vector<std::string> inputs = {"", "a", "abc", "message digest"};
    for (size_t n : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string s;
        // The pattern (i * 31 + 7) & 0xff soon passes 0x7f; for i = 4 it gives 131.
        for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 31 + 7) & 0xff);
        inputs.push_back(s);
    }
    std::string py = "import hashlib\n";
    // Each input goes to python as hex, so bytes that python source could not hold as text arrive
    // unchanged.
    for (const std::string& s : inputs) {
        py += "print(hashlib.md5(bytes.fromhex('" +
              Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size()) + "')).hexdigest())\n";
    }
    std::string expected = mdtest::RunPython(py);
    ASSERT_FALSE(expected.empty());
    size_t pos = 0;
    for (const std::string& s : inputs) {
        uint8_t d[16];
        ZAV::Md5Digest(s.data(), s.size(), d);
        // pos walks the python output one line at a time, and each input uses up exactly one line.
        size_t nl = expected.find('\n', pos);
        ASSERT_NE(nl, std::string::npos);
        // The check compares text, so it relies on Hex writing the same lowercase digits that
        // hexdigest prints.
        EXPECT_EQ(Hex(d, 16), expected.substr(pos, nl - pos)) << "length " << s.size();
        pos = nl + 1;
    }
}

TEST(AdapterAddresses, FirstPermanentAddressMatchesPythonReading) {
    ZAV::AdapterAddress list[ZAV::kMaxAdapters];
    int n = ZAV::ReadAdapterAddresses(list);
    std::string py =
        "import sys\nsys.path.insert(0, '" + std::string(ZOR_SOURCE_DIR) +
        "/tools/mdserver')\nimport md_server\nprint(md_server.first_adapter_mac().hex())\n";
    std::string want = mdtest::RunPython(py);
    ASSERT_GE(want.size(), 12u);
    // Twelve hex digits are the six address bytes; resizing drops the newline and anything after
    // it.
    want.resize(12);
    // When python prints twelve zeros, the reader must store no adapter; otherwise its first
    // entry's permanent address must equal python's.
    if (want == "000000000000") {
        EXPECT_EQ(n, 0);
    } else {
        ASSERT_GE(n, 1);
        EXPECT_EQ(Hex(list[0].permanent, 6), want);
    }
    EXPECT_LE(n, ZAV::kMaxAdapters);
    // With a null list the reader still returns a count, which the test allows to exceed the
    // stored entries but not to fall below them.
    EXPECT_GE(ZAV::ReadAdapterAddresses(nullptr), n);
}

// A fixture tree: software devices are skipped, and an adapter whose permanent
// address cannot be read (no such interface here) does not count.
TEST(AdapterAddresses, SkipsSoftwareDevicesAndUnreadableAdapters) {
    // mkdtemp fills in the XXXXXX part in place, so tmpl then names the created directory.
    char tmpl[] = "/tmp/md_sys_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl;
    // mkdir failures are ignored here; a broken tree shows up at the symlink assertion below.
    auto mk = [](const std::string& p) { mkdir(p.c_str(), 0755); };
    mk(root + "/class");
    mk(root + "/class/net");
    mk(root + "/devices");
    mk(root + "/devices/virtual");
    mk(root + "/devices/virtual/net");
    mk(root + "/devices/pci0");
    mk(root + "/devices/pci0/net");
    struct Dev {
        const char* name;
        const char* parent;
        const char* ifindex;
    } devs[] = {{"vir0", "virtual/net", "1"}, {"nosuchnic9", "pci0/net", "2"}};
    // Each device gets a directory under devices/<parent> with ifindex and address files and a
    // link from class/net, laid out like sysfs; vir0's address ends in 01.
    for (const Dev& d : devs) {
        std::string dir = root + "/devices/" + d.parent + "/" + d.name;
        mk(dir);
        std::ofstream(dir + "/ifindex") << d.ifindex << "\n";
        std::ofstream(dir + "/address") << "02:00:00:00:00:0" << d.ifindex << "\n";
        ASSERT_EQ(symlink(dir.c_str(), (root + "/class/net/" + d.name).c_str()), 0);
    }
    // The counting pass, with no output array, skips the device under devices/virtual and counts
    // only nosuchnic9.
    EXPECT_EQ(platform::ReadAdapterMacsAt(root.c_str(), nullptr, 8), 1);  // vir0 skipped
    platform::AdapterMac out[8];
    // With an output array, nosuchnic9's permanent address cannot be queried because no such
    // interface exists, so nothing is stored.
    EXPECT_EQ(platform::ReadAdapterMacsAt(root.c_str(), out, 8), 0);  // not queryable
    // An assertion that fails above returns early and leaves the temporary tree behind.
    std::string cmd = "rm -rf " + root;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
