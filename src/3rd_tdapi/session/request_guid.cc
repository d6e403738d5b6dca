#include "3rd_tdapi/session/request_guid.h"

#include <boost/uuid/uuid.hpp>
#include <mutex>

#include "3rd_tdapi/session/process_settings.h"

namespace ZOR {

void WriteRequestGuid(char* out) {
  boost::uuids::uuid u;
  {
    SessionProcessState& s = SessionProcess();
    std::lock_guard<std::mutex> lock(s.req_uuid_mutex);
    u = s.req_uuid_gen();
  }
  static const char kHex[] = "0123456789abcdef";
  for (uint8_t b : u) {
    *out++ = kHex[b >> 4];
    *out++ = kHex[b & 0x0F];
  }
}

void AssignRequestGuid(std::string* out) {
  char buf[kRequestGuidLen];
  WriteRequestGuid(buf);
  out->assign(buf, sizeof(buf));
}

}  // namespace ZOR
