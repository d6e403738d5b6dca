// Random version-4 UUIDs without a lock (internal).
//
// Every thread draws from its own Mersenne twister, whose whole state is
// seeded from the system's random source on the thread's first draw. Senders
// on many threads therefore share no lock and no cache line, and the UUIDs
// stay as unpredictable as those of one generator seeded at load.
#pragma once

#include <boost/uuid/uuid.hpp>
#include <cstddef>

namespace ZOR {

constexpr size_t kGuidHexLen = 32;          // 32 lowercase hexadecimal digits
constexpr size_t kDashedUuidTextLen = 36;  // 8-4-4-4-12 with dashes

// A new random version-4 UUID from the calling thread's generator.
boost::uuids::uuid ThreadRandomUuid();

// The UUID as 32 lowercase hexadecimal digits into out[0..31] (no NUL).
void WriteUuidHex(const boost::uuids::uuid& u, char* out);
// The UUID in its 36-character text form, lowercase with dashes, into
// out[0..35] (no NUL).
void WriteUuidDashed(const boost::uuids::uuid& u, char* out);

}  // namespace ZOR
