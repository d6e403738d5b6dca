#include "3rd_tdapi/transport/thread_uuid.h"

#include <boost/random/mersenne_twister.hpp>
#include <boost/uuid/random_generator.hpp>
#include <cstdint>

namespace ZOR {
namespace {
const char kHex[] = "0123456789abcdef";
}  // namespace

boost::uuids::uuid ThreadRandomUuid() {
  // Default construction seeds the twister's whole state from the system's
  // random source (getrandom); made on the thread's first draw.
  thread_local boost::uuids::basic_random_generator<boost::random::mt19937> gen;
  return gen();
}

void WriteUuidHex(const boost::uuids::uuid& u, char* out) {
  for (uint8_t b : u) {
    *out++ = kHex[b >> 4];
    *out++ = kHex[b & 0x0F];
  }
}

void WriteUuidDashed(const boost::uuids::uuid& u, char* out) {
  int i = 0;
  for (uint8_t b : u) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = kHex[b >> 4];
    *out++ = kHex[b & 0x0F];
    ++i;
  }
}

}  // namespace ZOR
