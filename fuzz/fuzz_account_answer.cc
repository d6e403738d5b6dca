// The account server's JSON answer, as the gateway relays it during login.
#include <cstddef>
#include <cstdint>
#include <string>

#include "3rd_tdapi/session/login_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string json(reinterpret_cast<const char*>(data), size);
  const ZOR::AccountServerAnswer a = ZOR::ParseAccountServerAnswer(json);
  if (a.gt_serverid.size() > 8 || a.missing_count < 0 || a.missing_count > 5) __builtin_trap();
  if (!a.valid && (a.missing_count != 0 || !a.gt_serverid.empty())) __builtin_trap();
  if (a.parse_error != 0 && a.valid) __builtin_trap();
  // What the login derives from it.
  volatile int t = ZOR::AssetPropToAccountType(a.asset) +
                   ZOR::TradeSystemTypeFromNode(a.gt_sysnodeid, a.asset, a.gt_serverid.c_str());
  (void)t;
  return 0;
}
