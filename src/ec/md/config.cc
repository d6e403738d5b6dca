/*
 * Drives the INI parse: Load skips an optional byte-order mark, splits the stream into lines of at
 * most kLineMax characters and hands each to ParseLine. ParseLine tracks the open section in
 * section_ and calls OnSection or OnKeyValue. Reset runs before the first line; OnEndOfFile runs
 * after the last, and only when the read succeeded.
 */
#include "ec/md/config.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ec {
inline namespace ixomd {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool config::NameIs(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // True only when both strings end together, so "port" against "ports" is unequal.
    return *a == *b;
}

bool config::Load(const char* path) {
    if (path == nullptr) return false;
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    Reset();
    section_.clear();

    unsigned char bom[3];
    const size_t got = std::fread(bom, 1, 3, f);
    const bool has_bom = got == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF;
    if (!has_bom) std::rewind(f);

    char line[kLineMax + 1];
    size_t len = 0;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        // A "\r\n" pair yields an empty line, which is skipped.
        if (c == '\n' || c == '\r') {
            if (len != 0) ParseLine(line, len);
            len = 0;
            continue;
        }
        // Characters beyond kLineMax are dropped until the line ends.
        if (len < kLineMax) line[len++] = static_cast<char>(c);
    }
    if (len != 0) ParseLine(line, len);
    // A path that opens but cannot be read (a directory) is no INI file.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    OnEndOfFile();
    return true;
}

void config::ParseLine(const char* line, size_t len) {
    size_t b = 0;
    while (b < len && config::IsBlank(line[b])) ++b;
    if (b == len || line[b] == '#' || line[b] == ';') return;
    size_t e = b;
    while (e < len && line[e] != ';' && line[e] != '#') ++e;
    while (e > b && config::IsBlank(line[e - 1])) --e;

    if (line[b] == '[') {
        std::string name;
        bool closed = false;
        for (size_t i = b + 1; i < e; ++i) {
            if (line[i] == ']') {
                closed = true;
                break;
            }
            if (config::IsBlank(line[i])) continue;
            if (name.size() == kNameMax) break;  // too long: not a section
            name.push_back(line[i]);
        }
        // A name cut at kNameMax also lands here, because the loop stops before it reaches ']'.
        if (!closed) {
            section_.clear();
            return;
        }
        // An empty name such as "[ ]" leaves the open section as it was.
        if (name.empty()) return;
        section_ = name;
        OnSection(section_.c_str());
        return;
    }

    const char* eq = static_cast<const char*>(std::memchr(line + b, '=', e - b));
    if (eq == nullptr || section_.empty()) return;
    // Example: " host name = a b" gives key "hostname" and value "a b".
    std::string key;
    for (const char* p = line + b; p < eq; ++p)
        if (!config::IsBlank(*p) && key.size() < kNameMax) key.push_back(*p);
    const char* v = eq + 1;
    const char* ve = line + e;
    while (v < ve && config::IsBlank(*v)) ++v;
    std::string value(v, static_cast<size_t>(ve - v) > kValueMax ? kValueMax : ve - v);
    OnKeyValue(section_.c_str(), key.c_str(), value.c_str());
}

}  // namespace ixomd
}  // namespace ec
