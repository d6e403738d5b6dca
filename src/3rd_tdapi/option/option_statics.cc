// The exported statics of OptionTraderApi: the factory, and the version and
// process-wide settings, which are the same as TraderApi's (one set of
// values for every interface of the process).
#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/transport/process_state.h"

namespace ZOR {

OptionTraderApi* OptionTraderApi::CreateOptionTraderApi() { return new OptionTraderApiImpl(); }

const char* OptionTraderApi::GetApiVersion() {
    return "ZOR.TraderApi.V2.3.6, build: 2022-09-16.17:56:54";
}

void OptionTraderApi::SetLogConfig(const char* log_path, LogLevel level) {
    ZOR::SetLogConfig(log_path, static_cast<int>(level));
}

void OptionTraderApi::SetLoginRetryCount(int login_retry_count) {
    ZOR::SetLoginRetryCount(login_retry_count);
}

void OptionTraderApi::SetLoginRetryInterval(int login_retry_interval) {
    ZOR::SetLoginRetryInterval(login_retry_interval);
}

void OptionTraderApi::SetReconnectConfig(int max_connect, int base_wait_sec, int max_wait_sec) {
    SetReconnectSettings(max_connect, base_wait_sec, max_wait_sec);
}

void OptionTraderApi::SetCriticalMsgLog(bool enable) { ZOR::SetCriticalMsgLog(enable); }

}  // namespace ZOR
