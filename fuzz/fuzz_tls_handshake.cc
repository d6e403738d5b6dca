// What the gateway sends during the TLS handshake, read by the client: record
// headers, handshake messages split over and packed into records,
// ServerHello, Certificate (DER parsed by OpenSSL), ServerKeyExchange,
// CertificateRequest, ServerHelloDone (the client's flight then goes out),
// alerts, a ChangeCipherSpec, and anything out of order.
//
// Input: byte 0 sets the chunk size the rest arrives in (0: all at once,
// else 16 x byte 0), as the polling thread would get it from the socket.
#include <cstddef>
#include <cstdint>

#include "ec/bytes.h"
#include "ec/tls/session.h"
#include "ec/tls/sessionclient.h"
#include "fuzz_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t chunk = data[0] == 0 ? size : static_cast<size_t>(data[0]) * 16;
  ++data;
  --size;
  static fuzz::FormatLog log;
  static ec::tls::sessionclient client(1, nullptr, &log);
  client.Reset();
  ec::bytes out(nullptr);
  ec::bytes app(nullptr);
  if (!client.MakeClientHello(&out)) __builtin_trap();
  for (size_t off = 0; off < size;) {
    const size_t n = size - off < chunk ? size - off : chunk;
    out.clear();
    const int r = client.ParseRecords(data + off, n, &out, &app);
    off += n;
    // Nothing the peer sends without keys may become application data.
    if (app.size() != 0) __builtin_trap();
    if (r == ec::tls::kParseFailed) {
      // On a failure at most one alert record goes back.
      if (out.size() != 0 && out.size() != 7) __builtin_trap();
      break;
    }
    if (r == ec::tls::kParseFinished || client.established()) __builtin_trap();
  }
  return 0;
}
