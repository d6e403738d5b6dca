#include "3rd_tdapi/session/server_text.h"

#include <cstring>

#include "3rd_tdapi/session/caller_text.h"
#include "3rd_tdapi/session/error_info.h"
#include "platform/codepage.h"

namespace ZOR {
namespace {

// Calls f(field, width) for each server text of one shareholder account.
template <typename Account, typename F>
void ForEachAccountText(Account& a, F&& f) {
    f(a.secuid, sizeof(a.secuid));
    f(a.fund_id, sizeof(a.fund_id));
}

// Calls f(field, width) for each server text of a login block.
template <typename Block, typename F>
void ForEachServerText(Block& b, F&& f) {
    f(b.cust_id, sizeof(b.cust_id));
    f(b.cif_account, sizeof(b.cif_account));
    f(b.user_code, sizeof(b.user_code));
    f(b.user_token, sizeof(b.user_token));
    f(b.token_serial_no, sizeof(b.token_serial_no));
    f(b.gt_serverid, sizeof(b.gt_serverid));
    f(b.branch_no, sizeof(b.branch_no));
    for (auto& a : b.accounts) ForEachAccountText(a, f);
    for (auto& a : b.ext_accounts) ForEachAccountText(a, f);
}

// The ANSI copy of a kept text (`len` bytes of UTF-8 that hold more than
// ASCII), cut to fit an array of `width` bytes with its NUL.
std::string AnsiCopy(const char* utf8, size_t len, size_t width) {
    std::string ansi;
    if (!platform::ConvertCodePage(platform::CodePage::kUtf8, utf8, len, &ansi)) {
        // A thread that cannot open the converter (Login refuses a machine
        // without one): '?' for each character above ASCII, as for one
        // that has no ANSI form.
        for (size_t i = 0; i < len; ++i) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                ansi += static_cast<char>(c);
            } else if ((c & 0xC0) != 0x80) {
                ansi += '?';
            }
        }
    }
    ansi.resize(AnsiCutLen(ansi.data(), strnlen(ansi.c_str(), ansi.size()), width - 1));
    return ansi;
}

void ShowInAnsi(char* field, size_t width) {
    const size_t len = strnlen(field, width);
    if (IsAscii(field, len)) return;
    const std::string ansi = AnsiCopy(field, len, width);
    memcpy(field, ansi.c_str(), ansi.size() + 1);
}

}  // namespace

void ShowServerTextInAnsi(LoginRsp* block) { ForEachServerText(*block, ShowInAnsi); }

void ShowServerTextInAnsi(SecurityAccount* account) { ForEachAccountText(*account, ShowInAnsi); }

KeptMatch FindKeptOriginal(const LoginRsp& kept, KeptKind kind, const char* ansi, size_t n,
                           std::string* utf8) {
    const char* found = nullptr;
    size_t found_len = 0;
    bool several = false;
    auto visit = [&](const char* field, size_t width) {
        if (several) return;
        const size_t len = strnlen(field, width);
        if (len == 0) return;  // a free entry
        bool same;
        if (IsAscii(field, len)) {
            same = len == n && memcmp(field, ansi, n) == 0;
        } else {
            const std::string copy = AnsiCopy(field, len, width);
            same = copy.size() == n && memcmp(copy.data(), ansi, n) == 0;
        }
        if (!same) return;
        if (found == nullptr) {
            found = field;
            found_len = len;
        } else if (found_len != len || memcmp(found, field, len) != 0) {
            several = true;
        }
    };
    if (kind == KeptKind::kCustId) {
        visit(kept.cust_id, sizeof(kept.cust_id));
    } else {
        for (const SecurityAccount& a : kept.accounts) visit(a.secuid, sizeof(a.secuid));
        for (const SecurityAccount& a : kept.ext_accounts) visit(a.secuid, sizeof(a.secuid));
    }
    if (several) return KeptMatch::kSeveral;
    if (found == nullptr) return KeptMatch::kNone;
    utf8->assign(found, found_len);
    return KeptMatch::kOne;
}

}  // namespace ZOR
