#include "3rd_tdapi/transport/seqno.h"

#include <boost/uuid/uuid.hpp>

#include "3rd_tdapi/transport/process_state.h"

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
  boost::uuids::uuid u;
  {
    ProcessState& ps = Process();
    std::lock_guard<std::mutex> lock(ps.htpp_uuid_mutex);
    u = ps.htpp_uuid_gen();
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  size_t i = 0;
  for (uint8_t b : u) {
    out[i++] = kHex[b >> 4];
    out[i++] = kHex[b & 0x0F];
  }
  return out;
}

}  // namespace ZOR
