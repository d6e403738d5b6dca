// Request GUIDs written into storage the caller already has (internal).
#pragma once

#include <string>

namespace ZOR {

constexpr size_t kRequestGuidLen = 32;

// A new request GUID (the same generator and text form as NewRequestGuid:
// 32 lowercase hexadecimal digits, no NUL) written into out[0..31].
void WriteRequestGuid(char* out);

// The same, assigned to *out; allocates nothing once *out has held 32 bytes.
void AssignRequestGuid(std::string* out);

}  // namespace ZOR
