/*
 * Parses the key:value initialisation text into InitFields. ParseInitText scans the characters
 * once, gathering a key and a value into bounded buffers. It passes each finished pair to Apply,
 * which recognises the host, port, connect-mode and credential keys. ConnectModeOf maps mode names
 * without regard to case.
 */
#include "marketdata/init_text.h"

#include <strings.h>

#include <cstring>

namespace md {
namespace {

// Copies at most width - 1 characters and always terminates the result; for example, a
// 30-character password in a 24-byte field keeps 23.
void CopyCut(char* dst, size_t width, const char* src) {
    size_t n = strnlen(src, width - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

uint16_t PortOf(const char* v) {
    if (!*v) return 0;
    uint32_t n = 0;
    for (const char* p = v; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        n = n * 10 + static_cast<uint32_t>(*p - '0');
        // Checked after every digit, so n stays at most 65535 before the next multiply; "65536"
        // gives 0 while "0065535" gives 65535.
        if (n > 65535) return 0;
    }
    return static_cast<uint16_t>(n);
}

void Apply(const char* key, const char* value, InitFields* f) {
    // Keys ip0, ip1, port0 and port1 are built per server index. A matching key sets its has_ flag
    // even when the value is empty or the port reads as 0.
    for (int i = 0; i < 2; ++i) {
        const char ip[] = {'i', 'p', static_cast<char>('0' + i), 0};
        const char port[] = {'p', 'o', 'r', 't', static_cast<char>('0' + i), 0};
        if (std::strcmp(key, ip) == 0) {
            f->has_host[i] = true;
            CopyCut(f->host[i], sizeof f->host[i], value);
            return;
        }
        if (std::strcmp(key, port) == 0) {
            f->has_port[i] = true;
            f->port[i] = PortOf(value);
            return;
        }
    }
    if (std::strcmp(key, "connect_mode") == 0) {
        int m = ConnectModeOf(value);
        // An unknown mode name leaves both mode and has_mode as they were.
        if (m >= 0) {
            f->has_mode = true;
            f->mode = m;
        }
    } else if (std::strcmp(key, "username") == 0) {
        f->has_user = true;
        CopyCut(f->user, sizeof f->user, value);
    } else if (std::strcmp(key, "password") == 0) {
        f->has_password = true;
        CopyCut(f->password, sizeof f->password, value);
    }
}

}  // namespace

// Linear, case-insensitive lookup in a fixed table.
int ConnectModeOf(const char* name) {
    static const struct {
        const char* name;
        int mode;
    } kModes[] = {{"NR", 0},      {"LNK", 1},    {"SRCMCB", 4},
                  {"FPGAMCB", 5}, {"TACMCB", 6}, {"MDGWMCB", 7}};
    for (const auto& m : kModes) {
        if (strcasecmp(name, m.name) == 0) return m.mode;
    }
    return -1;
}

void ParseInitText(const char* text, InitFields* out) {
    if (!text) return;
    const char* p = std::strchr(text, '{');
    if (!p) return;
    char key[kInitKeyBuf];
    char value[kInitValueBuf];
    size_t klen = 0, vlen = 0;
    bool in_value = false, open = true;
    for (++p; *p; ++p) {
        char c = *p;
        if (c == ' ' || c == '\n' || c == '"') continue;
        // A '{' inside the text discards the pair being gathered.
        if (c == '{') {  // a new key
            klen = vlen = 0;
            in_value = false;
            open = true;
            continue;
        }
        if (c == '|' || c == '}') {
            key[klen] = '\0';
            value[vlen] = '\0';
            // A pair without ':' is dropped, while a key with ':' and an empty value is still
            // applied.
            if (in_value) Apply(key, value, out);
            klen = vlen = 0;
            in_value = false;
            if (c == '}') {
                open = false;
                break;
            }
            continue;
        }
        if (c == ':' && !in_value) {
            in_value = true;
            continue;
        }
        if (in_value) {
            // Overflowing characters are dropped but scanning goes on, so a later '|' or '}' still
            // ends the pair.
            if (vlen + 1 < sizeof value) value[vlen++] = c;
        } else if (klen + 1 < sizeof key) {
            key[klen++] = c;
        }
    }
    // Reached only when the text ended without '}'. Example: "{ip0:h|port0:9000" applies port0
    // here, ip0 having been applied at '|'.
    if (open && in_value) {
        key[klen] = '\0';
        value[vlen] = '\0';
        Apply(key, value, out);
    }
}

}  // namespace md
