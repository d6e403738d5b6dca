/*
 * Writes a thread-local random UUID as hex, into a caller's buffer or a string.
 */
#include "3rd_tdapi/session/request_guid.h"

#include "3rd_tdapi/transport/thread_uuid.h"

namespace ZOR {

void WriteRequestGuid(char* out) { WriteUuidHex(ThreadRandomUuid(), out); }

void AssignRequestGuid(std::string* out) {
  char buf[kRequestGuidLen];
  WriteRequestGuid(buf);
  // The length comes from sizeof, not strlen, because the buffer holds no terminating NUL.
  out->assign(buf, sizeof(buf));
}

}  // namespace ZOR
