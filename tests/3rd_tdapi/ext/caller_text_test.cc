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
// A second pass logs in with Chinese text in CP936 in every char array of
// AccountInfo: the password and ids the session keeps must then reach the
// receiver in every request as the same characters in UTF-8. Further passes
// fill one array of AccountInfo at a time to its width with the character
// whose UTF-8 form is widest, and one has the back end answer the login
// with Chinese text that must come back byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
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
#include "platform/codepage.h"
#include "support/fake_link.h"
#include "support/no_ansi_converter.h"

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
using test_support::NoAnsiConverter;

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

// The filler's characters lie in the first rows from kFirstLead (far more
// sources than any call has); the login texts use characters of later rows.
constexpr unsigned char kSourceRows = 8;

// The source numbers whose character a UTF-8 text holds.
std::set<int> SourcesIn(const std::string& utf8) {
    std::set<int> found;
    const std::string ansi = caller_text_ops::Iconv("CP936", "UTF-8", utf8);
    for (size_t i = 0; i + 1 < ansi.size(); ++i) {
        const auto lead = static_cast<unsigned char>(ansi[i]);
        if (lead < 0x80) continue;
        const auto trail = static_cast<unsigned char>(ansi[i + 1]);
        if (lead >= caller_text_ops::kFirstLead && lead < caller_text_ops::kFirstLead + kSourceRows &&
            trail >= caller_text_ops::kFirstTrail) {
            found.insert((lead - caller_text_ops::kFirstLead) * caller_text_ops::kTrailsPerLead +
                         (trail - caller_text_ops::kFirstTrail));
        }
        ++i;
    }
    return found;
}

// Every string field of `m` and its nested messages: (full name, value).
void StringFields(const Message& m, std::vector<std::pair<std::string, std::string>>* out) {
    const Reflection* r = m.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    r->ListFields(m, &fields);
    for (const FieldDescriptor* f : fields) {
        const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
        for (int i = 0; i < n; ++i) {
            if (f->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
                StringFields(f->is_repeated() ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f), out);
            } else if (f->type() == FieldDescriptor::TYPE_STRING) {
                out->emplace_back(f->full_name(),
                                  f->is_repeated() ? r->GetRepeatedString(m, f, i) : r->GetString(m, f));
            }
        }
    }
}

// Every string field of `m` (nested messages too): at most one source, and
// no longer than that source's full width in UTF-8.
void CheckStrings(const Message& m, const std::vector<Source>& sources, const std::string& op,
                  std::vector<std::string>* faults) {
    std::vector<std::pair<std::string, std::string>> strings;
    StringFields(m, &strings);
    for (const auto& field : strings) {
        const std::string& v = field.second;
        const std::set<int> from = SourcesIn(v);
        std::string where = op + ": " + field.first;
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
                                  sources[k].where + " in UTF-8 (" + std::to_string(sources[k].utf8.size()) +
                                  " bytes)");
            }
        }
    }
}

// A sent envelope as the receiver reads it, with the strict UTF-8 check of
// proto3 strings: the envelope itself, then its data as the class its
// message type names (a micro-service frame: the frame, its content as the
// named class, its fix_param and, when present, its common parameters).
// What does not parse is a fault and left out.
std::vector<std::unique_ptr<Message>> Received(const zor::Htpp& env, const std::string& what,
                                               std::vector<std::string>* faults) {
    std::vector<std::unique_ptr<Message>> parts;
    auto parse = [&](const Descriptor* d, const std::string& bytes, const std::string& name) {
        std::unique_ptr<Message> m = Parse(d, bytes);
        if (m == nullptr) {
            faults->push_back(what + ": " + name + " does not parse as " + d->full_name());
            return false;
        }
        parts.push_back(std::move(m));
        return true;
    };
    parse(zor::Htpp::descriptor(), env.SerializeAsString(), "the envelope");
    const Descriptor* d = ClassOf(env.msgtype());
    if (d == nullptr) {
        faults->push_back(what + ": no class for the message type");
        return parts;
    }
    if (d->file() != microservice::MicroServiceMsgType_descriptor()->file()) {
        parse(d, env.data(), "the data");
        return parts;
    }
    microservice::MicroServiceCommReq frame;
    if (!frame.ParseFromString(env.data())) {
        faults->push_back(what + ": the frame does not parse");
        return parts;
    }
    parse(d, frame.requestcontent(), "the content");
    parse(biz_common::FixParam::descriptor(), frame.fix_param(), "fix_param");
    if (!frame.qyt_common_param().empty()) {
        parse(microservice::QytAdminCommonReqParam::descriptor(), frame.qyt_common_param(),
              "qyt_common_param");
    }
    parts.push_back(std::make_unique<microservice::MicroServiceCommReq>(frame));
    return parts;
}

