/*
 * Hands out process-wide sequence numbers, read and advanced together under the process state's
 * seqno_mutex, and builds message GUIDs by writing the thread's random UUID as hex digits.
 */
#include "3rd_tdapi/transport/seqno.h"

#include "3rd_tdapi/transport/process_state.h"
#include "3rd_tdapi/transport/thread_uuid.h"

namespace ZOR {

int32_t SeqnoGenerator() {
  ProcessState& ps = Process();
  std::lock_guard<std::mutex> lock(ps.seqno_mutex);
  uint32_t v = ps.seqno;
  if (v == UINT32_MAX) v = TimeSeqnoSeed();
  ps.seqno = v + 1u;
  return static_cast<int32_t>(v);
}

std::string NewHtppGuid() {
  std::string out(kGuidHexLen, '0');
  WriteUuidHex(ThreadRandomUuid(), &out[0]);
  return out;
}

}  // namespace ZOR
