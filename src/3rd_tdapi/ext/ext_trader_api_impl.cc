/*
 * Creates ExtTraderApiImpl objects, forwards the static settings of ExtTraderApi to TraderApi,
 * accepts only an ExtTraderSpi as callback object, and routes each extended answer by message type
 * to its row's handler. Because the statics only forward, ExtTraderApi and TraderApi set the same
 * values. TraderApiImpl reaches the dispatcher for types it does not handle, on the network
 * thread. The destructor therefore stops the session before this part of the object is destroyed.
 */
#include "3rd_tdapi/ext/ext_trader_api_impl.h"

#include <cstdio>
#include <stdexcept>

#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/validators.h"
#include "3rd_tdapi/transport/logger.h"

namespace ZOR {

namespace {
// Used for both the log line and the exception text; the stdout line repeats the same words
// literally.
constexpr const char* kNotExtSpi = "spi is not derived from ExtTraderSpi";
}  // namespace

// ---------------------------------------------------------------- statics

ExtTraderApi* ExtTraderApi::CreateExtTraderApi() { return new ExtTraderApiImpl(); }
// Every static below forwards unchanged to its TraderApi counterpart and keeps no state of its
// own.
const char* ExtTraderApi::GetApiVersion() { return TraderApi::GetApiVersion(); }
void ExtTraderApi::SetLogConfig(const char* log_path, LogLevel level) {
    TraderApi::SetLogConfig(log_path, level);
}
void ExtTraderApi::SetLoginRetryCount(int login_retry_count) {
    TraderApi::SetLoginRetryCount(login_retry_count);
}
void ExtTraderApi::SetLoginRetryInterval(int login_retry_interval) {
    TraderApi::SetLoginRetryInterval(login_retry_interval);
}
void ExtTraderApi::SetReconnectConfig(int max_connect, int base_wait_sec, int max_wait_sec) {
    TraderApi::SetReconnectConfig(max_connect, base_wait_sec, max_wait_sec);
}
void ExtTraderApi::SetCriticalMsgLog(bool enable) { TraderApi::SetCriticalMsgLog(enable); }

// ---------------------------------------------------------------- object

ExtTraderApiImpl::ExtTraderApiImpl() = default;

ExtTraderApiImpl::ExtTraderApiImpl(std::unique_ptr<SessionLink> link)
    : TraderApiImpl(std::move(link)) {}

ExtTraderApiImpl::~ExtTraderApiImpl() {
    // The network thread dispatches into this part of the object (OnOtherMsg):
    // join it before this part goes, not only in TraderApiImpl's destructor.
    session().Shutdown();
}

void ExtTraderApiImpl::Release() { TraderApiImpl::Release(); }

void ExtTraderApiImpl::RegisterSpi(TraderSpi* spi) {
    ExtTraderSpi* ext = dynamic_cast<ExtTraderSpi*>(spi);  // null for null
    if (ext == nullptr) {
        // A refusal keeps the earlier registration whole: both the common and
        // the extended answers still reach the last accepted object.
        fputs("spi is not derived from ExtTraderSpi\n", stdout);
        fflush(stdout);
        ZLOG_ERROR("{}", kNotExtSpi);
        throw std::invalid_argument(kNotExtSpi);
    }
    // Only the checked pointer is ever registered, which is what lets ext_spi() use a static_cast
    // later.
    TraderApiImpl::RegisterSpi(ext);
}

// ---------------------------------------------------------------- dispatcher

void ExtTraderApiImpl::OnOtherMsg(const zor::Htpp& htpp) {
    switch (htpp.msgtype()) {
// A row's answer type is its request type plus one: QueryFundConfirmInfo, sent as 910054, is
// answered on 910055 and handled by OnQueryFundConfirmInfoResponse.
#define ZOR_EXT_CASE(Slot, Op, Ns, Msg, Type, ...) \
    case (Type) + 1:                               \
        return On##Op##Response(htpp);
        // Business rows carry namespace and message columns before the type, so they need their
        // own case macro; the micro-service rows place the type third.
        ZOR_EXT_BUSINESS_ROWS(ZOR_EXT_CASE)
#undef ZOR_EXT_CASE
#define ZOR_EXT_MS_CASE(Slot, Op, Type, ...) \
    case (Type) + 1:                         \
        return On##Op##Response(htpp);
        ZOR_EXT_ROWS_MICRO_SERVICE(ZOR_EXT_MS_CASE)
#undef ZOR_EXT_MS_CASE
        default:
            // An unknown type reaches no callback, and this log line is its only trace.
            ZLOG_ERROR("[ExtTraderApi] Receive unsupported msgtype:{}, seqno:{}, msg_guid:{}, cid:{}",
                       htpp.msgtype(), htpp.seqno(), htpp.msg_guid(), htpp.cid());
    }
}

}  // namespace ZOR
