/*
 * Checks ec::Sm3Digest and ec::PasswordDigest against the output of the openssl command line,
 * which must be installed with SM3 support, and checks HexLower directly.
 */
#include "ec/digest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// SM3 of `data` as printed by `openssl dgst -sm3`.
std::string OpensslSm3(const std::string& data) {
    // mkstemp replaces the X's and opens the file. With -r, openssl prints the hex digest before
    // the file name.
    char path[] = "/tmp/ec_sm3_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    std::string cmd = std::string("openssl dgst -sm3 -r ") + path;
    FILE* p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    char buf[256] = {};
    size_t n = fread(buf, 1, sizeof(buf) - 1, p);
    EXPECT_EQ(pclose(p), 0);
    unlink(path);
    // The first 64 characters are the 32-byte digest in hex. A short read gives a shorter string
    // that cannot match.
    return std::string(buf, n < 64 ? n : 64);
}

std::vector<std::string> Inputs() {
    std::string binary;
    // Since 7 is odd, i * 7 + 3 taken mod 256 passes through every byte value, zero and high bytes
    // included.
    for (int i = 0; i < 1000; ++i) binary.push_back(static_cast<char>(i * 7 + 3));
    // The inputs are empty, three bytes, 68 bytes (crossing the 64-byte SM3 block), non-ASCII
    // UTF-8 text, and binary data.
    return {"", "abc", std::string(64, 'a') + "abcd", "123456", "交易密码", binary};
}

TEST(EcSm3, MatchesOpenssl) {
    for (const std::string& in : Inputs()) {
        uint8_t d[ec::kSm3Size];
        ASSERT_TRUE(ec::Sm3Digest(in.data(), in.size(), d));
        EXPECT_EQ(ec::HexLower(d, sizeof(d)), OpensslSm3(in))
            << "input of " << in.size() << " bytes";
    }
    // The standard's own first example.
    uint8_t d[ec::kSm3Size];
    ec::Sm3Digest("abc", 3, d);
    EXPECT_EQ(ec::HexLower(d, sizeof(d)),
              "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
}

TEST(EcSm3, HexLower) {
    const uint8_t b[] = {0x00, 0xAB, 0xFF};
    EXPECT_EQ(ec::HexLower(b, 3), "00abff");
    EXPECT_EQ(ec::HexLower(b, 0), "");
}

// hex(SM3(hex(SM3(a)) + b)), checked step by step against openssl.
TEST(EcPasswordDigest, MatchesOpensslTwoRounds) {
    struct Case {
        std::string a, b;
    };
    const Case cases[] = {
        {"123456", "20240307"}, {"", ""},
        {"", "salt"},           {"pw", ""},
        {"交易密码", "账户"},   {std::string("a\0b", 3), std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        // The expected value comes from two openssl runs: the hex text of the first digest, with b
        // appended, is hashed again.
        std::string expect = OpensslSm3(OpensslSm3(c.a) + c.b);
        std::string got = ec::PasswordDigest(c.a.data(), c.a.size(), c.b.data(), c.b.size());
        EXPECT_EQ(got, expect) << "a of " << c.a.size() << " bytes, b of " << c.b.size();
        ASSERT_EQ(got.size(), 64u);
        // The result is always 64 lowercase hex characters.
        EXPECT_EQ(got.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    // Null pointers with zero lengths hash the same as empty strings.
    EXPECT_EQ(ec::PasswordDigest(nullptr, 0, nullptr, 0), ec::PasswordDigest("", 0, "", 0));
}

}  // namespace
