// Makes the process's CP936 converter unavailable while it lives, as on a
// machine without the glibc gconv modules (or a thread that cannot open a
// descriptor): iconv_open fails for every thread on its next conversion.
// Header-only, like the rest of tests/support.
#pragma once

#include "platform/codepage.h"

namespace ZOR {
namespace test_support {

class NoAnsiConverter {
public:
    NoAnsiConverter() { platform::SetAnsiCodePageNameForTesting("NO-SUCH-CODE-PAGE"); }
    ~NoAnsiConverter() { platform::SetAnsiCodePageNameForTesting(nullptr); }
    NoAnsiConverter(const NoAnsiConverter&) = delete;
    NoAnsiConverter& operator=(const NoAnsiConverter&) = delete;
};

}  // namespace test_support
}  // namespace ZOR
