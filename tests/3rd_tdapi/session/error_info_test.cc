#include "3rd_tdapi/session/error_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/record_converters.h"
#include "session_fixture.h"

namespace ZOR {
namespace {

using testing_support::RunCommand;

struct TextCase {
    int code;
    const char* utf8;
};

// The texts as the error table lists them, independent of the library's copy.
const TextCase kTexts[] = {
    {0, "成功"},
    {14000, "系统内部错误"},
    {14001, "参数非法"},
    {14002, "网络超时"},
    {14003, "消息发送失败"},
    {14004, "非法协议包"},
    {14005, "打包失败"},
    {14006, "解包失败"},
    {14007, "内存不够"},
    {14008, "客户端初始化错误"},
    {14009, "客户端未连接"},
    {14010, "客户端登录网关失败"},
    {14011, "客户端未初始化"},
    {14012, "网关返回路由失败"},
    {14013, "网关返回逻辑错误"},
    {14014, "网关返回关键字段错误"},
    {14015, "网关返回解析错误"},
    {14016, "用户不在白名单内"},
    {14017, "用户没配任何柜台"},
    {14018, "用户的接入IP地址错误"},
    {14019, "用户的接入MAC地址错误"},
    {14020, "未查到数据或全部数据查询完毕"},
    {14021, "证书文件不存在"},
    {14022, "网关返回不能处理此消息"},
    {14023, "网关返回流量超限，阻断此消息"},
    {14024, "交易账号被禁用"},
    {14025, "网关返回客户端连接ID非法"},
    {14026, "网关返回客户端连接ID已被使用"},
    {14027, "超过最大条数限制"},
    {14028, "请求序号一段时间内需唯一"},
    {14029, "接口版本低于最低版本要求"},
    {14030, "不支持此功能"},
    {14031, "传入的对象内存不够"},
    {14032, "未获取到股东账号"},
    {14033, "查询账号核心号失败"},
    {14034, "客户端登录账号失败"},
    {14035, "查询账号核心号返回的数据不对"},
    {14036, "微服务返回调用失败"},
    {14037, "微服务返回业务错误"},
    {14038, "修改密码后获取新密码失败"},
    {14039, "修改密码后获取用户代码失败"},
    {14040, "未获取到用户代码"},
    {14041, "同一个API对象已成功绑定一个资金账号时，不能再使用其他账号登录"},
    {14042, "应答数据为空，应答数据包有问题"},
    {14043, "网关返回超过最大连接数"},
    // Codes outside the table.
    {14044, "未定义对应的错误消息"},
    {-1, "未定义对应的错误消息"},
    {13999, "未定义对应的错误消息"},
    {1025, "未定义对应的错误消息"},
};

TEST(ErrorText, EveryCodeIsTheIconvCp936FormOfItsText) {
    // One iconv run over all texts, one per line.
    std::string input;
    for (const TextCase& c : kTexts) input += std::string(c.utf8) + "\n";
    int status = -1;
    std::string cp936 = RunCommand("iconv -f UTF-8 -t CP936", input, &status);
    ASSERT_EQ(status, 0);
    size_t pos = 0;
    for (const TextCase& c : kTexts) {
        size_t nl = cp936.find('\n', pos);
        ASSERT_NE(nl, std::string::npos);
        std::string expected = cp936.substr(pos, nl - pos);
        pos = nl + 1;
        EXPECT_EQ(std::string(ErrorText(c.code)), expected) << "code " << c.code;
        EXPECT_STREQ(ErrorTextUtf8(c.code), c.utf8) << "code " << c.code;
    }
}

TEST(ErrorInfoRecord, EachThreadStartsEmptyAndKeepsItsOwn) {
    RaiseError(14001, "main thread failure");
    ErrorInfo seen{-5, "x"};
    std::thread t([&] {
        seen = *GetLastErrorInfo();
        RaiseError(14009, "other thread");
    });
    t.join();
    EXPECT_EQ(seen.errcode, 0);
    EXPECT_STREQ(seen.errmsg, "");
    EXPECT_EQ(GetLastErrorInfo()->errcode, 14001);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "main thread failure");
    ClearLastError();
    EXPECT_EQ(GetLastErrorInfo()->errcode, 0);
    EXPECT_STREQ(GetLastErrorInfo()->errmsg, "");
}

TEST(ErrorInfoRecord, LongTextsAreCutTo256Characters) {
    std::string long_text(300, 'x');
    EXPECT_EQ(RaiseError(14001, "%s", long_text.c_str()), 14001);
    EXPECT_EQ(strlen(GetLastErrorInfo()->errmsg), 256u);

    ErrorInfo e;
    memset(&e, 'z', sizeof(e));
    SetErrorInfo(&e, 7, long_text.c_str());
    EXPECT_EQ(e.errcode, 7);
    EXPECT_EQ(std::string(e.errmsg), std::string(256, 'x'));
    SetErrorInfo(&e, 8, nullptr);
    EXPECT_STREQ(e.errmsg, "");
}

// ANSI text that the library writes into the application's structs (error
// texts, an answer's message and name) is cut before a double-byte character
// that does not fit whole: never a lone lead byte at the end. The texts are
// UTF-8 (as from the server) or already ANSI (as given to the error writers);
// iconv gives the expected ANSI of the characters that fit.
TEST(AnsiText, CutBeforeADoubleByteCharacterThatDoesNotFit) {
    {
        std::lock_guard<std::mutex> lock(SessionProcess().login_mutex);
        MarketCodeTable();  // for the record converters' instruments
    }
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    auto ansi = [](const std::string& utf8) {
        int status = -1;
        std::string out = RunCommand("iconv -f UTF-8 -t CP936", utf8, &status);
        EXPECT_EQ(status, 0) << utf8;
        return out;
    };
    struct Writer {
        const char* name;
        size_t room;  // bytes of text the array holds
        // Writes a UTF-8 text the way the library writes it; gives the array.
        std::function<std::string(const std::string& utf8)> write;
    };
    const Writer writers[] = {
        {"SetErrorInfo", 256,
         [&](const std::string& utf8) {
             ErrorInfo e{};
             SetErrorInfo(&e, 1, ansi(utf8).c_str());
             return std::string(e.errmsg);
         }},
        {"FormatErrorInfo", 256,
         [&](const std::string& utf8) {
             ErrorInfo e{};
             FormatErrorInfo(&e, 1, "%s", ansi(utf8).c_str());
             return std::string(e.errmsg);
         }},
        {"RaiseError", 256,
         [&](const std::string& utf8) {
             RaiseError(1, "%s", ansi(utf8).c_str());
             return std::string(GetLastErrorInfo()->errmsg);
         }},
        {"OrderDetail.msg", sizeof(OrderDetail::msg) - 1,
         [](const std::string& utf8) {
             biz_adapter::OrderStatusDetail in;
             in.set_msg(utf8);
             OrderDetail out{};
             FillOrderDetail(in, &out);
             return std::string(out.msg);
         }},
        {"TradeDetail.name", sizeof(TradeDetail::name) - 1,
         [](const std::string& utf8) {
             biz_adapter::MatchPushDetail in;
             in.set_name(utf8);
             TradeDetail out{};
             FillTradeDetail(in, &out);
             return std::string(out.name);
         }},
    };
    for (const Writer& w : writers) {
        const int fit = static_cast<int>(w.room) / 2;  // double-byte characters that fit
        // {text, what must be kept of it}
        const std::pair<std::string, std::string> cases[] = {
            // One byte more: the last character would straddle the end.
            {"a" + repeat("张", fit), "a" + repeat("张", fit - 1)},
            // The euro sign is one byte in CP936: counted from the start, the
            // characters after it are still found whole.
            {"€" + repeat("张", fit), "€" + repeat("张", fit - 1)},
            {"€€" + repeat("张", fit), "€€" + repeat("张", fit - 1)},
            // Exactly full, and longer by whole characters: nothing is split.
            {repeat("张", fit), repeat("张", fit)},
            {repeat("张", fit + 3), repeat("张", fit)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(w.name) + " of " + std::to_string(c.first.size()) + " bytes");
            EXPECT_EQ(w.write(c.first), ansi(c.second));
        }
    }
}

TEST(CallerText, UnterminatedArraysAreReadWithinTheirWidth) {
    struct {
        char field[4];
        char after[4];
    } s;
    memcpy(s.field, "ABCD", 4);
    memcpy(s.after, "EFG", 4);
    EXPECT_EQ(FieldLen(s.field), 4u);
    EXPECT_EQ(RawField(s.field), "ABCD");
    EXPECT_EQ(Utf8Field(s.field), "ABCD");
    char dst[3];
    CopyText(dst, s.field);
    EXPECT_STREQ(dst, "AB");
}

}  // namespace
}  // namespace ZOR
