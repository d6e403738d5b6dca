/*
 * Converts text between the UTF-8 and ANSI code pages through the platform converter, and splits
 * and trims std::string values. The std::string forms build a fresh result through Convert, which
 * gives an empty string for empty input or when the converter reports failure. The CStr forms
 * convert straight into one thread-local buffer per direction and return its c_str.
 */
#include "ec/text.h"

#include <cstring>

#include "platform/codepage.h"

namespace ec {
namespace {

thread_local std::string tls_ansi_text;  // results of Utf8ToAnsiCStr
thread_local std::string tls_utf8_text;  // results of AnsiToUtf8CStr

std::string Convert(platform::CodePage from, const char* text, size_t n) {
    std::string out;
    // Empty input returns before the converter is called, so it never sees zero bytes.
    if (n == 0) return out;
    // Whatever the converter wrote before reporting failure is dropped, so a failure reads as an
    // empty result.
    if (!platform::ConvertCodePage(from, text, n, &out)) out.clear();
    return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string& utf8) {
    return Convert(platform::CodePage::kUtf8, utf8.data(), utf8.size());
}

std::string AnsiToUtf8(const std::string& ansi) {
    return Convert(platform::CodePage::kAnsi, ansi.data(), ansi.size());
}

std::string Utf8ToAnsi(const char* utf8) {
    return utf8 == nullptr ? std::string() : Convert(platform::CodePage::kUtf8, utf8, strlen(utf8));
}

std::string AnsiToUtf8(const char* ansi) {
    return ansi == nullptr ? std::string() : Convert(platform::CodePage::kAnsi, ansi, strlen(ansi));
}

const char* Utf8ToAnsiCStr(const char* utf8) {
    // Returns a literal, so the thread-local buffer and any earlier result pointing into it stay
    // untouched.
    if (utf8 == nullptr || utf8[0] == '\0') return "";
    if (!platform::ConvertCodePage(platform::CodePage::kUtf8, utf8, strlen(utf8), &tls_ansi_text)) {
        tls_ansi_text.clear();
    }
    return tls_ansi_text.c_str();
}

const char* AnsiToUtf8CStr(const char* ansi) {
    if (ansi == nullptr || ansi[0] == '\0') return "";
    if (!platform::ConvertCodePage(platform::CodePage::kAnsi, ansi, strlen(ansi), &tls_utf8_text)) {
        tls_utf8_text.clear();
    }
    return tls_utf8_text.c_str();
}

void SplitString(const std::string& text, char delim, std::vector<std::string>& list) {
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(delim, start);
        if (pos == std::string::npos) {
            list.push_back(text.substr(start));
            return;
        }
        list.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string& TrimLeft(std::string& text) {
    size_t first = text.find_first_not_of(' ');
    // When the text is empty or all spaces, find_first_not_of gives npos and the whole text is
    // erased.
    text.erase(0, first == std::string::npos ? text.size() : first);
    return text;
}

std::string& TrimRight(std::string& text) {
    size_t last = text.find_last_not_of(' ');
    // Erasing from last + 1 keeps the last non-space character; npos (all spaces or empty) erases
    // everything from 0.
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

}  // namespace ec
