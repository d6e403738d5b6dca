#include "3rd_tdapi/session/caller_text.h"

#include <cstring>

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
