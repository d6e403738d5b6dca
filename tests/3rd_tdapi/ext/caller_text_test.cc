// Caller text on the wire, for every request operation of the three
// interfaces: the table of operations is generated from the public headers
// (gen_caller_text_ops.py), so a new operation is covered without a new line
// here.
//
// Each operation gets every char array of its request filled at full width
// with Chinese text in CP936 and no NUL (the members the checks need get a
// valid value), is called on a logged-in object over the fake link, and is
// either refused with 14001 and a text or sends requests that
//   - parse, with protobuf's strict UTF-8 check, as the class their message
//     type names (a micro-service frame: the frame, its content as the named
//     class and its fix_param as FixParam);
//   - hold, in each string field, the text of at most one char array, and no
//     more of it than that array's full width converted to UTF-8 (a field
//     read past its array's end would run into the next array's text or be
//     longer).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "3rd_tdapi/ext/ext_trader_api_impl.h"
#include "3rd_tdapi/option/option_trader_api_impl.h"
#include "3rd_tdapi/session/error_info.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "biz_adapter.pb.h"
#include "biz_adapter_block.pb.h"
#include "biz_adapter_bond.pb.h"
#include "biz_adapter_boost.pb.h"
#include "biz_adapter_hkex.pb.h"
#include "biz_common.pb.h"
#include "caller_text_ops.h"
#include "microservice.pb.h"
#include "support/fake_link.h"

