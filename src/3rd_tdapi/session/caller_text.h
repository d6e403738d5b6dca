// Caller text on the wire (internal).
//
// The char arrays of the request structs hold text in the ANSI code page
// (CP936); a protobuf string field must hold UTF-8, or the receiver refuses
// the whole message. Every text that goes from a caller into a string field
// goes through Utf8Field / Utf8Text / Utf8Arg / Utf8Char (or AssignField /
// AssignUtf8, which write into a field's kept storage):
//   - a char array is read within its declared width (an array without NUL
//     is read as its full width, never past it);
//   - ASCII text is copied as it is (a plain bounded copy, no conversion);
//   - anything else is converted from CP936 to UTF-8 (a byte that is no
//     CP936 character, such as a lead byte cut off at the end of the array,
//     becomes '?'). The converter's presence is checked once, by Login,
//     which refuses a machine that has none; a thread that still cannot
//     open one sends '?' for every byte above 0x7F.
// Text the session keeps from the caller and sends again (the password, the
// account, the system id, the terminal text) is checked at login with
// TryUtf8Text: a byte that is no CP936 text refuses the call instead of
// going out as '?' in every later request. The session keeps the UTF-8
// form made there; a buffer that holds such a form is at least Utf8Width
// of the caller's array wide.
// RawField gives the caller's bytes unconverted, for checks, lookups and
// error texts only; it never feeds a string field.
// Text the session kept from the server's answers (customer id, user code,
// token, server id, shareholder accounts) is already UTF-8: it goes back
// byte for byte through KeptField / AssignKept, never converted again. The
// application gets those texts in ANSI (server_text.h); a request array that
// may hold such a copy handed back goes through the session's
// PassedBackField, which sends the kept original for it (or refuses a copy
// that stands for several kept texts that differ).
//
//   msg.set_cl_order_id(Utf8Field(req->cl_order_id));
//   msg.set_code(Utf8Text(parts[1]));
//   msg.set_counter_order_id(Utf8Arg(order_id));   // a const char* argument
//   msg.set_qry_direct(Utf8Char(req->qry_direct));
#pragma once

#include <cstddef>
#include <string>

#include "platform/codepage.h"

namespace ZOR {

// Length of a caller's char array, read within its declared width.
template <size_t N>
inline size_t FieldLen(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return n;
}

// Bytes a buffer needs for the UTF-8 form of a caller's char array of
// `width` bytes (read as its full width when it holds no NUL): a CP936 byte
// never takes more than 3 UTF-8 bytes, plus the NUL.
constexpr size_t Utf8Width(size_t width) { return 3 * width + 1; }

// The CP936 -> UTF-8 conversion of text that holds a byte above 0x7F.
void ConvertAnsiToUtf8(const char* text, size_t n, std::string* out);

// The exact UTF-8 form of caller text that goes out unchanged or not at
// all, never with '?' in place of a character (a password, the texts the
// session keeps and sends again): kDone with *out; otherwise *out is empty:
// kNoConverter when this thread cannot open the converter, kUnmappable when
// a byte is no CP936 text (an invalid byte, a lead byte cut off at the end;
// *bad_at its offset).
platform::ExactConversion TryUtf8Text(const std::string& text, std::string* out, size_t* bad_at);

// The exact UTF-8 form of caller text (TryUtf8Text) into *out, or the call
// refused: 14001 "Invalid param, <name> holds a byte that is not CP936 text
// (offset N)", or 14008 with `no_converter` when this thread cannot open
// the converter; the text goes into the calling thread's ErrorInfo and
// never shows the bytes (they may be a password).
int RequireUtf8Text(const char* name, const std::string& text, std::string* out, const char* no_converter);

// True when none of the n bytes is above 0x7F.
inline bool IsAscii(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

// The UTF-8 form of n bytes of caller text, written into *out (its storage
// is reused): ASCII is a plain copy.
inline void AssignUtf8(std::string* out, const char* text, size_t n) {
    if (IsAscii(text, n)) {
        out->assign(text, n);
    } else {
        ConvertAnsiToUtf8(text, n, out);
    }
}

// A caller's char array into a string field (*out keeps its storage).
template <size_t N>
inline void AssignField(std::string* out, const char (&field)[N]) {
    AssignUtf8(out, field, FieldLen(field));
}

// A caller's char array as the UTF-8 text of a string field.
template <size_t N>
inline std::string Utf8Field(const char (&field)[N]) {
    std::string out;
    AssignUtf8(&out, field, FieldLen(field));
    return out;
}

// Caller text already read within its width (a part of a checked symbol, a
// piece of a list). A char array goes through Utf8Field, never here.
std::string Utf8Text(const std::string& text);
template <size_t N>
std::string Utf8Text(const char (&field)[N]) = delete;

// A NUL-ended text argument of an operation (null reads as "").
std::string Utf8Arg(const char* text);

// A one-character code as the text of a string field: exactly that one
// character when it is ASCII (NUL included: a one-byte string holding NUL),
// converted like any text when it is above 0x7F.
std::string Utf8Char(char c);

// A caller's char array as its raw bytes within the width: for checks,
// lookups and error texts, never for a string field.
template <size_t N>
inline std::string RawField(const char (&field)[N]) {
    return std::string(field, FieldLen(field));
}

// A login-block array that holds text from the server's answers (UTF-8 as
// received), as the text of a string field: byte for byte.
template <size_t N>
inline std::string KeptField(const char (&field)[N]) {
    return std::string(field, FieldLen(field));
}
template <size_t N>
inline void AssignKept(std::string* out, const char (&field)[N]) {
    out->assign(field, FieldLen(field));
}

// Copies server text (UTF-8) into an array (the login block, the error texts
// of MicroServiceRsp): as much as the array holds with its NUL, cut before a
// character that would not fit whole, so that what goes back to the server
// or to the application stays valid UTF-8.
void CopyServerText(char* dst, size_t width, const std::string& utf8);
template <size_t N>
inline void CopyServerText(char (&dst)[N], const std::string& utf8) {
    CopyServerText(dst, N, utf8);
}

// The length of `len` bytes of UTF-8 cut to at most `max` bytes, before a
// character that would not fit whole (at most 3 bytes go: no character is
// longer).
size_t Utf8CutLen(const char* utf8, size_t len, size_t max);

// The length of `len` bytes of ANSI (CP936) text cut to at most `max` bytes,
// before a double-byte character that would not fit whole, so that no lone
// lead byte ends it. A trail byte can look like a lead byte, so the
// characters are counted from the start; only a text longer than `max` is
// read.
size_t AnsiCutLen(const char* ansi, size_t len, size_t max);

}  // namespace ZOR
