// What the generated touching callback objects (spi_touch.h, written by
// gen_spi_touch.py) do with what they receive: read every member of every
// struct, once, so that AddressSanitizer sees a read outside the struct and
// UBSan an invalid bool, and insist that every char array holds its NUL.
// Calls keeps the callbacks of one envelope and checks the list ending that
// every answer keeps: exactly one call with is_last, and it is the last one
// (where an interface has endings that mark no call, at most one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace fuzz {

inline volatile uint64_t g_touch_sink;

// A broken rule stops the run; with ZOR_FUZZ_KEEP_GOING set it is only
// printed (to list every finding of a corpus at once).
inline void Fail(const std::string& what) {
    static const bool keep_going = std::getenv("ZOR_FUZZ_KEEP_GOING") != nullptr;
    std::fprintf(stderr, "trading fuzz: %s\n", what.c_str());
    if (!keep_going) std::abort();
}

// A text the library wrote: NUL-terminated within its array.
template <size_t N>
void Text(const char (&text)[N], const char* where) {
    if (std::memchr(text, 0, N) == nullptr) Fail(std::string("unterminated text in ") + where);
}

template <typename T>
void Value(const T& v) {
    if constexpr (std::is_floating_point_v<T>) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        g_touch_sink = g_touch_sink + bytes[0];
    } else {
        const T copy = v;  // a bool outside 0/1 shows here under UBSan
        g_touch_sink = g_touch_sink + static_cast<uint64_t>(copy);
    }
}

// A buffer the library points into, with its length: every byte readable.
template <typename N>
void Bytes(const char* p, N len, const char* where) {
    if (len < 0 || (len > 0 && p == nullptr))
        Fail(std::string("bad buffer length in ") + where + ": " + std::to_string(len));
    unsigned sum = 0;
    for (N i = 0; i < len; ++i) sum += static_cast<unsigned char>(p[i]);
    g_touch_sink = g_touch_sink + sum;
}

// Callback arguments: a text (pos_str) is read to its NUL, numbers are read;
// spi_touch.h adds the structs, touched through their pointers.
inline void Arg(const char* text) {
    if (text != nullptr) g_touch_sink = g_touch_sink + std::strlen(text);
}
template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
void Arg(T v) {
    Value(v);
}

// The callbacks of one envelope.
class Calls {
public:
    struct Call {
        const char* name;
        bool has_last;
        bool is_last;
        int errcode;
        bool pos_empty;
    };

    // `error` and `pos_str` may be null (the callback has none).
    template <typename E>
    void Add(const char* name, bool has_last, bool is_last, const E* error, const char* pos_str) {
        Call c{name, has_last, is_last, error != nullptr ? error->errcode : 0,
               pos_str == nullptr || pos_str[0] == '\0'};
        calls_.push_back(c);
    }
    void Add(const char* name, bool has_last, bool is_last, std::nullptr_t, const char* pos_str) {
        calls_.push_back(Call{name, has_last, is_last, 0, pos_str == nullptr || pos_str[0] == '\0'});
    }

    // Whether every list answer must mark one call is_last; the option
    // interface's streamed and always-false lists mark none.
    bool require_last = true;

    void Begin() { calls_.clear(); }
    size_t size() const { return calls_.size(); }

    // After an envelope of `msgtype`: the list ending, and no position text
    // with an answer that did not parse.
    void Check(int msgtype) const {
        int lasts = 0;
        const Call* final_listed = nullptr;
        for (const Call& c : calls_) {
            if (c.errcode == 14006 && !c.pos_empty)
                Fail("msgtype " + std::to_string(msgtype) + ": " + c.name +
                     " passes a pos_str with an answer that does not parse");
            if (!c.has_last) continue;
            lasts += c.is_last;
            final_listed = &c;
        }
        if (final_listed == nullptr || (lasts == 0 && !require_last)) return;
        if (lasts != 1 || !final_listed->is_last)
            Fail("msgtype " + std::to_string(msgtype) + ": " + final_listed->name + " made " +
                 std::to_string(calls_.size()) + " calls of which " + std::to_string(lasts) +
                 " carry is_last" + (final_listed->is_last ? "" : ", not the last one"));
    }

private:
    std::vector<Call> calls_;
};

}  // namespace fuzz
