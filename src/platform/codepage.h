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

// True when the calling thread can convert both ways, that is when the
// system's iconv knows CP936 (a system without the glibc gconv modules
// does not).
bool AnsiConverterAvailable();

// Tests: the iconv name the ANSI code page opens with; null restores CP936.
// A name iconv does not know stands for a machine without the converter.
// Every thread opens its converters again on its next conversion.
void SetAnsiCodePageNameForTesting(const char* name);

}  // namespace platform
