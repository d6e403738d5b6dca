// Text building and writing that a signal handler may use (internal): no
// allocation, no lock, only async-signal-safe calls.
//
//   char buf[256];
//   platform::SignalSafeText t(buf, sizeof buf);
//   t.Str("signal ").Dec(sig).Str("\n");
//   platform::WriteAll(fd, t.c_str(), t.size());
#pragma once

#include <errno.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Appends to a caller's buffer of `cap` bytes (cap > 0), always NUL-terminated;
// what does not fit is cut.
class SignalSafeText {
public:
    SignalSafeText(char* buf, size_t cap) : buf_(buf), cap_(cap) { buf_[0] = '\0'; }
    SignalSafeText& Str(const char* s) {
        while (*s != '\0' && len_ + 1 < cap_) buf_[len_++] = *s++;
        buf_[len_] = '\0';
        return *this;
    }
    SignalSafeText& Dec(long v, int width = 0) {
        char tmp[24];
        int n = 0;
        bool neg = v < 0;
        unsigned long u = neg ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
        do {
            tmp[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        while (n < width) tmp[n++] = '0';
        if (neg) tmp[n++] = '-';
        char out[24];
        for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
        out[n] = '\0';
        return Str(out);
    }
    SignalSafeText& Hex(uintptr_t v) {
        char out[2 + 2 * sizeof(v) + 1];
        out[0] = '0';
        out[1] = 'x';
        int n = 2;
        bool started = false;
        for (int shift = static_cast<int>(sizeof(v) * 8) - 4; shift >= 0; shift -= 4) {
            unsigned d = (v >> shift) & 0xF;
            if (d != 0 || started || shift == 0) {
                out[n++] = "0123456789abcdef"[d];
                started = true;
            }
        }
        out[n] = '\0';
        return Str(out);
    }
    const char* c_str() const { return buf_; }
    size_t size() const { return len_; }

private:
    char* buf_;
    size_t cap_;
    size_t len_ = 0;
};

// All of `n` bytes to `fd`, on through EINTR; stops at the first failure.
inline void WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

}  // namespace platform
