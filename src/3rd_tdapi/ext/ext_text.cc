/*
 * Produces dashed UUID text from the calling thread's random UUID, either raw into a buffer or as
 * a string.
 */
#include "3rd_tdapi/ext/ext_text.h"

#include "3rd_tdapi/transport/thread_uuid.h"

namespace ZOR {

void WriteDashedUuid(char* out) { WriteUuidDashed(ThreadRandomUuid(), out); }

std::string NewDashedUuid() {
    char buf[kDashedUuidLen];
    WriteDashedUuid(buf);
    // The buffer holds exactly 36 chars and no NUL, so the length is passed explicitly.
    return std::string(buf, sizeof(buf));
}

}  // namespace ZOR
