/*
 * Keeps the fixed texts of the library's codes and the per-thread error record, and fills
 * ErrorInfo records. Texts are stored once in UTF-8. ErrorText hands out the CP936 forms,
 * converted on first use into a static table, and ErrorTextUtf8 hands out the stored ones; RowOf
 * picks the row for both. RaiseError and FormatErrorInfo format into a buffer one byte larger than
 * errmsg and pass it through CopyAnsiText, so the CP936 cut decides where a long text ends.
 * RaiseError also writes the calling thread's record and logs the text.
 */
#include "3rd_tdapi/session/error_info.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "3rd_tdapi/transport/logger.h"
#include "platform/codepage.h"

namespace ZOR {
namespace {

// One record per thread, zero-initialised, so a thread's first GetLastErrorInfo sees code 0 and an
// empty text.
thread_local ErrorInfo tls_error_info{};

struct TextRow {
    int code;
    const char* utf8;
};

// Kept in UTF-8 in the source and handed out in CP936.
constexpr TextRow kTexts[] = {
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
};
constexpr const char* kUndefinedUtf8 = "未定义对应的错误消息";
// Row count taken from the table itself; the static_assert below ties it to RowOf's arithmetic.
constexpr size_t kRows = sizeof(kTexts) / sizeof(kTexts[0]);

std::string ToAnsi(const char* utf8) {
    std::string out;
    // A failed conversion yields an empty text rather than a partial one.
    if (!platform::ConvertCodePage(platform::CodePage::kUtf8, utf8, strlen(utf8), &out))
        out.clear();
    return out;
}

// The CP936 forms, converted once on first use (thread-safe static init).
struct AnsiTable {
    std::string texts[kRows];
    std::string undefined;
    // Converts every row in table order, so texts[i] is always the CP936 form of kTexts[i].
    AnsiTable() {
        for (size_t i = 0; i < kRows; ++i) texts[i] = ToAnsi(kTexts[i].utf8);
        undefined = ToAnsi(kUndefinedUtf8);
    }
};

const AnsiTable& Ansi() {
    // Built on the first ErrorText call and reused after that, so the pointers ErrorText returns
    // stay valid for the process's life.
    static const AnsiTable table;
    return table;
}

// Maps a code to its table row, or -1 when the table has none. For example 14005 gives 14005 -
// 14000 + 1 = 6, while 14044 or 1 gives -1.
int RowOf(int code) {
    if (code == 0) return 0;
    // Rows 1.. hold 14000..14043 in order.
    if (code >= 14000 && code <= 14043) return code - 14000 + 1;
    return -1;
}

static_assert(kRows == 45, "the table holds 0 and 14000..14043");

}  // namespace

const char* ErrorText(int code) {
    int row = RowOf(code);
    return row < 0 ? Ansi().undefined.c_str() : Ansi().texts[row].c_str();
}

const char* ErrorTextUtf8(int code) {
    int row = RowOf(code);
    return row < 0 ? kUndefinedUtf8 : kTexts[row].utf8;
}

ErrorInfo* GetLastErrorInfo() { return &tls_error_info; }

void ClearLastError() {
    tls_error_info.errcode = 0;
    tls_error_info.errmsg[0] = '\0';
}

// Reads src only up to size-1 bytes or its NUL, whichever comes first. A null src leaves dst
// empty, and size 0 writes nothing. Example: size 4 with src "abcdef" gives "abc".
void CopyText(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    size_t n = 0;
    if (src != nullptr) {
        while (n + 1 < size && src[n] != '\0') ++n;
        memcpy(dst, src, n);
    }
    dst[n] = '\0';
}

void CopyAnsiText(char* dst, size_t size, const char* ansi) {
    if (size == 0) return;
    // One byte past the room tells whether the last character fits whole.
    const size_t len = ansi != nullptr ? strnlen(ansi, size) : 0;
    // AnsiCutLen chooses how many of those bytes fit in size-1 without splitting a double-byte
    // character; a null text has len 0.
    const size_t n = AnsiCutLen(ansi, len, size - 1);
    if (n > 0) memcpy(dst, ansi, n);
    dst[n] = '\0';
}

void SetErrorInfo(ErrorInfo* err, int code, const char* text) {
    err->errcode = code;
    CopyAnsiText(err->errmsg, text);
}

namespace {

// The formatted text into errmsg, cut as CopyAnsiText cuts: formatted with
// one byte more than errmsg holds, which shows whether its last character
// fits whole.
void FormatErrorText(ErrorInfo* err, const char* fmt, va_list ap) {
    // Room for errmsg plus one byte. vsnprintf truncates and terminates, so CopyAnsiText can see
    // that more text followed the last byte that fits.
    char text[sizeof(err->errmsg) + 1];
    vsnprintf(text, sizeof(text), fmt, ap);
    CopyAnsiText(err->errmsg, text);
}

}  // namespace

void FormatErrorInfo(ErrorInfo* err, int code, const char* fmt, ...) {
    err->errcode = code;
    va_list ap;
    va_start(ap, fmt);
    FormatErrorText(err, fmt, ap);
    va_end(ap);
}

int RaiseError(int code, const char* fmt, ...) {
    // Always the calling thread's record, unlike FormatErrorInfo, which writes the record it is
    // given.
    ErrorInfo* err = &tls_error_info;
    err->errcode = code;
    va_list ap;
    va_start(ap, fmt);
    FormatErrorText(err, fmt, ap);
    va_end(ap);
    // Logs the text as cut into errmsg, not the full formatted text.
    ZLOG_ERROR("{}", err->errmsg);
    return code;
}

}  // namespace ZOR
