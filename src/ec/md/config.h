// ec::config: a line reader for INI files.
//
// Load(path) reads the whole file and calls OnSection() at every section
// header and OnKeyValue() for every "key = value" line inside a section; a
// derived class turns them into settings. Rules of the format:
//   - an optional UTF-8 byte-order mark is skipped; lines end at '\n' or '\r';
//     at most 1279 characters of a line are kept;
//   - ';' or '#' starts a comment anywhere in a line (values cannot hold them);
//   - "[ name ]": blanks and tabs inside the brackets are removed; a name of
//     more than 79 characters, or one not closed by ']', leaves no section open;
//   - "key = value": blanks and tabs are removed from the key (at most 79
//     characters kept); the value starts after the blanks following '=' and
//     ends before the trailing blanks (at most 1023 characters kept; '=' kept);
//   - key lines outside a section and lines without '=' are ignored.
// Load is not thread-safe; callbacks run on the calling thread.
#pragma once

#include <string>

namespace ec {
inline namespace ixomd {

class config {
public:
    static constexpr size_t kLineMax = 1279;   // characters kept of one line
    static constexpr size_t kNameMax = 79;     // of a section or key name
    static constexpr size_t kValueMax = 1023;  // of a value

    config() = default;
    virtual ~config() = default;
    virtual void OnSection(const char* name) = 0;
    virtual void OnKeyValue(const char* section, const char* key, const char* value) = 0;
    virtual void Reset() = 0;
    // Called once after the last line of a file was read.
    virtual void OnEndOfFile() {}

    // False when the file cannot be opened; else Reset(), reads the file and
    // returns true.
    bool Load(const char* path);

    // Case-insensitive (ASCII) equality, as used for section and key names.
    static bool NameIs(const char* a, const char* b);
    // Space or tab: what the configuration files trim around names and values.
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

private:
    void ParseLine(const char* line, size_t len);

    std::string section_;  // empty: no valid section open
};

}  // namespace ixomd
}  // namespace ec
