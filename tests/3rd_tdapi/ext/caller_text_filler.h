// The filler behind the generated operation table (caller_text_ops.h): it
// gives every argument of an operation a value. A char array whose member
// name is in the table of valid values gets that value (a market name, a
// symbol, ...); every other char array is filled at its full width with
// Chinese text in CP936 and no NUL. Each such array gets a character of its
// own (repeated; an odd width ends with the ASCII letter 'x'), so that a
// string field of the sent request tells which array its text came from.
// Included by one test file only.
#pragma once

#include <fnmatch.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <string>
#include <type_traits>
#include <vector>

#include "ExtTraderApi.h"
#include "OptionTraderApi.h"
#include "TraderApi.h"

namespace caller_text_ops {
namespace {

struct Apis {
    ZOR::TraderApi* trader;
    ZOR::OptionTraderApi* option;
    ZOR::ExtTraderApi* ext;
};

class Filler;

struct Operation {
    const char* api;
    const char* signature;
    int (*call)(Apis&, Filler&);
};

// One char array filled with Chinese text.
struct Source {
    std::string where;  // "Struct.member" or "Operation.parameter"
    std::string utf8;   // its full-width text in UTF-8 (by iconv)
};

// The CP936 character of source k: a GB2312 hanzi from row 0xB0 on.
constexpr unsigned char kFirstLead = 0xB0;
constexpr unsigned char kFirstTrail = 0xA1;
constexpr int kTrailsPerLead = 94;

// iconv(3) between two code pages; "" when the text does not convert.
std::string Iconv(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = &out[0];
    size_t dst_left = out.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "";
    out.resize(out.size() - dst_left);
    return out;
}

// Values that pass the operations' checks, by "Struct.member" or
// "Operation.parameter" pattern (fnmatch); the first match wins.
template <typename T>
using ValueTable = std::vector<std::pair<const char*, T>>;

const ValueTable<std::string>& ValidTexts() {
    static const ValueTable<std::string> table = {
        {"*SZBond*.symbol", "SZ.101000"},
        {"*SZBond*.market", "SZ"},
        {"QueryBondHisOrderExtInfoReq.market", "SZ"},
        {"QueryBondAuctionsTradeHisAppointmentReq.market", "SZ"},
        {"*History*Req.pos_str", "1"},
        {"QueryHK*.market", "SHHK"},
        {"QueryOptionCombStrategyFileReq.market", "SHOP"},
        {"*.jzqsMultiMarketList", "SHHK"},
        {"QueryVotingProposalReq.base_security_id", "SH.600000"},
        {"*.entrustStatusList", "1,2"},
        {"*.bsflag", "1,2"},
        {"*.call_symbol", "SH.10000001"},
        {"*.put_symbol", "SH.10000002"},
        {"*.symbol", "SH.600000"},
        {"*.market", "SH"},
        {"*.fund_in_market", "SZ"},
        {"*_market", "SH"},
    };
    return table;
}

const ValueTable<int64_t>& ValidNumbers() {
    static const ValueTable<int64_t> table = {
        {"CreditNoTradeReq.side", 24},
        {"TenderOfferOrderReq.side", 41},
        {"BlockPreOrderReq.side", 28},
        {"BlockOrderReq.side", 28},
        {"QueryBlockMarketDataReq.side", 43},
        {"ETFOfflineSubscribeReq.side", 96},
        {"BondOrderReq.side", 56},
        {"SZBondQuotationOrderReq.side", 106},
        {"SZBondQuotationReplyOrderReq.side", 108},
        {"SZBondInquiryOrderReq.side", 110},
        {"SZBondNegotiatedTradeOrderReq.side", 100},
        {"SZBondAuctionsTradeSendOrderReq.side", 116},
        {"SZBondAuctionsTradeReplyOrderReq.side", 118},
        {"*.side", 1},
        {"*.order_type", 1},
        {"*.volume", 100},
        {"*.price", 10000},
        {"*.transfer_value", 10000},
        {"*.credit_type", 2},
        {"*.start_date", 20240102},
        {"*.beg*date", 20240102},
        {"*.end*date", 20240131},
        {"*.applid", 411},
    };
    return table;
}

template <typename T>
const T* Lookup(const ValueTable<T>& table, const char* where) {
    for (const auto& row : table) {
        if (fnmatch(row.first, where, 0) == 0) return &row.second;
    }
    return nullptr;
}

class Filler {
public:
    // high_codes: one-character codes without a table value get a byte
    // above 0x7F (a CP936 lead byte) instead of '1'.
    void Reset(bool high_codes) {
        sources_.clear();
        args_.clear();
        high_codes_ = high_codes;
    }
    const std::vector<Source>& sources() const { return sources_; }
    int RequestId() { return ++request_id_; }

    void Text(char* p, size_t n, const char* where) {
        if (const std::string* v = Lookup(ValidTexts(), where)) {
            memset(p, 0, n);
            memcpy(p, v->data(), v->size() < n ? v->size() : n - 1);
            return;
        }
        std::string ansi = Chinese(n, where);
        memcpy(p, ansi.data(), n);
    }

    template <typename T>
    void Value(T& v, const char* where) {
        const int64_t* known = Lookup(ValidNumbers(), where);
        if constexpr (std::is_same_v<T, char>) {
            v = known != nullptr ? static_cast<char>(*known) : high_codes_ ? '\xB0' : '1';
        } else if constexpr (std::is_same_v<T, bool>) {
            v = known != nullptr && *known != 0;
        } else {
            v = static_cast<T>(known != nullptr ? *known : 1);
        }
    }

    // A caller's buffer with its length: an ASCII body.
    template <typename Len>
    void Bytes(const char*& p, Len& len, const char*) {
        args_.push_back("{\"a\":\"1\"}");
        p = args_.back().c_str();
        len = static_cast<Len>(args_.back().size());
    }

    // A NUL-ended text argument: a valid value, or 16 bytes of Chinese text.
    const char* Arg(const char* where) {
        if (const std::string* v = Lookup(ValidTexts(), where)) return v->c_str();
        args_.push_back(Chinese(16, where));
        return args_.back().c_str();
    }

private:
    std::string Chinese(size_t n, const char* where) {
        const int k = static_cast<int>(sources_.size());
        const char pair[2] = {static_cast<char>(kFirstLead + k / kTrailsPerLead),
                              static_cast<char>(kFirstTrail + k % kTrailsPerLead)};
        std::string ansi;
        for (size_t i = 0; i + 1 < n; i += 2) ansi.append(pair, 2);
        if (ansi.size() < n) ansi.push_back('x');
        sources_.push_back(Source{where, Iconv("UTF-8", "CP936", ansi)});
        return ansi;
    }

    std::vector<Source> sources_;
    std::deque<std::string> args_;
    int request_id_ = 0;
    bool high_codes_ = false;
};

}  // namespace
}  // namespace caller_text_ops
