// Text helpers: code-page conversion, splitting and trimming.
//
// The ANSI code page is CP936 (GBK), the code page of the user-visible
// structs; the wire carries UTF-8. Invalid or unmappable input becomes '?'
// and the conversion goes on. All functions are thread-safe.
//
// The CStr forms return a pointer into a per-thread buffer, one per
// direction: it stays valid until the next call of the same function on the
// same thread (or the thread's end); the other direction does not disturb it.
// Null or empty input gives a constant empty text and leaves the buffer alone.
//
//   strncpy(rsp.text, ec::Utf8ToAnsiCStr(msg.text().c_str()), sizeof(rsp.text) - 1);
#pragma once

#include <string>
#include <vector>

namespace ec {

std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
// The same for NUL-ended texts; null gives an empty result.
std::string Utf8ToAnsi(const char* utf8);
std::string AnsiToUtf8(const char* ansi);
const char* Utf8ToAnsiCStr(const char* utf8);
const char* AnsiToUtf8CStr(const char* ansi);

// Appends the pieces of `text` between `delim` characters to `list` (which is
// not emptied first). "a,b,,c" gives a, b, "", c; a trailing delimiter gives
// an empty last piece; an empty text gives one empty piece.
void SplitString(const std::string& text, char delim, std::vector<std::string>& list);

// Remove leading / trailing spaces (the space character only) in place.
std::string& TrimLeft(std::string& text);
std::string& TrimRight(std::string& text);

}  // namespace ec
