// Pure mappings of the session login (internal): the account-server query's
// JSON body, the reading of its answer, and the account and trading-system
// types derived from it.
#pragma once

#include <cstdint>
#include <string>

namespace ZOR {

// Account type of an asset_prop character: '0' -> 1 (stock), '1' -> 4
// (margin), 'a' -> 3 (options), anything else -> 0.
int AssetPropToAccountType(char asset);

// Trading platform of a located node (0 = no type); server ids are compared
// on their first five characters.
int TradeSystemTypeFromNode(int node, char asset, const char* server_id);

// "fundid" of the query: "03" + organisation code as %04d + account id as
// %010d for ids of at most 10 characters (the id read as a 64-bit number),
// else "03" + the id unchanged; cut to 31 characters. It is made of the
// caller's text as given (CP936) and converted afterwards, so the cut never
// falls inside a converted character.
std::string AccountServerFundId(const std::string& cust_orgid, const std::string& account_id);

// The compact JSON body {"branch_no":...,"fundid":...} of UTF-8 texts.
std::string AccountServerQueryBody(const std::string& cust_branchid, const std::string& fundid);

// What the first element of the answer's JSON array gave. A key that is
// missing or of the wrong kind leaves its field as initialised here and is
// named in `missing` (in key order).
struct AccountServerAnswer {
    bool valid = false;       // a non-empty JSON array
    int parse_error = 0;      // the reader's error number, 0 when it parsed
    std::string gt_serverid;  // at most 8 bytes, cut between UTF-8 characters
    // The key of a text the session would keep and send back that is not
    // valid UTF-8 after decoding (a "\udc00" escape decodes to ED B0 80);
    // null when there is none. gt_serverid is then empty.
    const char* invalid_text = nullptr;
    int32_t gt_sysnodeid = 0;
    char asset = 0;  // first character of asset_prop, 0 when not taken
    char gt_clearchange_flag = ' ';
    char gt_tradechange_flag = ' ';
    std::string missing[5];
    int missing_count = 0;
};

AccountServerAnswer ParseAccountServerAnswer(const std::string& json);

}  // namespace ZOR
