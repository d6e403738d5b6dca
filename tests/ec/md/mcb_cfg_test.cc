/*
 * Tests the INI-style feed configuration loader by writing text to a temporary file and checking
 * the items it commits. Keys under [mcb] fill a current item. That item is committed when another
 * section starts or the file ends, but only if it has a port and at least one channel, and only if
 * its port and group are not already present. Feeds flattens the committed items into structs, and
 * operator== and PrintTo let gtest compare and print vectors of them. Other tests cover
 * [interface] fields, [log] settings, reloading and overlong input.
 */
#include "ec/md/mcb_cfg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ec {
namespace {

class MdEcIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mcbcfg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    // The file is written in binary mode, so CR LF and the byte order mark reach the loader
    // unchanged.
    std::string Write(const std::string& text, const char* name = "md.ini") {
        const std::string path = dir_ + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return path;
    }

    std::string dir_;
};

struct Feed {
    uint16_t port;
    std::string mip;
    std::vector<int> channels;
    std::string localip;
};

// Only the first McbChannelCount entries of channels are copied.
std::vector<Feed> Feeds(const cMcbCfg& cfg) {
    std::vector<Feed> out;
    for (size_t i = 0; i < cfg.ItemCount(); ++i) {
        const t_mcbitem& it = cfg.Item(i);
        Feed f{it.mport, it.mip, {}, it.localip};
        for (size_t k = 0; k < McbChannelCount(it); ++k) f.channels.push_back(it.channels[k]);
        out.push_back(f);
    }
    return out;
}

bool operator==(const Feed& a, const Feed& b) {
    return a.port == b.port && a.mip == b.mip && a.channels == b.channels && a.localip == b.localip;
}

void PrintTo(const Feed& f, std::ostream* os) {
    *os << "{" << f.port << " " << f.mip << " [";
    for (int c : f.channels) *os << c << ",";
    *os << "] " << f.localip << "}";
}

TEST_F(MdEcIniTest, FeedItemsFromFiles) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Feed> feeds;
    };
    const std::string two =
        "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=1\n"
        "[mcb]\nmip=239.1.1.2\nmport=5002\nchannels=2\n";
    // In channel_list_rules, blanks are skipped, the repeated 2 and the 0 are dropped, and 300
    // becomes 44 (300 - 256). A token of eight digits ends the list. A repeated channels key adds
    // only new numbers. A port of 70001 is kept as 4465 (70001 - 65536), and a 28-character
    // localip is cut to 23 characters.
    const Case cases[] = {
        {"single_section_committed_at_end",
         "[mcb]\nmip=239.1.1.1\nlocalip=10.0.0.5\nmport=5001\nchannels=1,2\n",
         {{5001, "239.1.1.1", {1, 2}, "10.0.0.5"}}},
        {"last_line_without_line_end",
         "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=7",
         {{5001, "239.1.1.1", {7}, ""}}},
        {"two_sections", two, {{5001, "239.1.1.1", {1}, ""}, {5002, "239.1.1.2", {2}, ""}}},
        {"byte_order_mark",
         "\xEF\xBB\xBF" + two,
         {{5001, "239.1.1.1", {1}, ""}, {5002, "239.1.1.2", {2}, ""}}},
        {"crlf_and_comments",
         "; feeds\r\n[mcb]   # first\r\nmip = 239.1.1.1 ; group\r\n  mport\t=\t5001\r\n"
         "channels=3\r\n",
         {{5001, "239.1.1.1", {3}, ""}}},
        {"channel_list_rules",
         "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels= 1, 2,3 ,2, 0,300\n",
         {{5001, "239.1.1.1", {1, 2, 3, 44}, ""}}},
        {"long_token_ends_list",
         "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=1,12345678,2\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"second_channels_key_adds",
         "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=1,2\nchannels=2,9\n",
         {{5001, "239.1.1.1", {1, 2, 9}, ""}}},
        {"same_port_and_group_once",
         "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=1\n[mcb]\nmip=239.1.1.1\nmport=5001\n"
         "channels=5\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"incomplete_section_carries_over",
         "[mcb]\nmip=239.1.1.1\nmport=5001\n[mcb]\nchannels=4\n",
         {{5001, "239.1.1.1", {4}, ""}}},
        {"nothing_without_channels", "[mcb]\nmip=239.1.1.1\nmport=5001\n", {}},
        {"nothing_without_port", "[mcb]\nmip=239.1.1.1\nmport=0\nchannels=1\n", {}},
        {"port_kept_in_16_bits",
         "[mcb]\nmip=239.1.1.1\nmport=70001\nchannels=1\n",
         {{4465, "239.1.1.1", {1}, ""}}},
        {"value_cut_at_comment_char",
         "[mcb]\nmip=239.1.1.1;239.9.9.9\nmport=5001\nchannels=1\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"blanks_inside_section_name",
         "[ m c b ]\nmip=239.1.1.1\nmport=5001\nchannels=1\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"names_ignore_case",
         "[MCB]\nMIP=239.1.1.1\nMPort=5001\nChannels=1\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"keys_outside_sections_ignored",
         "mip=239.9.9.9\n[mcb\nmport=9\n[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=1\nbogus\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"other_sections_ignored_but_commit",
         "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=1\n[other]\nmip=239.2.2.2\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"empty_value_ignored",
         "[mcb]\nmip=239.1.1.1\nmip=\nmport=5001\nchannels=1\n",
         {{5001, "239.1.1.1", {1}, ""}}},
        {"text_cut_to_width",
         "[mcb]\nmip=239.1.1.1\nlocalip=0123456789012345678901234567\n"
         "mport=5001\nchannels=1\n",
         {{5001, "239.1.1.1", {1}, "01234567890123456789012"}}},
        {"srcip_leaves_group_alone",
         "[mcb]\nmip=239.1.1.1\nmport=5001\n[interface]\nsrcip=10.1.1.1\n[mcb]\nchannels=1\n",
         {{5001, "239.1.1.1", {1}, ""}}},
    };
    // In keys_outside_sections_ignored, "[mcb" without a closing bracket opens no section and
    // "bogus" without '=' is skipped. In srcip_leaves_group_alone, the [interface] keys do not
    // replace mip.
    for (const Case& c : cases) {
        cMcbCfg cfg;
        ASSERT_TRUE(cfg.Load(Write(c.text).c_str())) << c.name;
        EXPECT_EQ(Feeds(cfg), c.feeds) << c.name;
    }
}