// Checks one sent envelope; faults are appended.
void CheckSent(const zor::Htpp& env, const std::vector<Source>& sources, const std::string& op,
               std::vector<std::string>* faults) {
    const std::string what = op + " (type " + std::to_string(env.msgtype()) + ")";
    for (const auto& m : Received(env, what, faults)) CheckStrings(*m, sources, what, faults);
}

// An AccountInfo with Chinese text in CP936 in every char array (the ids
// as long as the login block keeps them, the system id at its full width
// without NUL), and the UTF-8 each must arrive as.
struct ChineseLogin {
    AccountInfo account{};
    std::string pwd, account_id, cust_orgid, cust_branchid, cl_system_id;  // UTF-8
    std::string fundid;  // the locate query's fund id, when it is the account id

    ChineseLogin() {
        // Characters of rows the filler never uses.
        pwd = Put(account.account_pwd, "密码12");
        account_id = Put(account.account_id, "账户账户账户账户");
        cust_orgid = Put(account.cust_orgid, "机构机构");
        cust_branchid = Put(account.cust_branchid, "营业营业");
        cl_system_id = Put(account.cl_system_id, "系统系统系统系统系统系统系统系统S");
        account.account_type = 1;
        fundid = "03" + account_id;  // an id of more than 10 bytes goes as it is
    }

    // An ASCII identity with one array filled with `byte` up to `fill`
    // bytes (its whole width: no NUL).
    enum Array { kAccountId, kAccountPwd, kCustOrgid, kCustBranchid, kClSystemId };
    ChineseLogin(Array which, unsigned char byte, size_t fill) {
        pwd = Put(account.account_pwd, "pw123456");
        account_id = Put(account.account_id, "10001234");
        cust_orgid = Put(account.cust_orgid, "0001");
        cust_branchid = Put(account.cust_branchid, "0101");
        cl_system_id = Put(account.cl_system_id, "SYS1");
        account.account_type = 1;
        const std::string text(fill, static_cast<char>(byte));
        switch (which) {
            case kAccountId: account_id = Put(account.account_id, text); break;
            case kAccountPwd: pwd = Put(account.account_pwd, text); break;
            case kCustOrgid: cust_orgid = Put(account.cust_orgid, text); break;
            case kCustBranchid: cust_branchid = Put(account.cust_branchid, text); break;
            case kClSystemId: cl_system_id = Put(account.cl_system_id, text); break;
        }
        if (which == kAccountId) fundid = "03" + account_id;
    }
    std::string UserKey() const { return cust_orgid + "_" + cust_branchid + "_" + account_id; }
    std::vector<std::string> Texts() const { return {pwd, account_id, cust_orgid, cust_branchid, cl_system_id}; }

private:
    // Writes the CP936 form of `utf8` into the array (full width: no NUL)
    // and gives back the UTF-8 its bytes convert to.
    template <size_t N>
    static std::string Put(char (&field)[N], const char* utf8) {
        return Put(field, caller_text_ops::Iconv("CP936", "UTF-8", utf8));
    }
    template <size_t N>
    static std::string Put(char (&field)[N], const std::string& ansi) {
        EXPECT_LE(ansi.size(), N);
        memset(field, 0, N);
        memcpy(field, ansi.data(), ansi.size() < N ? ansi.size() : N);
        return caller_text_ops::Iconv("UTF-8", "CP936", std::string(field, strnlen(field, N)));
    }
};

