#include "ec/md/mcb_cfg.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

namespace ec {
inline namespace ixomd {

namespace {

template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
    const size_t n = strnlen(src, N - 1);
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, N - n);
}

// Same group: equal as IPv4 addresses; texts that are no IPv4 address compare
// as texts.
bool SameGroup(const char* a, const char* b) {
    in_addr x, y;
    if (inet_pton(AF_INET, a, &x) == 1 && inet_pton(AF_INET, b, &y) == 1)
        return x.s_addr == y.s_addr;
    return std::strncmp(a, b, 24) == 0;
}

}  // namespace

size_t McbChannelCount(const t_mcbitem& item) {
    return strnlen(reinterpret_cast<const char*>(item.channels), sizeof item.channels);
}

cMcbCfg::cMcbCfg() : items_(32) {
    std::memset(&cur_, 0, sizeof cur_);
    std::memset(log_path_, 0, sizeof log_path_);
}

void cMcbCfg::Reset() { std::memset(&cur_, 0, sizeof cur_); }

int cMcbCfg::LevelFromName(const char* name) {
    static const struct {
        const char* name;
        int level;
    } kLevels[] = {{"err", 10}, {"wrn", 20}, {"msg", 30}, {"mor", 31}, {"dbg", 40}};
    for (const auto& l : kLevels)
        if (NameIs(name, l.name)) return l.level;
    return kDefaultLogLevel;
}

void cMcbCfg::Commit() {
    if (cur_.mport == 0 || cur_.mip[0] == '\0' || cur_.channels[0] == 0) return;
    const t_mcbitem* dup = items_.FindIf([this](const t_mcbitem& it) {
        return it.mport == cur_.mport && SameGroup(it.mip, cur_.mip);
    });
    // An item that cannot be stored stays current rather than being lost.
    if (dup == nullptr && !items_.Append(cur_)) return;
    std::memset(&cur_, 0, sizeof cur_);
}

void cMcbCfg::OnSection(const char*) { Commit(); }

// The last feed of a file has no section header after it.
void cMcbCfg::OnEndOfFile() { Commit(); }

void cMcbCfg::AddChannels(const char* list) {
    size_t n = McbChannelCount(cur_);
    const char* p = list;
    while (*p != '\0') {
        const char* end = p;
        while (*end != '\0' && *end != ',') ++end;
        // Trim the token: blanks, tabs, CR and LF around it are no part of it.
        char tok[16];
        size_t len = 0;
        bool too_long = false;
        const char* b = p;
        while (b < end && (config::IsBlank(*b) || *b == '\r' || *b == '\n')) ++b;
        const char* e = end;
        while (e > b && (config::IsBlank(e[-1]) || e[-1] == '\r' || e[-1] == '\n')) --e;
        for (const char* q = b; q < e; ++q) {
            if (*q == '\r' || *q == '\n') continue;
            if (len == 7) {
                too_long = true;
                break;
            }
            tok[len++] = *q;
        }
        if (too_long) return;  // a token of 8 characters or more ends the list
        tok[len] = '\0';
        const uint8_t ch = static_cast<uint8_t>(std::atoi(tok) & 0xff);
        if (ch != 0 && n < sizeof cur_.channels && std::memchr(cur_.channels, ch, n) == nullptr) {
            cur_.channels[n++] = ch;
        }
        p = *end == ',' ? end + 1 : end;
    }
}

void cMcbCfg::KeyOfMcb(const char* key, const char* value) {
    if (NameIs(key, "mip")) {
        CopyText(cur_.mip, value);
    } else if (NameIs(key, "localip")) {
        CopyText(cur_.localip, value);
    } else if (NameIs(key, "mport")) {
        cur_.mport = static_cast<uint16_t>(std::atoi(value));
    } else if (NameIs(key, "channels")) {
        AddChannels(value);
    } else if (NameIs(key, "localport")) {
        cur_.localport = static_cast<uint16_t>(std::atoi(value));
    } else if (NameIs(key, "local_orderbookip")) {
        CopyText(cur_.local_orderbookip, value);
    } else if (NameIs(key, "cpucore")) {
        CopyText(cur_.cpucore, value);
        cur_.cpucore_given = 1;
    }
}

void cMcbCfg::OnKeyValue(const char* section, const char* key, const char* value) {
    if (*value == '\0') return;
    if (NameIs(section, "mcb")) {
        KeyOfMcb(key, value);
    } else if (NameIs(section, "log")) {
        if (NameIs(key, "level"))
            log_level_ = LevelFromName(value);
        else if (NameIs(key, "path"))
            CopyText(log_path_, value);
    } else if (NameIs(section, "interface")) {
        // "srcip" has no field of its own in an item and is not used.
        if (NameIs(key, "name")) {
            CopyText(cur_.name, value);
        } else if (NameIs(key, "cpucore")) {
            CopyText(cur_.cpucore, value);
            cur_.cpucore_given = 1;
        }
    }
}

}  // namespace ixomd
}  // namespace ec
