// The exported parts of the interface: the factory, the interface's special members
// and the default (empty) callbacks.
#include "IxoMdApi.h"

#include "marketdata/ixomd.h"

namespace api {

// Returns a new cIxomd. Its destructor is private, so the object is freed through Release rather
// than delete.
CIxoMdApi* CIxoMdApi::Register(CIxoMdSpi* spi) { return new cIxomd(spi); }

// The special members copy and move nothing, and the assignments only return *this.
CIxoMdApi::CIxoMdApi() {}
CIxoMdApi::CIxoMdApi(const CIxoMdApi&) {}
CIxoMdApi::CIxoMdApi(CIxoMdApi&&) {}
CIxoMdApi& CIxoMdApi::operator=(const CIxoMdApi&) { return *this; }
CIxoMdApi& CIxoMdApi::operator=(CIxoMdApi&&) { return *this; }

// The default callbacks ignore their arguments and do nothing, so an SPI overrides only the
// notifications it handles.
void CIxoMdSpi::OnLog(int, const char*, const char*) {}
void CIxoMdSpi::OnDisconnect(int) {}
void CIxoMdSpi::OnSubscribeResult(const t_subresult*) {}
void CIxoMdSpi::Reserved3() {}
void CIxoMdSpi::OnL2Snapshot(int, const char*, const char*) {}
void CIxoMdSpi::OnType2006(int, const char*, const char*) {}
void CIxoMdSpi::OnType1005(int, const char*, const char*) {}
void CIxoMdSpi::OnIndexSnapshot(int, const char*, const char*) {}
void CIxoMdSpi::OnType8002(const char*, const char*) {}
void CIxoMdSpi::OnType11002(const char*, const char*) {}
void CIxoMdSpi::OnOrderQueue(int, const char*, const char*) {}
void CIxoMdSpi::OnSHTrade(const char*, const char*) {}
void CIxoMdSpi::OnSZTrade(const char*, const char*) {}
void CIxoMdSpi::OnSZOrder(const char*, const char*) {}
void CIxoMdSpi::OnType1008(const char*, const char*) {}
void CIxoMdSpi::OnType2008(const char*, const char*) {}
void CIxoMdSpi::OnType8001(const char*, const char*) {}
void CIxoMdSpi::OnType11001(const char*, const char*) {}
void CIxoMdSpi::OnType3001(int, const char*, const char*) {}
void CIxoMdSpi::OnType1007(int, const char*, const char*) {}
void CIxoMdSpi::OnType3002(int, const char*, const char*) {}
void CIxoMdSpi::OnType1011(int, const char*, const char*) {}
// The SPI's destructor is defined out of line here, with the rest of its default members.
CIxoMdSpi::~CIxoMdSpi() {}

}  // namespace api