// A back end that answers the login with Chinese text (UTF-8) in every text
// the session keeps from its answers and sends back later; `kept` is each
// text as the session must send it back: as received, and a text too long
// for its array cut before the first character that does not fit whole.
// Their characters are of rows neither the filler nor ChineseLogin uses.
struct ServerLogin {
    struct Text {
        const char* name;
        std::string sent, kept;
    };
    const std::vector<Text> texts = {
        {"gt_serverid", "唯一01", "唯一01"},
        {"cust_id", "李四王五赵六", "李四王五赵"},  // 18 bytes for 16: the sixth character goes
        {"user_code", "用令牌", "用令牌"},
        {"user_token", "凭证凭证凭证", "凭证凭证凭证"},
        {"token_serial_no", "序列通行", "序列通行"},
        {"cif_account", "券商名", "券商名"},
        {"branch_no", "网支", "网支"},
        {"secuid0", "股甲", "股甲"},
        {"secuid1", "股乙", "股乙"},
        {"fund_id", "资金号", "资金号"},
        {"cust_name", "张三\xF0\x9F\x98\x80", "张三\xF0\x9F\x98\x80"},  // U+1F600 has no CP936 form
    };
    const Text& Of(const std::string& name) const {
        for (const Text& t : texts)
            if (name == t.name) return t;
        ADD_FAILURE() << "no server text " << name;
        return texts.front();
    }

    // The account-server answer (the answer to any pending query).
    zor::Htpp LocateAnswer() const {
        biz_adapter::MicroServiceResponse rsp;
        rsp.set_internal_req(true);
        rsp.set_call_status(true);
        rsp.set_response_list_first("[{\"gt_serverid\":\"" + Of("gt_serverid").sent +
                                    "\",\"gt_sysnodeid\":\"40\",\"asset_prop\":\"0\","
                                    "\"gt_clearchange_flag\":\"Y\",\"gt_tradechange_flag\":\"N\"}]");
        return Wrap(900183, rsp);
    }
    zor::Htpp LoginAnswer() const {
        biz_adapter::LoginResponse rsp;
        rsp.mutable_fix_param()->set_cust_id(Of("cust_id").sent);
        rsp.set_user_code(Of("user_code").sent);
        rsp.set_user_token(Of("user_token").sent);
        rsp.set_token_serial_no(Of("token_serial_no").sent);
        rsp.set_cif_account(Of("cif_account").sent);
        rsp.set_branch_no(Of("branch_no").sent);
        const char* secuids[] = {"secuid0", "secuid1"};
        for (int i = 0; i < 2; ++i) {
            biz_adapter::SecurityAccount* a = rsp.add_accounts();
            a->set_market(i + 1);  // SH, SZ
            a->set_secuid(Of(secuids[i]).sent);
            a->set_fund_id(Of("fund_id").sent);
            a->set_asset_prop("0");
            a->set_cust_name(Of("cust_name").sent);
        }
        return Wrap(900003, rsp);
    }

private:
    static zor::Htpp Wrap(int msgtype, const google::protobuf::Message& m) {
        zor::Htpp env;
        env.set_msgtype(msgtype);
        env.set_data(m.SerializeAsString());
        return env;
    }
};

// The UTF-8 characters of a text that are not ASCII.
std::vector<std::string> WideChars(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (n > 1) out.push_back(utf8.substr(i, n));
        i += n;
    }
    return out;
}

