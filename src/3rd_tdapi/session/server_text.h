// Server text in the application's structs (internal).
//
// The session keeps the texts of the back end's answers to its login
// (customer id, user code, token and its serial number, cif account,
// branch, server id, and the secuid and fund id of each shareholder
// account) in its login block as the server sent them, in UTF-8, each cut
// to its array before a character that would not fit whole (only the token
// and its serial number are also kept whole, beside the block): requests
// send them back byte for byte as kept (caller_text.h, KeptField). The
// application's structs hold ANSI (CP936), so what it gets of the block
// (the OnLogin answer, GetSecuids, GetAllSecuids) is a copy with these
// texts converted: a character that has no CP936 form becomes '?', and a
// text is cut before a double-byte character that would not fit whole (a
// CP936 form is never longer than the UTF-8 it comes from, so the kept
// texts always fit).
//
// An application that hands such a copy back in a request (a secuid, a
// customer id) must reach the server with the original, also where the
// copy holds '?' (then it may be pure ASCII: "A?" from "A" and a character
// without a CP936 form): FindKeptOriginal recognises an exact copy among
// the kept texts of that kind and gives the kept text
// (TraderCommonImpl::PassedBackField). Two kept texts that differ can have
// the same copy (two secuids that differ only in such characters): the copy
// then names neither, and the caller refuses the request rather than send
// one of them for the other.
//
//   LoginRsp shown = kept;               // copied under the session mutex
//   ShowServerTextInAnsi(&shown);        // then handed to OnLogin
//
// No lock: the caller works on a block it copied under the session mutex.
#pragma once

#include <cstddef>
#include <string>

#include "ZorTraderCommon.h"

namespace ZOR {

// The server texts of a login block (or of one shareholder account) in
// ANSI, in place. Everything else stays as it is: the caller's ids (ANSI
// already), cust_name (kept in ANSI), markets, flags, numbers, the digest.
void ShowServerTextInAnsi(LoginRsp* block);
void ShowServerTextInAnsi(SecurityAccount* account);

// The kinds of server text an application passes back.
enum class KeptKind {
    kCustId,  // cust_id
    kSecuid,  // the secuid of a shareholder account, in either list
};

enum class KeptMatch {
    kNone,     // no kept text of that kind has this copy
    kOne,      // *utf8 is the kept text (several equal ones count as one)
    kSeveral,  // kept texts that differ have this same copy; *utf8 untouched
};

// Looks up the n bytes at `ansi` among the ANSI copies of the kept texts of
// one kind in `kept` (an ASCII text is its own copy).
KeptMatch FindKeptOriginal(const LoginRsp& kept, KeptKind kind, const char* ansi, size_t n,
                           std::string* utf8);

}  // namespace ZOR
