// Conversion between UTF-8 and the ANSI code page of a Chinese Windows
// (CP936, a superset of GBK), the code page of every text field in the
// user-visible structs.
//
// Each thread keeps one iconv descriptor per direction, opened on its first
// conversion and closed when the thread ends, so conversions from many
// threads never share state. Like the Windows conversion functions, an invalid
// or unmappable input sequence becomes one '?' and the conversion goes on.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class CodePage { kUtf8, kAnsi };

// Converts `n` bytes from `from` to the other code page into `*out`
// (replacing its contents). Returns false, with `*out` empty, only when the
// converter cannot be opened.
bool ConvertCodePage(CodePage from, const char* in, size_t n, std::string* out);

}  // namespace platform
