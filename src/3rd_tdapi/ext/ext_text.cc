#include "3rd_tdapi/ext/ext_text.h"

#include <sstream>

#include "3rd_tdapi/transport/thread_uuid.h"
#include "ec/text.h"

namespace ZOR {

std::string CharToString(char c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

std::string AnsiBytesToUtf8(const char* text, size_t n) {
    return ec::AnsiToUtf8(std::string(text, n));
}

std::string ExtCharText(char c) {
    if (static_cast<unsigned char>(c) < 0x80) return CharToString(c);
    return AnsiBytesToUtf8(&c, 1);
}

void WriteDashedUuid(char* out) { WriteUuidDashed(ThreadRandomUuid(), out); }

std::string NewDashedUuid() {
    char buf[kDashedUuidLen];
    WriteDashedUuid(buf);
    return std::string(buf, sizeof(buf));
}

}  // namespace ZOR