namespace ZOR {
namespace {

using caller_text_ops::Filler;
using caller_text_ops::Source;
using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using test_support::FakeLink;

// The message-type enums of the schemas: a value kName stands for the class
// Name of the enum's package.
std::vector<const EnumDescriptor*> MessageTypeEnums() {
    return {biz_adapter::AdapterMessageType_descriptor(),
            biz_adapter_block::AdapterBlockMessageType_descriptor(),
            biz_adapter_bond::AdapterBondMessageType_descriptor(),
            biz_adapter_boost::AdapterBoostMessageType_descriptor(),
            biz_adapter_hkex::AdapterHKEXMessageType_descriptor(),
            microservice::MicroServiceMsgType_descriptor()};
}

// The class a message type names, null when none does.
const Descriptor* ClassOf(int msgtype) {
    for (const EnumDescriptor* e : MessageTypeEnums()) {
        const auto* v = e->FindValueByNumber(msgtype);
        if (v == nullptr || v->name().size() < 2 || v->name()[0] != 'k') continue;
        const std::string name = e->file()->package() + "." + v->name().substr(1);
        if (const Descriptor* d = e->file()->pool()->FindMessageTypeByName(name)) return d;
    }
    return nullptr;
}

// Parses bytes as `d` (strict UTF-8 check of proto3 strings); null on failure.
std::unique_ptr<Message> Parse(const Descriptor* d, const std::string& bytes) {
    std::unique_ptr<Message> m(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
    if (!m->ParseFromString(bytes)) return nullptr;
    return m;
}

// The source numbers whose character a UTF-8 text holds.
std::set<int> SourcesIn(const std::string& utf8) {
    std::set<int> found;
    const std::string ansi = caller_text_ops::Iconv("CP936", "UTF-8", utf8);
    for (size_t i = 0; i + 1 < ansi.size(); ++i) {
        const auto lead = static_cast<unsigned char>(ansi[i]);
        if (lead < 0x80) continue;
        const auto trail = static_cast<unsigned char>(ansi[i + 1]);
        if (lead >= caller_text_ops::kFirstLead && trail >= caller_text_ops::kFirstTrail) {
            found.insert((lead - caller_text_ops::kFirstLead) * caller_text_ops::kTrailsPerLead +
                         (trail - caller_text_ops::kFirstTrail));
        }
        ++i;
    }
    return found;
}

// Every string field of `m` (nested messages too): at most one source, and
// no longer than that source's full width in UTF-8.
void CheckStrings(const Message& m, const std::vector<Source>& sources, const std::string& op,
                  std::vector<std::string>* faults) {
    const Reflection* r = m.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    r->ListFields(m, &fields);
    for (const FieldDescriptor* f : fields) {
        const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
        for (int i = 0; i < n; ++i) {
            if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
                CheckStrings(f->is_repeated() ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f),
                             sources, op, faults);
                continue;
            }
            if (f->type() != FieldDescriptor::TYPE_STRING) continue;
            const std::string v = f->is_repeated() ? r->GetRepeatedString(m, f, i) : r->GetString(m, f);
            const std::set<int> from = SourcesIn(v);
            std::string where = op + ": " + f->full_name();
            if (from.size() > 1) {
                std::string names;
                for (int k : from) names += " " + (k < static_cast<int>(sources.size()) ? sources[k].where : "?");
                faults->push_back(where + " holds the text of several arrays:" + names);
            } else if (from.size() == 1) {
                const int k = *from.begin();
                if (k >= static_cast<int>(sources.size())) {
                    faults->push_back(where + " holds text no array of the call had");
                } else if (v.size() > sources[k].utf8.size()) {
                    faults->push_back(where + " (" + std::to_string(v.size()) + " bytes) is longer than " +
                                      sources[k].where + " in UTF-8 (" +
                                      std::to_string(sources[k].utf8.size()) + " bytes)");
                }
            }
        }
    }
}

// Checks one sent envelope; faults are appended.
void CheckSent(const zor::Htpp& env, const std::vector<Source>& sources, const std::string& op,
               std::vector<std::string>* faults) {
    const Descriptor* d = ClassOf(env.msgtype());
    const std::string what = op + " (type " + std::to_string(env.msgtype()) + ")";
    if (d == nullptr) {
        faults->push_back(what + ": no class for the message type");
        return;
    }
    if (d->file() == microservice::MicroServiceMsgType_descriptor()->file()) {
        // A micro-service frame: the named class travels as its content.
        microservice::MicroServiceCommReq frame;
        if (!frame.ParseFromString(env.data())) {
            faults->push_back(what + ": the frame does not parse");
            return;
        }
        CheckStrings(frame, sources, what, faults);
        std::unique_ptr<Message> content = Parse(d, frame.requestcontent());
        if (content == nullptr) {
            faults->push_back(what + ": the content does not parse as " + d->full_name());
        } else {
            CheckStrings(*content, sources, what, faults);
        }
        biz_common::FixParam fix;
        if (!fix.ParseFromString(frame.fix_param())) {
            faults->push_back(what + ": fix_param does not parse");
        } else {
            CheckStrings(fix, sources, what, faults);
        }
        return;
    }
    std::unique_ptr<Message> m = Parse(d, env.data());
    if (m == nullptr) {
        faults->push_back(what + ": does not parse as " + d->full_name());
        return;
    }
    CheckStrings(*m, sources, what, faults);
}

// The three objects, each over its fake link, logged in to the gateway and
// carrying an account head.
class ThreeInterfaces {
public:
    ThreeInterfaces() {
        {
            SessionProcessState& proc = SessionProcess();
            std::lock_guard<std::mutex> lock(proc.login_mutex);
            if (proc.market_codes.empty()) MarketCodeTable();
        }
        trader_ = new TraderApiImpl(Link(&trader_link));
        option_ = new OptionTraderApiImpl(Link(&option_link));
        ext_ = new ExtTraderApiImpl(Link(&ext_link));
        for (TraderCommonImpl* s : {&trader_->session(), &option_->session(), &ext_->session()}) {
            s->UpdateLoginState([](LoginState& st) {
                CopyText(st.login_rsp.account_id, "10001234");
                CopyText(st.login_rsp.cust_orgid, "0001");
                CopyText(st.login_rsp.cust_branchid, "0101");
                CopyText(st.login_rsp.cust_id, "20001234");
                st.login_rsp.account_type = 1;
                CopyText(st.login_rsp.accounts[0].market, "SH");
                CopyText(st.login_rsp.accounts[0].secuid, "A000000001");
                CopyText(st.login_rsp.accounts[1].market, "SZ");
                CopyText(st.login_rsp.accounts[1].secuid, "0000000001");
                st.terminal_info = "login terminal";
            });
        }
        apis = caller_text_ops::Apis{trader_, option_, ext_};
    }
    ~ThreeInterfaces() {
        trader_->Release();
        option_->Release();
        ext_->Release();
    }

