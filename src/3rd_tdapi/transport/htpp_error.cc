/*
 * Keeps one error record per thread and maps transport codes to fixed texts. A linear search of
 * the code table gives the row. The row's UTF-8 text is handed out as is, or in its CP936 form.
 * The CP936 forms of every row are converted together the first time any CP936 text is asked for.
 * SetHtppErrorCode writes the CP936 text into the calling thread's record.
 */
#include "3rd_tdapi/transport/htpp_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace ZOR {
namespace {

thread_local HtppError tls_htpp_error{};

struct TextRow {
  int code;
  const char* utf8;
};

// Kept in UTF-8 here and handed out in CP936, like every Chinese text of the library.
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
    {14043, "网关返回超过最大连接数"},
};
constexpr const char* kUndefinedUtf8 = "未定义对应的错误消息";
constexpr size_t kRows = sizeof(kTexts) / sizeof(kTexts[0]);

// The CP936 forms, converted once on first use (thread-safe static init).
std::string Utf8ToCp936(const char* utf8) {
  std::string out;
  // When the conversion fails, the UTF-8 bytes themselves are returned, so every row still has a
  // text to hand out.
  if (!platform::ConvertCodePage(platform::CodePage::kUtf8, utf8, strlen(utf8), &out)) return utf8;
  return out;
}

// Holds one converted text per row of kTexts at the same index, so the row that RowOf finds also
// picks its CP936 form.
struct AnsiTable {
  std::string texts[kRows];
  std::string undefined;
  AnsiTable() {
    for (size_t i = 0; i < kRows; ++i) texts[i] = Utf8ToCp936(kTexts[i].utf8);
    undefined = Utf8ToCp936(kUndefinedUtf8);
  }
};

const AnsiTable& Ansi() {
  static const AnsiTable table;
  return table;
}

// Linear search where the first match wins, and -1 means the code has no row. For example, 14030
// lies between 14029 and 14043 and gets the undefined text.
int RowOf(int code) {
  for (size_t i = 0; i < kRows; ++i)
    if (kTexts[i].code == code) return static_cast<int>(i);
  return -1;
}

}  // namespace

HtppError* GetHtppError() { return &tls_htpp_error; }

void ClearHtppError() {
  tls_htpp_error.code = 0;
  tls_htpp_error.msg[0] = '\0';
}

// vsnprintf truncates to the 256-byte buffer and always NUL-terminates, so an over-long text keeps
// its first 255 bytes.
void SetHtppError(int32_t code, const char* fmt, ...) {
  tls_htpp_error.code = code;
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(tls_htpp_error.msg, sizeof(tls_htpp_error.msg), fmt, ap);
  va_end(ap);
}

// The text goes through "%s", so a percent sign inside it is never read as a format directive.
void SetHtppErrorCode(int32_t code) { SetHtppError(code, "%s", HtppErrorText(code)); }

const char* HtppErrorText(int code) {
  int row = RowOf(code);
  return row < 0 ? Ansi().undefined.c_str() : Ansi().texts[row].c_str();
}

const char* HtppErrorTextUtf8(int code) {
  int row = RowOf(code);
  return row < 0 ? kUndefinedUtf8 : kTexts[row].utf8;
}

}  // namespace ZOR
