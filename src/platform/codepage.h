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

// The outcome of an exact conversion.
enum class ExactConversion { kDone, kNoConverter, kUnmappable };

// Like ConvertCodePage, for text that must not change on the way (a
// password, an id kept and sent again): a sequence that is invalid, has no
// form in the other code page or is cut off at the end stops the
// conversion with kUnmappable and its first byte's offset in *bad_at;
// *out is then empty, as it is with kNoConverter.
ExactConversion ConvertCodePageExact(CodePage from, const char* in, size_t n, std::string* out,
                                     size_t* bad_at);

// True when the n bytes are well-formed UTF-8 (no overlong form, no
// surrogate, nothing above U+10FFFF, no character cut off at the end).
bool IsValidUtf8(const char* text, size_t n);

// True when the calling thread can convert both ways, that is when the
// system's iconv knows CP936 (a system without the glibc gconv modules
// does not).
bool AnsiConverterAvailable();

// Tests: the iconv name the ANSI code page opens with; null restores CP936.
// A name iconv does not know stands for a machine without the converter.
// Every thread opens its converters again on its next conversion.
void SetAnsiCodePageNameForTesting(const char* name);

}  // namespace platform
