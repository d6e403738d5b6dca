#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <atomic>

namespace platform {
namespace {

constexpr const char* kAnsiName = "CP936";

// The test seam's name and its generation: a thread whose descriptors are
// of an older generation closes them and opens them again.
std::atomic<const char*> g_ansi_name{kAnsiName};
std::atomic<unsigned> g_generation{0};

class Converters {
public:
    ~Converters() { CloseAll(); }

    iconv_t Get(CodePage from) {
        const unsigned generation = g_generation.load(std::memory_order_acquire);
        if (generation != generation_) {
            CloseAll();
            generation_ = generation;
        }
        iconv_t& cd = cd_[from == CodePage::kUtf8 ? 0 : 1];
        if (cd == Invalid()) {
            const char* ansi = g_ansi_name.load(std::memory_order_acquire);
            cd = from == CodePage::kUtf8 ? iconv_open(ansi, "UTF-8") : iconv_open("UTF-8", ansi);
        }
        return cd;
    }

    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    void CloseAll() {
        for (iconv_t& cd : cd_) {
            if (cd != Invalid()) iconv_close(cd);
            cd = Invalid();
        }
    }

    iconv_t cd_[2] = {Invalid(), Invalid()};
    unsigned generation_ = 0;
};

thread_local Converters t_converters;

bool InRange(unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

// Length of the bad UTF-8 sequence at `p`, to be replaced by one '?'.
// A complete, well-formed character that the target cannot hold is skipped
// whole; otherwise the longest prefix that could still start a character
// (at least one byte) is skipped, so the bytes after it are read again.
size_t BadUtf8Length(const unsigned char* p, size_t n) {
    unsigned char c = p[0];
    size_t need;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    size_t i = 1;
    for (; i < need && i < n; ++i) {
        bool ok = i == 1 ? InRange(p[i], lo, hi) : InRange(p[i], 0x80, 0xBF);
        if (!ok) break;
    }
    return i;
}

// Length of the bad CP936 sequence at `p`: a lead byte followed by a byte in
// the trail range is taken as one (unmappable) character, anything else as a
// single bad byte.
size_t BadAnsiLength(const unsigned char* p, size_t n) {
    if (n >= 2 && InRange(p[0], 0x81, 0xFE) && InRange(p[1], 0x40, 0xFE) && p[1] != 0x7F) return 2;
    return 1;
}

}  // namespace

bool AnsiConverterAvailable() {
    return t_converters.Get(CodePage::kAnsi) != Converters::Invalid() &&
           t_converters.Get(CodePage::kUtf8) != Converters::Invalid();
}

void SetAnsiCodePageNameForTesting(const char* name) {
    g_ansi_name.store(name != nullptr ? name : kAnsiName, std::memory_order_release);
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

// The conversion; an exact one stops at the first bad sequence.
ExactConversion Convert(CodePage from, const char* in, size_t n, std::string* out, bool exact,
                        size_t* bad_at) {
    out->clear();
    iconv_t cd = t_converters.Get(from);
    if (cd == Converters::Invalid()) return ExactConversion::kNoConverter;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state

    // UTF-8 -> CP936 never grows; CP936 -> UTF-8 grows at most 3/2 (plus the
    // odd single byte that becomes three).
    out->resize(from == CodePage::kUtf8 ? n + 16 : n * 3 + 16);
    char* src = const_cast<char*>(in);
    size_t src_left = n;
    size_t used = 0;
    while (src_left > 0) {
        char* dst = &(*out)[used];
        size_t dst_left = out->size() - used;
        size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
        used = out->size() - dst_left;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out->resize(out->size() * 2);
            continue;
        }
        // EILSEQ (invalid or unmappable) or EINVAL (cut off at the end).
        if (exact) {
            if (bad_at != nullptr) *bad_at = static_cast<size_t>(src - in);
            out->clear();
            return ExactConversion::kUnmappable;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(src);
        size_t skip =
            from == CodePage::kUtf8 ? BadUtf8Length(p, src_left) : BadAnsiLength(p, src_left);
        if (skip > src_left) skip = src_left;
        if (used + 1 > out->size()) out->resize(out->size() * 2);
        (*out)[used++] = '?';
        src += skip;
        src_left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out->resize(used);
    return ExactConversion::kDone;
}

}  // namespace

bool ConvertCodePage(CodePage from, const char* in, size_t n, std::string* out) {
    return Convert(from, in, n, out, false, nullptr) == ExactConversion::kDone;
}

ExactConversion ConvertCodePageExact(CodePage from, const char* in, size_t n, std::string* out,
                                     size_t* bad_at) {
    return Convert(from, in, n, out, true, bad_at);
}

bool IsValidUtf8(const char* text, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        // BadUtf8Length takes a well-formed character whole: anything
        // shorter than the length its lead byte announces is bad.
        const size_t need = p[i] >= 0xF0 ? 4 : p[i] >= 0xE0 ? 3 : 2;
        if (p[i] < 0xC2 || p[i] > 0xF4 || BadUtf8Length(p + i, n - i) != need) return false;
        i += need;
    }
    return true;
}

}  // namespace platform
