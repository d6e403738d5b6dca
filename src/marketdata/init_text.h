// The initialisation text of the market-data interface object.
//
// "{key:value|key:value}": characters before the first '{' are ignored; '{' starts a
// key, ':' starts the value (a later ':' belongs to the value), '|' ends a pair and
// starts the next key, '}' ends the pair and the text (a text that ends without '}'
// still ends its last pair). Blank, line feed and double quote are dropped wherever
// they stand; tab and carriage return are kept. A key keeps at most 49 characters and
// a value at most 255; the rest of an overlong key or value is dropped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace md {

constexpr size_t kInitKeyBuf = 50;
constexpr size_t kInitValueBuf = 256;
constexpr size_t kHostBuf = 256;
constexpr size_t kCredentialBuf = 24;  // user name and password: 23 characters

struct InitFields {
    bool has_host[2] = {false, false};
    char host[2][kHostBuf] = {{0}, {0}};
    bool has_port[2] = {false, false};
    uint16_t port[2] = {0, 0};
    bool has_mode = false;
    int mode = 0;
    bool has_user = false;
    char user[kCredentialBuf] = {0};
    bool has_password = false;
    char password[kCredentialBuf] = {0};
};

// Fills the fields named in the text; unknown keys and unknown connect modes are
// ignored. A port that is not a decimal number from 0 to 65535 reads as 0.
void ParseInitText(const char* text, InitFields* out);

// Connect mode number of a name (NR 0, LNK 1, SRCMCB 4, FPGAMCB 5, TACMCB 6,
// MDGWMCB 7; any case), or -1.
int ConnectModeOf(const char* name);

}  // namespace md
