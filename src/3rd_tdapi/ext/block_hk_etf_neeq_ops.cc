// Operations of the extended interface: block trades, Hong Kong corporate
// actions, ETF and IPO, tender offers and NEEQ.
//
// Every operation is one row of ext_rows_block_hk_etf_neeq.h and runs the
// same steps on the calling thread: clear the thread's ErrorInfo, the session
// and request checks, the row's builder (its own checks in their order, then
// the request message), and the send under the row's request type.
#include <string>

#include "3rd_tdapi/ext/block_hk_etf_neeq_requests.h"
#include "3rd_tdapi/ext/ext_rows.h"
#include "3rd_tdapi/ext/ext_text.h"
#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/validators.h"

namespace ZOR {

namespace {

// The session's shareholder accounts and the order UUID generator, as the
// builders need them.
RequestEnv SessionEnv(TraderCommonImpl* session) {
    RequestEnv env;
    env.secuid_of = [session](int market) {
        std::string secuid;
        session->GetSecuid(market, &secuid);  // none: stays empty
        return secuid;
    };
    env.new_uuid = [] { return NewDashedUuid(); };
    env.passed_back = [session](const char* name, const char* text, size_t n, std::string* out) {
        return session->PassedBackText(KeptKind::kSecuid, name, text, n, out);
    };
    return env;
}

template <typename Row, typename Req>
int RunOperation(ExtTraderApiImpl* api, Req* req, int request_id,
                 int (*build)(Req*, typename Row::Request*, const RequestEnv&)) {
    ClearLastError();
    TraderCommonImpl* session = &api->session();
    if (int rc = CheckRequest(session, req, request_id)) return rc;
    typename Row::Request msg;
    if (int rc = build(req, &msg, SessionEnv(session))) return rc;
    // The account look-up may have touched the record; a queued request
    // leaves it clear.
    ClearLastError();
    return SendReq(session, msg, Row::kRequestType, request_id);
}

}  // namespace

#define ZOR_EXT_OPERATION(Slot, Op, Ns, Msg, Type, Callback, Struct, Head, Shape, FailPos) \
    int ExtTraderApiImpl::Op(Op##Req* req, int request_id) {                              \
        return RunOperation<ext_rows::Op>(this, req, request_id, Build##Op);              \
    }
ZOR_EXT_ROWS_BLOCK_HK_ETF_NEEQ(ZOR_EXT_OPERATION)
#undef ZOR_EXT_OPERATION

}  // namespace ZOR
