#include "3rd_tdapi/ext/ext_text.h"

#include <boost/uuid/uuid.hpp>
#include <mutex>
#include <sstream>

#include "3rd_tdapi/session/process_settings.h"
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

void WriteDashedUuid(char* out) {
    boost::uuids::uuid u;
    {
        SessionProcessState& s = SessionProcess();
        std::lock_guard<std::mutex> lock(s.req_uuid_mutex);
        u = s.req_uuid_gen();
    }
    static const char kHex[] = "0123456789abcdef";
    int i = 0;
    for (uint8_t b : u) {
        if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
        *out++ = kHex[b >> 4];
        *out++ = kHex[b & 0x0F];
        ++i;
    }
}

std::string NewDashedUuid() {
    char buf[kDashedUuidLen];
    WriteDashedUuid(buf);
    return std::string(buf, sizeof(buf));
}

}  // namespace ZOR
