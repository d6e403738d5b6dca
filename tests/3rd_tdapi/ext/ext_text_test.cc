// Text helpers of the extended request builders.
#include <gtest/gtest.h>

#include <string>

#include "3rd_tdapi/ext/ext_text.h"
#include "ext_fixture.h"

namespace ZOR {
namespace ext_test {
namespace {

TEST(ExtText, OneCharacterCodeKeepsExactlyOneCharacter) {
    EXPECT_EQ(Utf8Char('\0'), std::string(1, '\0'));
    EXPECT_EQ(Utf8Char('0'), "0");
    EXPECT_EQ(Utf8Char('B'), "B");
}

// A GBK text filling its array without NUL is read within the array and
// reaches the message as UTF-8.
TEST(ExtText, ArrayTextIsBoundedAndConverted) {
    const std::string gbk = ToGbk("拒绝");
    ASSERT_EQ(gbk.size(), 4u);
    struct {
        char field[4];
        char after[4];
    } req;
    memcpy(req.field, gbk.data(), 4);
    memcpy(req.after, "XYZ", 4);
    EXPECT_EQ(Utf8Field(req.field), "拒绝");
    char ascii[8] = "SH";
    EXPECT_EQ(Utf8Field(ascii), "SH");
    // An odd width cuts the last character after its lead byte: that byte
    // becomes '?', never an invalid UTF-8 byte.
    char odd[3];
    memcpy(odd, gbk.data(), 3);
    EXPECT_EQ(Utf8Field(odd), "拒?");
    // A code byte above 0x7F never goes out as an invalid UTF-8 string.
    EXPECT_EQ(Utf8Char(gbk[0]), "?");
}

TEST(ExtText, DashedUuidIsAFreshVersion4Text) {
    std::string a = NewDashedUuid(), b = NewDashedUuid();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    for (size_t i = 0; i < a.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            EXPECT_EQ(a[i], '-') << a;
        } else {
            EXPECT_TRUE((a[i] >= '0' && a[i] <= '9') || (a[i] >= 'a' && a[i] <= 'f')) << a;
        }
    }
    EXPECT_EQ(a[14], '4') << a;
    EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos) << a;
}

}  // namespace
}  // namespace ext_test
}  // namespace ZOR
