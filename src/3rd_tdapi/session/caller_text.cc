#include "3rd_tdapi/session/caller_text.h"

#include <algorithm>
#include <cstring>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/transport/logger.h"
#include "platform/codepage.h"

namespace ZOR {

void ConvertAnsiToUtf8(const char* text, size_t n, std::string* out) {
    if (platform::ConvertCodePage(platform::CodePage::kAnsi, text, n, out)) return;
    // Login refuses a machine without the converter, so this is a thread
    // that could not open one (no descriptors or memory left). The text
    // still goes out readable and as long as it was, each byte above 0x7F
    // as '?' (as an unmappable byte is), never silently emptied.
    out->assign(text, n);
    for (char& c : *out) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    ZLOG_ERROR("No CP936 converter on this thread, {} bytes of text sent with '?' for each byte above 0x7F", n);
}

platform::ExactConversion TryUtf8Text(const std::string& text, std::string* out, size_t* bad_at) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return platform::ConvertCodePageExact(platform::CodePage::kAnsi, text.data(), text.size(), out, bad_at);
    }
    out->assign(text);
    return platform::ExactConversion::kDone;
}

int RequireUtf8Text(const char* name, const std::string& text, std::string* out, const char* no_converter) {
    size_t bad_at = 0;
    switch (TryUtf8Text(text, out, &bad_at)) {
        case platform::ExactConversion::kDone:
            return 0;
        case platform::ExactConversion::kUnmappable:
            return RaiseError(kErrInvalidParam, "Invalid param, %s holds a byte that is not CP936 text (offset %zu)",
                              name, bad_at);
        case platform::ExactConversion::kNoConverter:
            break;
    }
    return RaiseError(kErrInitFailed, "%s", no_converter);
}

size_t Utf8CutLen(const char* utf8, size_t len, size_t max) {
    if (len <= max) return len;
    // The first byte left out continues a character: that character goes too.
    size_t n = max;
    for (int back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80; ++back) --n;
    return n;
}

size_t AnsiCutLen(const char* ansi, size_t len, size_t max) {
    if (len <= max) return len;
    size_t n = 0;
    while (n < max) {
        const auto c = static_cast<unsigned char>(ansi[n]);
        // 0x81..0xFE leads a two-byte character; 0x80 (the euro sign) and
        // ASCII stand alone.
        const size_t width = c >= 0x81 && c <= 0xFE ? 2 : 1;
        if (n + width > max) break;
        n += width;
    }
    return n;
}

void CopyServerText(char* dst, size_t width, const std::string& utf8) {
    if (width == 0) return;
    // A NUL ends the text, as in every copy into a char array. One byte past
    // the room tells whether the last character fits whole: nothing further
    // is read, however long the text.
    const size_t len = strnlen(utf8.c_str(), std::min(utf8.size(), width));
    const size_t n = Utf8CutLen(utf8.data(), len, width - 1);
    memcpy(dst, utf8.data(), n);
    dst[n] = '\0';
}

std::string Utf8Text(const std::string& text) {
    std::string out;
    AssignUtf8(&out, text.data(), text.size());
    return out;
}

std::string Utf8Arg(const char* text) {
    std::string out;
    if (text != nullptr) AssignUtf8(&out, text, strlen(text));
    return out;
}

std::string Utf8Char(char c) {
    std::string out;
    AssignUtf8(&out, &c, 1);
    return out;
}

}  // namespace ZOR