// The server's texts in one sent envelope: the fields that carry them hold
// them exactly as kept; any field with a character of one holds one whole;
// and no field holds a character of no text the request was made of (a
// server text converted once more turns into such characters). `seen`
// counts the exactly checked fields.
void CheckServerText(const zor::Htpp& env, const ServerLogin& server, const ChineseLogin* login,
                     const std::string& op, std::vector<std::string>* faults, std::map<std::string, int>* seen) {
    const std::string what = op + " (type " + std::to_string(env.msgtype()) + ")";
    std::vector<std::pair<std::string, std::string>> strings;
    for (const auto& m : Received(env, what, faults)) StringFields(*m, &strings);
    const std::map<std::string, std::string> exact = {
        {"zor.Htpp.gt_serverid", server.Of("gt_serverid").kept},
        {"zor.RouteParam.gt_serverid", server.Of("gt_serverid").kept},
        {"biz_common.FixParam.cust_id", server.Of("cust_id").kept},
        {"biz_common.FixParam.user_code", server.Of("user_code").kept},
        {"microservice.PasswordModifyRequest.USER_TOKEN", server.Of("user_token").kept},
        {"microservice.PasswordModifyRequest.TOKEN_SERIAL_NO", server.Of("token_serial_no").kept},
        {"microservice.QytAdminCommonReqParam.cif_account", server.Of("cif_account").kept},
        {"microservice.QytAdminCommonReqParam.clientName", server.Of("cust_name").kept},
    };
    std::set<std::string> known;
    std::vector<std::string> whole;
    for (const ServerLogin::Text& t : server.texts) whole.push_back(t.kept);
    for (const std::string& t : whole)
        for (const std::string& c : WideChars(t)) known.insert(c);
    if (login != nullptr)
        for (const std::string& t : login->Texts())
            for (const std::string& c : WideChars(t)) known.insert(c);
    for (const auto& field : strings) {
        const std::string& name = field.first;
        const std::string& value = field.second;
        auto bad = [&](const std::string& why) { faults->push_back(what + ": " + name + " \"" + value + "\" " + why); };
        const auto e = exact.find(name);
        if (e != exact.end()) {
            ++(*seen)[name];
            if (value != e->second) bad("is not \"" + e->second + "\"");
            continue;
        }
        bool has_char = false, has_text = false;
        for (const std::string& t : whole) {
            if (value.find(t) != std::string::npos) has_text = true;
            for (const std::string& c : WideChars(t))
                if (value.find(c) != std::string::npos) has_char = true;
        }
        if (has_char && !has_text) bad("holds part of a server text");
        for (const std::string& c : WideChars(value)) {
            if (known.count(c) != 0 || !SourcesIn(c).empty()) continue;
            bad("holds \"" + c + "\", a character of no text of the request");
            break;
        }
    }
}

// The login's texts in one sent envelope: the route carries the system id
// and the ids, every fix_param the password and the ids, a password field
// holding more than ASCII (not a digest) the password, and any field with
// a character of the login holds one login text whole.
void CheckLoginText(const zor::Htpp& env, const ChineseLogin& login, const std::string& op,
                    std::vector<std::string>* faults) {
    const std::string what = op + " (type " + std::to_string(env.msgtype()) + ")";
    std::vector<std::pair<std::string, std::string>> strings;
    for (const auto& m : Received(env, what, faults)) StringFields(*m, &strings);
    const std::map<std::string, std::string> exact = {
        {"zor.RouteParam.cl_system_id", login.cl_system_id},
        {"zor.RouteParam.user_key", login.UserKey()},
        {"biz_common.FixParam.account_pwd", login.pwd},
        {"biz_common.FixParam.account_id", login.account_id},
        {"biz_common.FixParam.cust_orgid", login.cust_orgid},
        {"biz_common.FixParam.cust_branchid", login.cust_branchid},
    };
    std::set<std::string> seen;
    for (const auto& field : strings) {
        const std::string& name = field.first;
        const std::string& value = field.second;
        auto bad = [&](const std::string& why) { faults->push_back(what + ": " + name + " \"" + value + "\" " + why); };
        const auto e = exact.find(name);
        if (e != exact.end()) {
            seen.insert(name);
            if (value != e->second) bad("is not \"" + e->second + "\"");
            continue;
        }
        const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const std::string last = name.substr(name.rfind('.') + 1);
        if ((last == "password" || last == "account_pwd") && !ascii && value != login.pwd) bad("is not the password");
        bool has_char = false, has_text = false;
        for (const std::string& t : login.Texts()) {
            if (value.find(t) != std::string::npos) has_text = true;
            for (size_t i = 0; i + 3 <= t.size(); i += 3) {
                if (static_cast<unsigned char>(t[i]) >= 0x80 && value.find(t.substr(i, 3)) != std::string::npos)
                    has_char = true;
            }
        }
        if (has_char && !has_text) bad("holds part of a login text");
    }
    for (const char* name : {"zor.RouteParam.cl_system_id", "zor.RouteParam.user_key"}) {
        if (seen.count(name) == 0) faults->push_back(what + ": no " + name);
    }
}

