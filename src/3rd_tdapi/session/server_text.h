// Server text in the application's structs (internal).
//
// The session keeps the texts of the back end's answers to its login
// (customer id, user code, token and its serial number, cif account,
// branch, server id, and the secuid and fund id of each shareholder
// account) in its login block as the server sent them, in UTF-8: requests
// send them back byte for byte (caller_text.h, KeptField). The
// application's structs hold ANSI (CP936), so what it gets of the block
// (the OnLogin answer, GetSecuids, GetAllSecuids) is a copy with these
// texts converted: a character that has no CP936 form becomes '?', and a
// text is cut before a double-byte character that would not fit whole (a
// CP936 form is never longer than the UTF-8 it comes from, so the kept
// texts always fit).
//
// An application that hands such a copy back in a request (a secuid, a
// customer id) must reach the server with the original, also where the
// copy holds '?': FindKeptOriginal recognises an exact copy and gives the
// kept text (TraderCommonImpl::PassedBackField).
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

// True, with *utf8 the kept text, when the n bytes at `ansi` are exactly
// the ANSI copy of a server text of `kept` that is more than ASCII (an ASCII
// text is its own copy).
bool FindKeptOriginal(const LoginRsp& kept, const char* ansi, size_t n, std::string* utf8);

}  // namespace ZOR