TEST_F(MdEcIniTest, AllFieldsOfAnItem) {
    cMcbCfg cfg;
    // The [interface] keys fill the current item, so they are committed together with the [mcb]
    // item that follows.
    ASSERT_TRUE(cfg.Load(Write("[interface]\nname = feed A = main\ncpucore=3\n"
                               "[mcb]\nmip=239.1.1.1\nmport=5001\nlocalport=6001\n"
                               "local_orderbookip=10.0.0.9\nchannels=199\n")
                             .c_str()));
    ASSERT_EQ(cfg.ItemCount(), 1u);
    const t_mcbitem& it = cfg.Item(0);
    EXPECT_STREQ(it.name, "feed A = main");  // '=' in a value is kept
    EXPECT_STREQ(it.cpucore, "3");
    // cpucore_given records that the key was present, apart from its text.
    EXPECT_EQ(it.cpucore_given, 1);
    EXPECT_EQ(it.localport, 6001);
    EXPECT_STREQ(it.local_orderbookip, "10.0.0.9");
    EXPECT_EQ(it.channels[0], 199);
    // The committed item was cleared for the next one.
    EXPECT_EQ(cfg.Current().mport, 0);
    EXPECT_EQ(cfg.Current().cpucore_given, 0);
}

TEST_F(MdEcIniTest, LogSettings) {
    struct Case {
        const char* level;
        int expect;
    };
    // Level names ignore case. Unknown text such as "debug", or an empty value, gives 30.
    const Case cases[] = {{"err", 10}, {"WRN", 20},   {"msg", 30}, {"Mor", 31},
                          {"dbg", 40}, {"debug", 30}, {"", 30}};
    for (const Case& c : cases) {
        cMcbCfg cfg;
        ASSERT_TRUE(cfg.Load(
            Write(std::string("[log]\nlevel=") + c.level + "\npath=/var/log/md\n").c_str()));
        EXPECT_EQ(cfg.LogLevel(), c.expect) << c.level;
        EXPECT_STREQ(cfg.LogPath(), "/var/log/md");
    }
    // Without a [log] section the level is 30 and the path is empty.
    cMcbCfg none;
    ASSERT_TRUE(none.Load(Write("[mcb]\n").c_str()));
    EXPECT_EQ(none.LogLevel(), 30);
    EXPECT_STREQ(none.LogPath(), "");
}

TEST_F(MdEcIniTest, ReloadKeepsItemsOnceAndMissingFileFails) {
    cMcbCfg cfg;
    const std::string path = Write(
        "[mcb]\nmip=239.1.1.1\nmport=5001\nchannels=1\n"
        "[mcb]\nmip=239.1.1.2\nmport=5001\nchannels=1\n");
    ASSERT_TRUE(cfg.Load(path.c_str()));
    // Loading the same file again adds no duplicates, because each port and group pair is already
    // present.
    ASSERT_TRUE(cfg.Load(path.c_str()));
    EXPECT_EQ(cfg.ItemCount(), 2u);
    EXPECT_FALSE(cfg.Load((dir_ + "/missing.ini").c_str()));
    EXPECT_FALSE(cfg.Load(dir_.c_str()));  // a directory opens but cannot be read
    // A failed Load leaves the items already loaded.
    EXPECT_EQ(cfg.ItemCount(), 2u);
}

TEST_F(MdEcIniTest, OverlongLinesAndListsAreCut) {
    // Only 1279 characters of a line are kept: what follows is not part of the
    // value. A channel list keeps 128 numbers.
    std::string many;
    for (int i = 1; i <= 200; ++i) many += std::to_string(i) + ",";
    const std::string longline = "mip=239.1.1.1" + std::string(1270, ' ') + "junk";
    cMcbCfg cfg;
    ASSERT_TRUE(
        cfg.Load(Write("[mcb]\n" + longline + "\nmport=5001\nchannels=" + many + "\n").c_str()));
    ASSERT_EQ(cfg.ItemCount(), 1u);
    EXPECT_STREQ(cfg.Item(0).mip, "239.1.1.1");
    EXPECT_EQ(McbChannelCount(cfg.Item(0)), 128u);
    // The list holds 1 to 200 in order, so the 128th number kept is 128.
    EXPECT_EQ(cfg.Item(0).channels[127], 128);

    // A section name longer than 79 characters leaves no section open.
    cMcbCfg cfg2;
    // The 80-character name is over the 79-character limit, so the keys that follow belong to no
    // section.
    ASSERT_TRUE(cfg2.Load(Write("[" + std::string(80, 'm') +
                                "]\nmip=239.1.1.1\nmport=5001\n"
                                "channels=1\n")
                              .c_str()));
    EXPECT_EQ(cfg2.ItemCount(), 0u);
    EXPECT_EQ(cfg2.Current().mport, 0);
}

}  // namespace
}  // namespace ec
