#include "3rd_tdapi/session/caller_text.h"

#include <cstring>

#include "platform/codepage.h"

namespace ZOR {

void ConvertAnsiToUtf8(const char* text, size_t n, std::string* out) {
    // Without a converter nothing is sent that the receiver cannot read.
    if (!platform::ConvertCodePage(platform::CodePage::kAnsi, text, n, out)) out->clear();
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
