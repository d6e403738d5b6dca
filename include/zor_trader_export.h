// public: export macro of libzor_trader_api.
//
// The library is built with hidden visibility; only what is marked
// ZOR_TRADER_API (the interface classes, their factories and statics) is
// exported. Applications see the same attribute, which keeps the classes'
// type information shared across the library boundary.
#pragma once

#if defined(__GNUC__)
#define ZOR_TRADER_API __attribute__((visibility("default")))
#else
#define ZOR_TRADER_API
#endif
