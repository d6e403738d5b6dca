/*
 * Tests that md::ParseInitText fills an md::InitFields from a brace-delimited text of key:value
 * pairs separated by '|'. Each case parses into a fresh InitFields and checks the hosts, ports,
 * mode, user and password against their has_ flags.
 */
#include "marketdata/init_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text before the first '{' is skipped, and an unknown key such as color sets nothing.
TEST(InitText, ParsesKeysAndValues) {
    md::InitFields f;
    md::ParseInitText(
        "ignored{ip0:10.1.2.3|port0:9000|ip1:10.1.2.4|port1:9001|connect_mode:lnk|"
        "username:trader|password:secret|color:blue}",
        &f);
    EXPECT_TRUE(f.has_host[0]);
    EXPECT_STREQ(f.host[0], "10.1.2.3");
    EXPECT_EQ(f.port[0], 9000);
    EXPECT_STREQ(f.host[1], "10.1.2.4");
    EXPECT_EQ(f.port[1], 9001);
    EXPECT_TRUE(f.has_mode);
    EXPECT_EQ(f.mode, 1);
    EXPECT_STREQ(f.user, "trader");
    EXPECT_STREQ(f.password, "secret");
}

TEST(InitText, BlanksLineFeedsAndQuotesAreDroppedEverywhere) {
    md::InitFields f;
    md::ParseInitText("{ \"ip0\" : \"1.2.3.4\" ,\n| username : a b |password:\"x\ty\r\"}", &f);
    // Only '|' ends a value, so the comma after the quoted address stays in host[0] once blanks
    // and quotes are dropped.
    EXPECT_STREQ(f.host[0], "1.2.3.4,");
    EXPECT_STREQ(f.user, "ab");
    EXPECT_STREQ(f.password, "x\ty\r");  // tab and CR are kept
}

TEST(InitText, FieldsAreCutToTheirBuffers) {
    std::string user(40, 'u');
    std::string host(400, 'h');
    std::string key(80, 'k');
    md::InitFields f;
    md::ParseInitText(("{" + key + ":v|username:" + user + "|ip0:" + host + "|password:" +
                       std::string(30, 'p') + "}")
                          .c_str(),
                      &f);
    // Overlong values are truncated rather than rejected: 40 u's keep 23, and 400 h's keep 255.
    EXPECT_EQ(std::string(f.user), std::string(23, 'u'));
    EXPECT_EQ(std::string(f.password), std::string(23, 'p'));
    EXPECT_EQ(std::string(f.host[0]), std::string(255, 'h'));
    // An overlong key that begins like a known key is cut and matches nothing.
    md::InitFields g;
    // The key "username" plus 60 x's is cut to the key buffer, and the cut key still differs from
    // "username", so no user is set.
    md::ParseInitText(("{username" + std::string(60, 'x') + ":bob}").c_str(), &g);
    EXPECT_FALSE(g.has_user);
}

TEST(InitText, PortsModesAndOddShapes) {
    struct {
        const char* text;
        uint16_t port0;
        bool has_mode;
        int mode;
    } cases[] = {
        {"{port0:65535}", 65535, false, 0},  {"{port0:65536}", 0, false, 0},
        {"{port0:12ab}", 0, false, 0},       {"{port0:-5}", 0, false, 0},
        {"{port0:}", 0, false, 0},           {"{connect_mode:MdGwMcb}", 0, true, 7},
        {"{connect_mode:tcp}", 0, false, 0}, {"{connect_mode:srcmcb|port0:1", 1, true, 4},
        {"no brace at all port0:5", 0, false, 0},
    };
    // An out-of-range, non-numeric, negative or empty port leaves port[0] at 0, and an unknown
    // connect_mode leaves has_mode false. A text with no closing '}' still yields its pairs, and
    // one with no '{' yields nothing.
    for (const auto& c : cases) {
        md::InitFields f;
        md::ParseInitText(c.text, &f);
        EXPECT_EQ(f.port[0], c.port0) << c.text;
        EXPECT_EQ(f.has_mode, c.has_mode) << c.text;
        if (c.has_mode) {
            EXPECT_EQ(f.mode, c.mode) << c.text;
        }
    }
    // A colon inside a value belongs to the value; the text ends at '}'.
    md::InitFields f;
    // Parsing stops at the first '}', so ip1 in the second block is never read.
    md::ParseInitText("{ip0:10.0.0.1,C:/md/mcb.ini}{ip1:9.9.9.9}", &f);
    EXPECT_STREQ(f.host[0], "10.0.0.1,C:/md/mcb.ini");
    EXPECT_FALSE(f.has_host[1]);
    md::ParseInitText(nullptr, &f);  // nothing happens
}

}  // namespace