// The three objects, each over its fake link, logged in to the gateway and
// carrying an account head: set directly, or given by a Login with
// `account` (its results in login_rc and the envelopes it sent in
// login_sent). AnswerLogin then has the back end answer the login.
class ThreeInterfaces {
public:
    explicit ThreeInterfaces(const AccountInfo* account = nullptr) {
        {
            SessionProcessState& proc = SessionProcess();
            std::lock_guard<std::mutex> lock(proc.login_mutex);
            if (proc.market_codes.empty()) MarketCodeTable();
        }
        trader_ = new TraderApiImpl(Link(&trader_link));
        option_ = new OptionTraderApiImpl(Link(&option_link));
        ext_ = new ExtTraderApiImpl(Link(&ext_link));
        apis = caller_text_ops::Apis{trader_, option_, ext_};
        if (account != nullptr) {
            AccountInfo a = *account;
            login_rc[0] = apis.trader->Login("127.0.0.1", 9, &a, "login terminal");
            login_rc[1] = apis.option->Login("127.0.0.1", 9, &a, "login terminal");
            login_rc[2] = apis.ext->Login("127.0.0.1", 9, &a, "login terminal");
            for (FakeLink* l : {trader_link, option_link, ext_link}) {
                for (const zor::Htpp& env : l->Sent()) login_sent.push_back(env);
                l->ClearSent();
            }
        }
        for (TraderCommonImpl* s : {&trader_->session(), &option_->session(), &ext_->session()}) {
            s->UpdateLoginState([account](LoginState& st) {
                if (account == nullptr) {
                    CopyText(st.login_rsp.account_id, "10001234");
                    CopyText(st.login_rsp.cust_orgid, "0001");
                    CopyText(st.login_rsp.cust_branchid, "0101");
                    st.login_rsp.account_type = 1;
                    st.terminal_info = "login terminal";
                }
                CopyText(st.login_rsp.cust_id, "20001234");
                CopyText(st.login_rsp.accounts[0].market, "SH");
                CopyText(st.login_rsp.accounts[0].secuid, "A000000001");
                CopyText(st.login_rsp.accounts[1].market, "SZ");
                CopyText(st.login_rsp.accounts[1].secuid, "0000000001");
            });
        }
    }
    // Delivers the account-server answer and the business login answer of
    // `server` to each object as its network thread would (with callback
    // objects registered: the login answers are handled only then).
    void AnswerLogin(const ServerLogin& server) {
        trader_->RegisterSpi(&trader_spi_);
        option_->RegisterSpi(&option_spi_);
        ext_->RegisterSpi(&ext_spi_);
        for (TraderCommonImpl* s : {&trader_->session(), &option_->session(), &ext_->session()}) {
            s->HandleEnvelope(server.LocateAnswer());
            s->HandleEnvelope(server.LoginAnswer());
        }
        for (FakeLink* l : {trader_link, option_link, ext_link}) l->ClearSent();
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
    int login_rc[3] = {0, 0, 0};
    std::vector<zor::Htpp> login_sent;

private:
    static std::unique_ptr<SessionLink> Link(FakeLink** out) {
        auto link = std::make_unique<FakeLink>();
        *out = link.get();
        return link;
    }

    TraderApiImpl* trader_;
    OptionTraderApiImpl* option_;
    ExtTraderApiImpl* ext_;
    TraderSpi trader_spi_;
    OptionTraderSpi option_spi_;
    ExtTraderSpi ext_spi_;
};

// Calls every operation once; `high_codes` gives the one-character codes a
// byte above 0x7F; with `login` the objects log in with its account and
// every envelope is checked for its texts too; with `server` the back end
// answers the login with its texts and every envelope is checked for them.
// Faults are appended; the counts go to the test's output.
void CallEveryOperation(bool high_codes, const ChineseLogin* login, std::vector<std::string>* faults,
                        const ServerLogin* server = nullptr) {
    ThreeInterfaces t(login != nullptr ? &login->account : nullptr);
    if (server != nullptr) t.AnswerLogin(*server);
    std::map<std::string, int> seen;
    if (login != nullptr) {
        for (int rc : t.login_rc) {
            if (rc != 0) faults->push_back("Login: " + std::to_string(rc) + " " + GetLastErrorInfo()->errmsg);
        }
        const GatewayLoginInfo gw = t.trader_link->Started();
        if (std::string(gw.trade_account_id) != login->cust_orgid + "_" + login->account_id)
            faults->push_back(std::string("gateway login: trade_account_id ") + gw.trade_account_id);
        if (std::string(gw.client_system_id) != login->cl_system_id)
            faults->push_back(std::string("gateway login: client_system_id ") + gw.client_system_id);
        if (t.login_sent.empty()) faults->push_back("Login sent no account-server query");
        for (const zor::Htpp& env : t.login_sent) {
            CheckSent(env, {}, "Login", faults);
            biz_adapter::MicroServiceRequest query;
            if (env.msgtype() != 900182 || !query.ParseFromString(env.data())) continue;
            const std::string& body = query.request_content();
            const std::string branch = "\"branch_no\":\"" + login->cust_branchid + "\"";
            const std::string fundid = "\"fundid\":\"" + login->fundid + "\"";
            if (body.find(branch) == std::string::npos || (!login->fundid.empty() && body.find(fundid) == std::string::npos))
                faults->push_back("Login: the account-server query's body " + body + " has not " + branch + " and " + fundid);
        }
    }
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
        for (const zor::Htpp& env : envelopes) {
            CheckSent(env, filler.sources(), name, faults);
            if (login != nullptr) CheckLoginText(env, *login, name, faults);
            if (server != nullptr) CheckServerText(env, *server, login, name, faults, &seen);
        }
    }
    if (server != nullptr) {
        for (const char* name : {"zor.Htpp.gt_serverid", "zor.RouteParam.gt_serverid", "biz_common.FixParam.cust_id",
                                 "biz_common.FixParam.user_code", "microservice.PasswordModifyRequest.USER_TOKEN",
                                 "microservice.QytAdminCommonReqParam.cif_account",
                                 "microservice.QytAdminCommonReqParam.clientName"}) {
            if (seen[name] == 0) faults->push_back(std::string("no request carried ") + name);
        }
    }
    for (const char* api : {"TraderApi", "OptionTraderApi", "ExtTraderApi"}) {
        printf("%s: %d operations, %d sent, %d refused\n", api, sent[api] + refused[api], sent[api],
               refused[api]);
    }
    if (!high_codes && login == nullptr) printf("refused:\n%s", refusals.c_str());
}

