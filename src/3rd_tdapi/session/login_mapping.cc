/*
 * Builds the account-server query and reads its answer for the session login, and maps a node and
 * an asset character to account and trading-system types. AccountServerFundId and
 * AccountServerQueryBody make the request body. ParseAccountServerAnswer reads only the first
 * element of the answer array into an AccountServerAnswer and names each absent or ill-typed key.
 * The answer's gt_sysnodeid, asset and gt_serverid have the kinds that TradeSystemTypeFromNode and
 * AssetPropToAccountType take. No function keeps state.
 */
#include "3rd_tdapi/session/login_mapping.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "3rd_tdapi/session/caller_text.h"
#include "platform/codepage.h"

namespace ZOR {
namespace {

// Decimal value as the C library's atoi reads it, clamped to int.
int DecimalInt(const char* text) {
    // strtoll skips leading blanks, takes an optional sign and stops at the first non-digit, so
    // text with no digits gives 0. Values beyond int are clamped: "3000000000" gives INT_MAX.
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool StartsWith(const char* text, const char* prefix) {
    // Null text never matches. Only the prefix's length is compared, so "04001x" matches "04001".
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

// '0' picks stock and '1' picks margin; any other character, including 0 for an asset_prop that
// was not taken, picks other.
int ByAsset(char asset, int stock, int margin, int other) {
    if (asset == '0') return stock;
    if (asset == '1') return margin;
    return other;
}

// A string member of the object, or null when missing or not a string.
const rapidjson::Value* StringMember(const rapidjson::Value& obj, const char* key) {
    // A non-object value has no members, so a first array element that is not an object makes
    // every key read as missing.
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd() || !it->value.IsString()) return nullptr;
    return &it->value;
}

}  // namespace

int AssetPropToAccountType(char asset) {
    switch (asset) {
        case '0':
            return 1;
        case '1':
            return 4;
        case 'a':
            return 3;
        default:
            return 0;
    }
}

// Only node 40 looks at server_id, and only nodes 96 to 99 look at asset; node 96 with 'a' gives
// 10 before the ByAsset split. Example: node 98 with asset '1' gives 2 and with '5' gives 27; node
// 40 with server id "04002..." gives 10, and with a null id gives 11.
int TradeSystemTypeFromNode(int node, char asset, const char* server_id) {
    switch (node) {
        case 3:
            return 1;
        case 39:
            return 27;
        case 40:
            if (StartsWith(server_id, "04001")) return 23;
            if (StartsWith(server_id, "04002")) return 10;
            return 11;
        case 200:
            return 11;
        case 96:
            if (asset == 'a') return 10;
            return ByAsset(asset, 8, 9, 27);
        case 97:
            return ByAsset(asset, 5, 2, 27);
        case 98:
            return ByAsset(asset, 4, 2, 27);
        case 99:
            return ByAsset(asset, 3, 2, 27);
        default:
            return 0;
    }
}

std::string AccountServerFundId(const std::string& cust_orgid, const std::string& account_id) {
    char buf[64];
    // Example: orgid "12" and id "123456" give "03" + "0012" + "0000123456" = "0300120000123456".
    // An 11-character id goes in verbatim after "03".
    if (account_id.size() <= 10) {
        // Ids above 2147483647 are valid account numbers: read them as 64-bit.
        long long id = strtoll(account_id.c_str(), nullptr, 10);
        // The widest output is 2 + 11 characters for the padded int + 20 for the long long, plus
        // NUL, well within 64.
        snprintf(buf, sizeof(buf), "03%04d%010lld", DecimalInt(cust_orgid.c_str()), id);
    } else {
        snprintf(buf, sizeof(buf), "03%s", account_id.c_str());
    }
    std::string out(buf);
    // The cut counts bytes of the caller's text.
    if (out.size() > 31) out.resize(31);
    return out;
}

std::string AccountServerQueryBody(const std::string& cust_branchid, const std::string& fundid) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key("branch_no");
    // Lengths are passed explicitly, so the writer escapes every byte of the string, including any
    // embedded NUL.
    w.String(cust_branchid.c_str(), static_cast<rapidjson::SizeType>(cust_branchid.size()));
    w.Key("fundid");
    w.String(fundid.c_str(), static_cast<rapidjson::SizeType>(fundid.size()));
    w.EndObject();
    return std::string(sb.GetString(), sb.GetSize());
}

AccountServerAnswer ParseAccountServerAnswer(const std::string& json) {
    AccountServerAnswer out;
    rapidjson::Document doc;
    // Iterative: the nesting depth of what the peer sends must not decide the
  // stack the parse needs.
  doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    // On a parse error only parse_error is set: valid stays false and no key is named missing.
    if (doc.HasParseError()) {
        out.parse_error = static_cast<int>(doc.GetParseError());
        return out;
    }
    // An answer that parses but is not an array, or is an empty array, returns with valid false
    // and parse_error 0.
    if (!doc.IsArray() || doc.Empty()) return out;
    out.valid = true;
    // A first element that is not an object reads as one without any key.
    const rapidjson::Value& first = doc[0];
    // Each of the five keys is missed at most once, so missing_count never exceeds the 5 slots of
    // missing.
    auto miss = [&out](const char* key) { out.missing[out.missing_count++] = key; };

    if (const rapidjson::Value* v = StringMember(first, "gt_serverid")) {
        // Sent back in every envelope: cut between characters, never inside one.
        const char* id = v->GetString();
        // strnlen stops at a decoded NUL inside the string, so the text that is checked and kept
        // ends there.
        const size_t len = strnlen(id, v->GetStringLength());
        if (platform::IsValidUtf8(id, len)) {
            // Utf8CutLen gives at most 8 bytes ending on a character boundary.
            out.gt_serverid.assign(id, Utf8CutLen(id, len, 8));
        } else {
            // A gt_serverid that is present but not valid UTF-8 is reported only here, not in
            // missing.
            out.invalid_text = "gt_serverid";
        }
    } else {
        miss("gt_serverid");
    }
    if (const rapidjson::Value* v = StringMember(first, "gt_sysnodeid")) {
        // Only a string value is read, so a JSON number here counts as missing; non-numeric text
        // gives 0.
        out.gt_sysnodeid = DecimalInt(v->GetString());
    } else {
        miss("gt_sysnodeid");
    }
    // An empty string counts as missing, leaving asset at 0.
    if (const rapidjson::Value* v = StringMember(first, "asset_prop");
        v && v->GetStringLength() >= 1) {
        out.asset = v->GetString()[0];
    } else {
        miss("asset_prop");
    }
    // An absent or empty flag keeps its initial ' '.
    if (const rapidjson::Value* v = StringMember(first, "gt_clearchange_flag");
        v && v->GetStringLength() >= 1) {
        out.gt_clearchange_flag = v->GetString()[0];
    } else {
        miss("gt_clearchange_flag");
    }
    if (const rapidjson::Value* v = StringMember(first, "gt_tradechange_flag");
        v && v->GetStringLength() >= 1) {
        out.gt_tradechange_flag = v->GetString()[0];
    } else {
        miss("gt_tradechange_flag");
    }
    return out;
}

}  // namespace ZOR
