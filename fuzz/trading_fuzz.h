// The harness of the trading-interface fuzz targets (fuzz_trader_answers,
// fuzz_option_answers, fuzz_ext_answers): envelopes go through the session's
// receive callback, as the network thread hands them over, into an interface
// object over the tests' fake link, whose registered callback object reads
// every member of every struct it gets (spi_touch.h).
//
// Input: up to 8 envelopes, each
//   4 bytes  selector, little endian: a message type of the interface's table
//            is that type; any other value picks row (value % rows)
//   2 bytes  length of the data, little endian (more than is left: the rest)
//   n bytes  the envelope's data
// The rows are the interface's own tables of answer and push types, so every
// handler is one selector away, and seeds name their type directly.
//
// With ZOR_FUZZ_LIST_TYPES set, the program prints its rows, one per line
// ("msgtype<TAB>data class"), and exits: fuzz/make_corpus.py builds its seeds
// from that list.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/session/session_envelopes.h"
#include "3rd_tdapi/session/session_templates.h"
#include "3rd_tdapi/session/trader_common_impl.h"
#include "3rd_tdapi/transport/htpp_pack.h"
#include "3rd_tdapi/transport/logger.h"
#include "3rd_tdapi/transport/process_state.h"
#include "biz_adapter.pb.h"
#include "htpp.pb.h"
#include "microservice.pb.h"
#include "spi_touch.h"
#include "support/fake_link.h"

namespace fuzz {

// One receivable type: its number and the class its data is read as.
struct EnvelopeType {
    int32_t msgtype;
    const google::protobuf::Message* data_class;
};

class TypeTable {
public:
    void Add(int32_t msgtype, const google::protobuf::Message& data_class) {
        if (seen_.insert(msgtype).second) rows_.push_back({msgtype, &data_class});
    }
    size_t size() const { return rows_.size(); }
    const google::protobuf::Message* ClassOf(int32_t msgtype) const {
        for (const EnvelopeType& r : rows_)
            if (r.msgtype == msgtype) return r.data_class;
        return nullptr;
    }
    int32_t MsgtypeAt(size_t i) const { return rows_[i % rows_.size()].msgtype; }
    int32_t Pick(uint32_t selector) const {
        const int32_t as_type = static_cast<int32_t>(selector);
        if (seen_.count(as_type) != 0) return as_type;
        return rows_[selector % rows_.size()].msgtype;
    }
    // Prints the rows when ZOR_FUZZ_LIST_TYPES is set, and exits.
    void ListIfAsked() const {
        if (std::getenv("ZOR_FUZZ_LIST_TYPES") == nullptr) return;
        for (const EnvelopeType& r : rows_)
            std::printf("%d\t%s\n", r.msgtype, r.data_class->GetDescriptor()->full_name().c_str());
        std::exit(0);
    }

private:
    std::vector<EnvelopeType> rows_;
    std::set<int32_t> seen_;
};

// The rows every interface shares: the envelopes the session handles itself.
inline void AddSessionTypes(TypeTable* t) {
#define ZOR_FUZZ_SESSION_ROW(Type, Class, Handler) t->Add(Type, Class::default_instance());
    ZOR_SESSION_ENVELOPE_ROWS(ZOR_FUZZ_SESSION_ROW)
#undef ZOR_FUZZ_SESSION_ROW
}

// Once per process: a log that formats every line and writes none, protobuf's
// complaints silenced, the market table filled as a login would.
inline void SetUpProcess() {
    static const bool done = [] {
        std::string file = "/tmp/zor-fuzz-trading/zor_trader.log";
        ZOR::InitHtppLogger(file.c_str(), "critical", "fuzz");
        ZOR::SetCriticalMsgLogFlag(true);
        google::protobuf::SetLogHandler(nullptr);
        ZOR::SessionProcessState& proc = ZOR::SessionProcess();
        std::lock_guard<std::mutex> lock(proc.login_mutex);
        if (proc.market_codes.empty()) ZOR::MarketCodeTable();
        return true;
    }();
    (void)done;
}

// The account head every answer struct is filled from.
inline void LogIn(ZOR::TraderCommonImpl& session) {
    session.UpdateLoginState([](ZOR::LoginState& s) {
        ZOR::CopyText(s.login_rsp.account_id, "10001234");
        ZOR::CopyText(s.login_rsp.cust_orgid, "0001");
        ZOR::CopyText(s.login_rsp.cust_branchid, "0101");
        s.login_rsp.account_type = 1;
    });
}

struct Envelope {
    uint32_t selector;
    std::string data;
};

// The envelopes of one input, as FeedEnvelopes reads them.
inline std::vector<Envelope> SplitEnvelopes(const uint8_t* data, size_t size) {
    std::vector<Envelope> out;
    out.reserve(8);
    while (out.size() < 8 && size >= 6) {
        Envelope e;
        e.selector = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        size_t len = static_cast<size_t>(data[4]) | static_cast<size_t>(data[5]) << 8;
        data += 6;
        size -= 6;
        if (len > size) len = size;
        e.data.assign(reinterpret_cast<const char*>(data), len);
        data += len;
        size -= len;
        out.push_back(std::move(e));
    }
    return out;
}

inline std::string JoinEnvelopes(const std::vector<Envelope>& envelopes) {
    std::string out;
    for (const Envelope& e : envelopes) {
        const size_t len = e.data.size() > 0xFFFF ? 0xFFFF : e.data.size();
        const uint8_t head[6] = {static_cast<uint8_t>(e.selector), static_cast<uint8_t>(e.selector >> 8),
                                 static_cast<uint8_t>(e.selector >> 16), static_cast<uint8_t>(e.selector >> 24),
                                 static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8)};
        out.append(reinterpret_cast<const char*>(head), 6);
        out.append(e.data, 0, len);
    }
    return out;
}

