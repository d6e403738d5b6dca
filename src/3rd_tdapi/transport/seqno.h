// Sequence numbers and message GUIDs of the gateway link (internal).
#pragma once

#include <cstdint>
#include <string>

namespace ZOR {

// The next process-wide sequence number. It starts at hhmmss × 1000 of the
// local time at load and grows by one per call (unsigned arithmetic, so it
// wraps through -1, where it takes a fresh time-derived value). Any thread.
int32_t SeqnoGenerator();

// A new random version-4 UUID as 32 lowercase hexadecimal digits. Any thread.
std::string NewHtppGuid();


}  // namespace ZOR
