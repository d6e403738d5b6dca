// `protoc --decode` of bytes against the project's schemas, the oracle of the
// wire tests. Header-only: each test folder is its own program set.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZOR {
namespace test_support {

// protoc's text form of `bytes` read as message `type` (package.Message), or
// its error text.
inline std::string ProtocDecode(const std::string& type, const std::string& bytes) {
    char in_path[] = "/tmp/zor_decode_XXXXXX";
    int fd = mkstemp(in_path);
    if (fd < 0) return "";
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    std::string out;
    if (ok) {
        std::string cmd = std::string("protoc --proto_path=") + ZOR_SOURCE_DIR +
                          "/proto --decode=" + type + " " + ZOR_SOURCE_DIR + "/proto/*.proto < " +
                          in_path + " 2>&1";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            pclose(p);
        }
    }
    unlink(in_path);
    return out;
}

}  // namespace test_support
}  // namespace ZOR