std::string Lines(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults) all += "  " + f + "\n";
    return all;
}

TEST(CallerTextOnTheWire, EveryOperationSendsValidUtf8OrRefusesWithAText) {
    std::vector<std::string> faults;
    CallEveryOperation(false, nullptr, &faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// Logged in with Chinese text in CP936 in every char array of AccountInfo:
// the password, the ids and the system id the session keeps reach the
// receiver as the same characters in UTF-8, and every request still parses.
TEST(CallerTextOnTheWire, ChineseLoginTextGoesOutAsUtf8InEveryRequest) {
    const ChineseLogin login;
    std::vector<std::string> faults;
    CallEveryOperation(false, &login, &faults);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// Each char array of AccountInfo that goes on the wire, alone, filled with
// the euro sign (0x80: one CP936 byte, three UTF-8 bytes) up to what the
// session keeps of it: the whole array for the password and the system id,
// all but the NUL for the ids the login block holds. Every request still
// parses, and carries the array as iconv converts it, whole.
TEST(CallerTextOnTheWire, EachLoginArrayAtItsWidestGoesOutWhole) {
    const struct {
        const char* name;
        ChineseLogin::Array which;
        size_t fill;
    } rows[] = {
        {"account_id", ChineseLogin::kAccountId, sizeof(LoginRsp::account_id) - 1},
        {"account_pwd", ChineseLogin::kAccountPwd, sizeof(AccountInfo::account_pwd)},
        {"cust_orgid", ChineseLogin::kCustOrgid, sizeof(LoginRsp::cust_orgid) - 1},
        {"cust_branchid", ChineseLogin::kCustBranchid, sizeof(LoginRsp::cust_branchid) - 1},
        {"cl_system_id", ChineseLogin::kClSystemId, sizeof(AccountInfo::cl_system_id)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const ChineseLogin login(r.which, 0x80, r.fill);
        std::vector<std::string> faults;
        CallEveryOperation(false, &login, &faults);
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
    }
}

// The back end answers the login with Chinese text in every text the
// session keeps (customer id, user code, token and its serial number, cif
// account, server id, shareholder accounts): every request carries them
// byte for byte as received, the micro-service header's user code included,
// next to the caller's Chinese identity converted once.
TEST(CallerTextOnTheWire, ServerLoginTextGoesBackAsReceived) {
    const ChineseLogin login;
    const ServerLogin server;
    std::vector<std::string> faults;
    CallEveryOperation(false, &login, &faults, &server);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Lines(faults);
}

// One-character codes above 0x7F: most are refused by their checks; those
// that are sent go out converted.
TEST(CallerTextOnTheWire, HighByteCodesGoOutAsValidUtf8) {
    std::vector<std::string> faults;
    CallEveryOperation(true, nullptr, &faults);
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

// The application's own micro-service call: its body is caller text like
// any other, converted whole (NUL bytes kept) on all three interfaces.
TEST(CallerTextOnTheWire, MicroServiceBodyGoesOutAsUtf8) {
    using namespace std::string_literals;
    const std::string bodies[] = {
        "{\"remark\":\"银行转账\",\"n\":1}",
        "{\"a\":\"前\"}\0{\"b\":\"后\"}"s,  // a NUL inside is sent as it is
        "{\"ascii\":\"only\"}",
    };
    ThreeInterfaces t;
    for (const std::string& utf8 : bodies) {
        const std::string ansi = caller_text_ops::Iconv("CP936", "UTF-8", utf8);
        ASSERT_EQ(ansi.empty(), utf8.empty());
        MicroServiceReq req{};
        CopyText(req.function_id, "300060112001");
        CopyText(req.tar_sys, "zor-ms");
        req.request_content = ansi.data();
        req.request_len = static_cast<int32_t>(ansi.size());
        struct {
            const char* api;
            int (*call)(caller_text_ops::Apis&, MicroServiceReq*);
        } const calls[] = {
            {"TraderApi", [](caller_text_ops::Apis& a, MicroServiceReq* r) { return a.trader->MicroService(r, 5); }},
            {"OptionTraderApi", [](caller_text_ops::Apis& a, MicroServiceReq* r) { return a.option->MicroService(r, 5); }},
            {"ExtTraderApi", [](caller_text_ops::Apis& a, MicroServiceReq* r) { return a.ext->MicroService(r, 5); }},
        };
        for (const auto& c : calls) {
            SCOPED_TRACE(std::string(c.api) + " body of " + std::to_string(utf8.size()) + " bytes");
            FakeLink* link = t.LinkOf(c.api);
            link->ClearSent();
            ASSERT_EQ(c.call(t.apis, &req), 0) << GetLastErrorInfo()->errmsg;
            biz_adapter::MicroServiceRequest sent;
            ASSERT_TRUE(sent.ParseFromString(link->LastSent().data()));
            EXPECT_EQ(sent.request_content(), utf8);
        }
    }
}

// Without a converter the login refuses at once, whatever its text: no
// gateway login starts and nothing is sent; with it back the same login
// goes through.
TEST(CallerTextOnTheWire, LoginRefusesAMachineWithoutTheConverter) {
    AccountInfo ascii{};
    CopyText(ascii.account_id, "10001234");
    CopyText(ascii.account_pwd, "pw123456");
    CopyText(ascii.cust_orgid, "0001");
    CopyText(ascii.cust_branchid, "0101");
    CopyText(ascii.cl_system_id, "SYS1");
    const ChineseLogin chinese;
    const struct {
        const char* name;
        const AccountInfo* account;
    } cases[] = {{"ASCII identity", &ascii}, {"Chinese identity", &chinese.account}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            NoAnsiConverter none;
            ThreeInterfaces t(c.account);
            for (int rc : t.login_rc) EXPECT_EQ(rc, kErrInitFailed);
            EXPECT_NE(std::string(GetLastErrorInfo()->errmsg).find("cannot convert the ANSI code page"),
                      std::string::npos)
                << GetLastErrorInfo()->errmsg;
            EXPECT_TRUE(t.login_sent.empty());
            for (FakeLink* l : {t.trader_link, t.option_link, t.ext_link})
                EXPECT_EQ(l->Started().client_system_id[0], '\0') << "the gateway login started";
            // A thread that still meets no converter sends no empty text.
            EXPECT_EQ(Utf8Field(chinese.account.account_pwd), "????12");
        }
        ThreeInterfaces t(c.account);
        for (int rc : t.login_rc) EXPECT_EQ(rc, 0);
        EXPECT_EQ(t.login_sent.size(), 3u);
    }
}

}  // namespace
}  // namespace ZOR