// Reads the envelopes of one input and hands each to the session's receive
// callback; checks the calls each one made.
inline void FeedEnvelopes(const TypeTable& table, ZOR::TraderCommonImpl& session, Calls* calls,
                          const uint8_t* data, size_t size) {
    int seqno = 0;
    for (Envelope& e : SplitEnvelopes(data, size)) {
        auto* htpp = new zor::Htpp;
        htpp->set_ver(100);
        htpp->set_msgtype(table.Pick(e.selector));
        htpp->set_seqno(++seqno);
        htpp->set_cid("S1");
        htpp->set_msg_guid("00000000000000000000000000000001");
        htpp->set_data(std::move(e.data));
        const ZOR::HtppMsg msg(htpp);
        calls->Begin();
        session.OnRecvMsg(msg);
        calls->Check(msg.GetHtpp().msgtype());
    }
}

// Whether the interface keeps pending micro-service queries of its own.
template <typename Impl, typename = void>
struct HasPendingGuids : std::false_type {};
template <typename Impl>
struct HasPendingGuids<Impl, std::void_t<decltype(std::declval<Impl&>().pending_guids())>>
    : std::true_type {};

// One interface object serves the whole run, as in an application: no
// threads, pools and tables built and torn down per input. It lives to the end
// of the process (never released, so no exit-time order matters) and is put
// back between inputs as a fresh, logged-in object would be.
template <typename Impl, typename Spi>
class KeptInterface {
public:
    // `forget_process_wide`, when given, also empties what the library keeps
    // for the whole process rather than per object.
    explicit KeptInterface(bool require_last = true, void (*forget_process_wide)() = nullptr)
        : forget_process_wide_(forget_process_wide) {
        calls_.require_last = require_last;
        auto link = std::make_unique<ZOR::test_support::FakeLink>();
        link->keep_sent = false;  // follow-up queries go nowhere, as fast as possible
        api_ = new Impl(std::move(link));
        api_->RegisterSpi(&spi_);
        Reset();
    }
    KeptInterface(const KeptInterface&) = delete;
    KeptInterface& operator=(const KeptInterface&) = delete;

    // Hands one input's envelopes to the object, then puts it back: what the
    // input left in the object is freed within the same run, so libFuzzer's
    // per-input leak check (more allocations than frees) stays quiet.
    void Feed(const TypeTable& table, const uint8_t* data, size_t size) {
        FeedEnvelopes(table, api_->session(), &calls_, data, size);
        Reset();
    }

private:
    // Forgets what an input left: the batch counters, the located server and
    // logged-in flags, the login block, the pending queries and, where the
    // target names them, the process-wide follow-up tags. Anything left would
    // make libFuzzer take the input for a leak and run LeakSanitizer over the
    // whole heap after it.
    void Reset() {
        ZOR::TraderCommonImpl& session = api_->session();
        session.OnDisconnect();
        session.batch_rsp_map().EraseIf([](const std::string&, const ZOR::BatchRspRecord&) { return true; });
        session.UpdateLoginState([](ZOR::LoginState& s) { s = ZOR::LoginState{}; });
        LogIn(session);
        if constexpr (HasPendingGuids<Impl>::value)
            api_->pending_guids().EraseIf([](const std::string&, int64_t) { return true; });
        if (forget_process_wide_ != nullptr) forget_process_wide_();
    }

    void (*forget_process_wide_)();
    Calls calls_;
    Spi spi_{&calls_};
    Impl* api_;
};

}  // namespace fuzz
