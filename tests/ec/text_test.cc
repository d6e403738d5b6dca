/*
 * Checks the code-page helpers in ec and platform against outside references. iconv's CP936 tables
 * judge the conversions and Python's strict decoder judges UTF-8 validity, both run as child
 * processes fed through temporary files. Further tests pin down how invalid or unmappable bytes
 * become '?' and how the exact conversion stops at the first bad byte. Others check that the
 * C-string variants return per-thread, per-direction buffers, and cover SplitString and the trim
 * helpers.
 */
#include "ec/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codepage.h"

namespace {

// Runs `command` with `input` on its standard input; returns its output.
std::string RunFilter(const std::string& command, const std::string& input) {
    // mkstemp replaces the XXXXXX with a unique name and opens the file; the shell then feeds that
    // file to command as standard input.
    char path[] = "/tmp/ec_text_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fd);
    std::string cmd = command + " < " + path;
    FILE* p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    // A nonzero status from the filter, such as iconv rejecting its input, fails the test.
    EXPECT_EQ(pclose(p), 0) << command;
    unlink(path);
    return out;
}

// iconv's CP936 conversion is the reference for what these helpers call ansi.
std::string IconvToAnsi(const std::string& utf8) {
    return RunFilter("iconv -f UTF-8 -t CP936", utf8);
}
std::string IconvToUtf8(const std::string& ansi) {
    return RunFilter("iconv -f CP936 -t UTF-8", ansi);
}

TEST(EcCodePage, ValidTextMatchesIconvBothWays) {
    std::string long_text;
    // Three thousand repetitions give roughly 47 KB of UTF-8, far longer than the short samples.
    for (int i = 0; i < 3000; ++i) long_text += "委托号" + std::to_string(i) + "，";
    const std::vector<std::string> texts = {
        "\xE4\xB8\xAD",  // 中
        "plain ASCII 0123 ~!@#",
        "股票代码 SH.600000 买入成功。",
        "资金账号：０１２３４５（全角）、【注意】",
        "繁體與簡体、日本語のかな",
        "€ § ° ±",
        long_text,
    };
    for (const std::string& t : texts) {
        std::string ansi = ec::Utf8ToAnsi(t);
        EXPECT_EQ(ansi, IconvToAnsi(t)) << t.substr(0, 40);
        EXPECT_EQ(ec::AnsiToUtf8(ansi), IconvToUtf8(ansi)) << t.substr(0, 40);
        // The round trip must give back the original text byte for byte.
        EXPECT_EQ(ec::AnsiToUtf8(ansi), t) << t.substr(0, 40);
    }
    EXPECT_EQ(ec::Utf8ToAnsi("\xE4\xB8\xAD"), "\xD6\xD0");
    EXPECT_EQ(ec::AnsiToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    EXPECT_EQ(ec::Utf8ToAnsi(""), "");
    EXPECT_EQ(ec::AnsiToUtf8(""), "");
    // The casts select the const char* overloads, and a null pointer must give an empty result.
    EXPECT_EQ(ec::Utf8ToAnsi(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(ec::AnsiToUtf8(static_cast<const char*>(nullptr)), "");
}

// Invalid or unmappable input becomes '?' and the rest converts as usual. An
// unmappable character is one '?'; broken UTF-8 gives one '?' for the longest
// piece that could still have started a character, else one per byte.
TEST(EcCodePage, InvalidInputBecomesQuestionMark) {
    struct Case {
        const char* name;
        std::string before, bad, after, marks;
    };
    // Each row wraps the bad bytes in valid text, so the check also shows that conversion resumes
    // afterwards. \xE4\xB8 before 'A' could still have begun a three-byte character, so it yields
    // one '?'. \xC0 can begin no character, so \xC0\xAF yields one '?' per byte, two in all, and
    // the surrogate's three bytes likewise give three.
    const Case cases[] = {
        {"stray byte", "中a", "\xFF", "b文", "?"},
        {"lone continuation byte", "x", "\x80", "y", "?"},
        {"character cut by the end", "中", "\xE4\xB8", "", "?"},
        {"character cut by ASCII", "价", "\xE4\xB8", "A", "?"},
        {"overlong encoding of '/'", "a", "\xC0\xAF", "b", "??"},
        {"surrogate half", "a", "\xED\xA0\x80", "b", "???"},
        {"emoji not in CP936", "买", "\xF0\x9F\x98\x80", "卖", "?"},
        {"yen sign not in CP936", "价", "\xC2\xA5", "元", "?"},
    };
    for (const Case& c : cases) {
        std::string got = ec::Utf8ToAnsi(c.before + c.bad + c.after);
        EXPECT_EQ(got, IconvToAnsi(c.before) + c.marks + IconvToAnsi(c.after)) << c.name;
    }
}

TEST(EcCodePage, InvalidAnsiInputBecomesQuestionMark) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // A lead byte needs a trail byte after it. At the end, or before a space, it becomes '?', and
    // the space and the following valid pair still convert.
    const Case cases[] = {
        {"lead byte at the end", "a\xD6", "a?"},
        {"lead byte before a non-trail byte",
         "\xD6"
         " A\xD6\xD0",
         "? A中"},
        {"0xFF is no character", "x\xFFy", "x?y"},
    };
    for (const Case& c : cases) EXPECT_EQ(ec::AnsiToUtf8(c.in), c.out) << c.name;
}

// Text that must not change on the way (a password, an id kept and sent
// again) converts whole or not at all: the first bad byte stops it.
TEST(EcCodePage, ExactConversionStopsAtTheFirstBadByte) {
    struct Case {
        const char* name;
        std::string in;
        platform::ExactConversion result;
        size_t bad_at;
    };
    // "\xFF" and "cd" are separate literals because a hex escape would otherwise absorb the hex
    // digits c and d. bad_at is the offset of the first bad byte, so a lead byte after one valid
    // pair gives 2.
    const Case cases[] = {
        {"CP936 text", "pw\xD6\xD0\x80!", platform::ExactConversion::kDone, 0},
        {"ASCII", "pw123456", platform::ExactConversion::kDone, 0},
        {"0xFF is no character", "ab\xFF" "cd", platform::ExactConversion::kUnmappable, 2},
        {"lead byte at the end", "abc\xB0", platform::ExactConversion::kUnmappable, 3},
        {"lead byte before a non-trail byte", "\xD6\xD0\xD6 ", platform::ExactConversion::kUnmappable, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs are preset so the test can see that a failure empties out and sets bad_at;
        // bad_at is not checked on success.
        std::string out = "left over";
        size_t bad_at = 99;
        EXPECT_EQ(platform::ConvertCodePageExact(platform::CodePage::kAnsi, c.in.data(), c.in.size(), &out, &bad_at),
                  c.result);
        if (c.result == platform::ExactConversion::kDone) {
            EXPECT_EQ(out, IconvToUtf8(c.in));
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(bad_at, c.bad_at);
        }
    }
}

// Whether python's strict UTF-8 decoder takes the bytes.
bool PythonDecodesUtf8(const std::string& bytes) {
    char path[] = "/tmp/ec_utf8_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    // Exit status 0 means the whole input decoded. A decode error makes Python exit nonzero, and
    // its message on standard error is discarded.
    std::string cmd = std::string("/usr/bin/python3 -c 'import sys; sys.stdin.buffer.read().decode(\"utf-8\")' < ") +
                      path + " 2>/dev/null";
    int rc = system(cmd.c_str());
    unlink(path);
    return rc == 0;
}

TEST(EcCodePage, Utf8CheckAgreesWithAStrictDecoder) {
    const std::vector<std::pair<std::string, bool>> texts = {
        {"", true},
        {"04002001", true},
        {"S\xE5\xBC\xA0", true},           // 张
        {"\xF0\x9F\x98\x80", true},        // a four-byte character
        {"\xF4\x8F\xBF\xBF", true},        // U+10FFFF
        {"S\xED\xB0\x80", false},           // a lone surrogate ("\udc00" decoded)
        {"S\xC4\xE3\xBA\xC3", false},      // GBK bytes
        {"\xC0\xAF", false},                 // overlong '/'
        {"\xE0\x80\xAF", false},            // overlong, three bytes
        {"\xF4\x90\x80\x80", false},       // above U+10FFFF
        {"\xE5\xBC", false},                 // cut off at the end
        {"\x80", false},                      // a lone continuation byte
    };
    for (const auto& t : texts) {
        EXPECT_EQ(platform::IsValidUtf8(t.first.data(), t.first.size()), t.second) << t.first;
        EXPECT_EQ(PythonDecodesUtf8(t.first), t.second) << t.first;  // the table agrees with the oracle
    }
}

TEST(EcCodePage, PerThreadResultBuffers) {
    EXPECT_STREQ(ec::Utf8ToAnsiCStr(nullptr), "");
    EXPECT_STREQ(ec::Utf8ToAnsiCStr(""), "");
    EXPECT_STREQ(ec::AnsiToUtf8CStr(nullptr), "");
    EXPECT_STREQ(ec::AnsiToUtf8CStr(""), "");

    const char* first = ec::Utf8ToAnsiCStr("中文测试一下");
    EXPECT_STREQ(first, "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4\xD2\xBB\xCF\xC2");
    // The other direction does not disturb it; nor does an empty input.
    const char* other = ec::AnsiToUtf8CStr("\xD6\xD0");
    EXPECT_STREQ(other, "中");
    // An empty input must return an empty string without overwriting the buffer that first points
    // into.
    EXPECT_STREQ(ec::Utf8ToAnsiCStr(""), "");
    EXPECT_STREQ(first, "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4\xD2\xBB\xCF\xC2");
    // The next call of the same direction reuses the buffer.
    const char* second = ec::Utf8ToAnsiCStr("中");
    // Same pointer as first, so first now reads the new result, while other keeps the one from its
    // own direction.
    EXPECT_EQ(second, first);
    EXPECT_STREQ(first, "\xD6\xD0");
    EXPECT_STREQ(other, "中");

    // Another thread has buffers of its own.
    const char* theirs = nullptr;
    std::thread t([&] {
        theirs = ec::Utf8ToAnsiCStr("文");
        EXPECT_STREQ(theirs, "\xCE\xC4");
        // The other thread gets a distinct buffer, and its call leaves this thread's result
        // untouched.
        EXPECT_NE(theirs, second);
    });
    t.join();
    EXPECT_STREQ(second, "\xD6\xD0");
}

TEST(EcCodePage, ConcurrentConversionsDoNotInterfere) {
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([i, &bad] {
            std::string text = "线程" + std::to_string(i) + "：成交回报";
            std::string ansi = ec::Utf8ToAnsi(text);
            for (int k = 0; k < 2000; ++k) {
                // Each comparison goes through std::string's operator!= and so compares contents.
                // Each thread counts only in its own slot of bad, so the vector needs no lock.
                if (ec::Utf8ToAnsiCStr(text.c_str()) != ansi) ++bad[i];
                if (ec::AnsiToUtf8CStr(ansi.c_str()) != text) ++bad[i];
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bad[i], 0) << "thread " << i;
}

TEST(EcText, SplitStringTable) {
    struct Case {
        std::string text;
        char delim;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept: in every row n delimiters give n + 1 pieces, and empty text gives one
    // empty piece.
    const Case cases[] = {
        {"SH.600000", '.', {"SH", "600000"}},
        {"600000", '.', {"600000"}},
        {"SZ.", '.', {"SZ", ""}},
        {".x", '.', {"", "x"}},
        {"a,b,,c", ',', {"a", "b", "", "c"}},
        {"", ',', {""}},
    };
    for (const Case& c : cases) {
        // The list starts non-empty to show that SplitString appends without clearing.
        std::vector<std::string> list = {"kept"};
        ec::SplitString(c.text, c.delim, list);
        std::vector<std::string> expect = {"kept"};
        expect.insert(expect.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(list, expect) << "'" << c.text << "'";
    }
}

TEST(EcText, TrimTable) {
    struct Case {
        std::string in, left, right;
    };
    // Spaces are trimmed but tabs are not: "a\t " trims right to "a\t", and "\tx" stays unchanged
    // on both sides.
    const Case cases[] = {
        {"   a", "a", "   a"},
        {"a\t ", "a\t ", "a\t"},
        {"  a b  ", "a b  ", "  a b"},
        {"    ", "", ""},
        {"", "", ""},
        {"\tx", "\tx", "\tx"},
    };
    for (const Case& c : cases) {
        std::string l = c.in, r = c.in;
        EXPECT_EQ(ec::TrimLeft(l), c.left) << "'" << c.in << "'";
        // TrimLeft both modifies its argument and returns it; for TrimRight only the return value
        // is checked.
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(ec::TrimRight(r), c.right) << "'" << c.in << "'";
    }
}

}  // namespace
