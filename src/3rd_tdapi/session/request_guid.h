// Request GUIDs written into storage the caller already has (internal).
#pragma once

#include <string>

namespace ZOR {

constexpr size_t kRequestGuidLen = 32;

// A new request GUID (the same text form as NewRequestGuid: 32 lowercase
// hexadecimal digits of a random version-4 UUID, no NUL) written into
// out[0..31]. Drawn from the calling thread's own generator: no lock.
void WriteRequestGuid(char* out);

// The same, assigned to *out; allocates nothing once *out has held 32 bytes.
void AssignRequestGuid(std::string* out);

}  // namespace ZOR