    FakeLink* LinkOf(const char* api) {
        const std::string a = api;
        return a == "TraderApi" ? trader_link : a == "OptionTraderApi" ? option_link : ext_link;
    }

    FakeLink* trader_link = nullptr;
    FakeLink* option_link = nullptr;
    FakeLink* ext_link = nullptr;
    caller_text_ops::Apis apis{};

private:
    static std::unique_ptr<SessionLink> Link(FakeLink** out) {
        auto link = std::make_unique<FakeLink>();
        *out = link.get();
        return link;
    }

    TraderApiImpl* trader_;
    OptionTraderApiImpl* option_;
    ExtTraderApiImpl* ext_;
};

// Calls every operation once; `high_codes` gives the one-character codes a
// byte above 0x7F. Faults are appended; the counts go to the test's output.
void CallEveryOperation(bool high_codes, std::vector<std::string>* faults) {
    ThreeInterfaces t;
    Filler filler;
    std::map<std::string, int> sent, refused;
    std::string refusals;
    for (const caller_text_ops::Operation& op : caller_text_ops::kOperations) {
        const std::string name = std::string(op.api) + "::" + op.signature;
        FakeLink* link = t.LinkOf(op.api);
        link->ClearSent();
        filler.Reset(high_codes);
        ClearLastError();
        const int rc = op.call(t.apis, filler);
        const std::vector<zor::Htpp> envelopes = link->Sent();
        if (rc != 0) {
            const std::string text = GetLastErrorInfo()->errmsg;
            ++refused[op.api];
            refusals += "  " + name + ": " + std::to_string(rc) + " " + text + "\n";
            if (rc != kErrInvalidParam || text.empty())
                faults->push_back(name + ": refused with " + std::to_string(rc) + " \"" + text + "\"");
            if (!envelopes.empty()) faults->push_back(name + ": refused, yet sent");
            continue;
        }
        ++sent[op.api];
        if (envelopes.empty()) faults->push_back(name + ": returned 0 and sent nothing");
        for (const zor::Htpp& env : envelopes) CheckSent(env, filler.sources(), name, faults);
    }
    for (const char* api : {"TraderApi", "OptionTraderApi", "ExtTraderApi"}) {
        printf("%s: %d operations, %d sent, %d refused\n", api, sent[api] + refused[api], sent[api],
               refused[api]);
    }
    if (!high_codes) printf("refused:\n%s", refusals.c_str());
}

std::string Lines(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults) all += "  " + f + "\n";
    return all;
}

TEST(CallerTextOnTheWire, EveryOperationSendsValidUtf8OrRefusesWithAText) {
    std::vector<std::string> faults;
    CallEveryOperation(false, &faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// One-character codes above 0x7F: most are refused by their checks; those
// that are sent go out converted.
TEST(CallerTextOnTheWire, HighByteCodesGoOutAsValidUtf8) {
    std::vector<std::string> faults;
    CallEveryOperation(true, &faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// The order path that all three interfaces share: an order id in CP936
// reaches the receiver as a readable order.
TEST(CallerTextOnTheWire, OrderWithChineseOrderIdParsesAtTheReceiver) {
    ThreeInterfaces t;
    OrderReq req{};
    CopyText(req.symbol, "SH.600000");
    const std::string id = caller_text_ops::Iconv("CP936", "UTF-8", "订单01");
    ASSERT_EQ(id.size(), 6u);
    CopyText(req.cl_order_id, id.c_str());
    req.side = 1;
    req.order_type = 1;
    req.volume = 100;
    req.price = 10000;
    ASSERT_EQ(t.apis.trader->Order(&req, 7), 0) << GetLastErrorInfo()->errmsg;
    biz_adapter::OrderRequest order;
    ASSERT_TRUE(order.ParseFromString(t.trader_link->LastSent().data()));
    EXPECT_EQ(order.detail().cl_order_id(), "订单01");
    EXPECT_EQ(order.detail().code(), "600000");
}

}  // namespace
}  // namespace ZOR
