// Credentials of the market-data login: the password digest and the adapter address.
//
// The digest is MD5 (RFC 1321) of the password's bytes, as 16 raw bytes. It is
// computed here rather than through a crypto library because the market-data library
// links no crypto library at all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZAV {

// Writes the MD5 digest of `length` bytes at `data` into out[16].
void Md5Digest(const void* data, size_t length, uint8_t out[16]);

// One network adapter: permanent address, then current address.
struct AdapterAddress {
    uint8_t permanent[6];
    uint8_t current[6];
};
constexpr int kMaxAdapters = 8;

// Fills up to 8 entries in adapter order and returns their number (0 when none can be
// read); with `out` null returns the number of adapters without querying them.
int ReadAdapterAddresses(AdapterAddress* out);

}  // namespace ZAV
