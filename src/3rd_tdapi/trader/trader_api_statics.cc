// The exported statics of TraderApi: the factory, the version and the
// process-wide settings (shared with the option and extended interfaces).
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "3rd_tdapi/transport/process_state.h"

namespace ZOR {

TraderApi* TraderApi::CreateTraderApi() { return new TraderApiImpl(); }

const char* TraderApi::GetApiVersion() {
    return "ZOR.TraderApi.V2.3.6, build: 2022-09-16.17:56:54";
}

void TraderApi::SetLogConfig(const char* log_path, LogLevel level) {
    ZOR::SetLogConfig(log_path, static_cast<int>(level));
}

void TraderApi::SetLoginRetryCount(int login_retry_count) {
    ZOR::SetLoginRetryCount(login_retry_count);
}

void TraderApi::SetLoginRetryInterval(int login_retry_interval) {
    ZOR::SetLoginRetryInterval(login_retry_interval);
}

void TraderApi::SetReconnectConfig(int max_connect, int base_wait_sec, int max_wait_sec) {
    SetReconnectSettings(max_connect, base_wait_sec, max_wait_sec);
}

void TraderApi::SetCriticalMsgLog(bool enable) { ZOR::SetCriticalMsgLog(enable); }

}  // namespace ZOR
