// `protoc --decode` of bytes against the project's schemas, the oracle of the
// wire tests. Header-only: each test folder is its own program set.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZOR {
namespace test_support {

// The output (stdout and stderr) of the shell command `cmd` run with
// `bytes` as its standard input.
inline std::string RunWithInput(const std::string& cmd, const std::string& bytes) {
    char in_path[] = "/tmp/zor_decode_XXXXXX";
    int fd = mkstemp(in_path);
    if (fd < 0) return "";
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    std::string out;
    if (ok) {
        if (FILE* p = popen((cmd + " < " + in_path + " 2>&1").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            pclose(p);
        }
    }
    unlink(in_path);
    return out;
}

// protoc's text form of `bytes` read as message `type` (package.Message), or
// its error text.
inline std::string ProtocDecode(const std::string& type, const std::string& bytes) {
    return RunWithInput(std::string("protoc --proto_path=") + ZOR_SOURCE_DIR +
                            "/proto --decode=" + type + " " + ZOR_SOURCE_DIR + "/proto/*.proto",
                        bytes);
}

// The bytes of the top-level string or bytes field `name` in protoc's text
// form (its C escapes undone: \ooo, \n, \r, \t, \", \', \\); "<none>"
// when no line of the text sets it.
inline std::string ProtocField(const std::string& text, const std::string& name) {
    const std::string key = name + ": \"";
    size_t at = text.rfind(key, 0) == 0 ? 0 : text.find("\n" + key);
    if (at == std::string::npos) return "<none>";
    at = text.find('"', at) + 1;
    std::string out;
    for (size_t i = at; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char e = text[++i];
        if (e >= '0' && e <= '7') {
            int v = 0;
            size_t n = 0;
            for (; n < 3 && i + n < text.size() && text[i + n] >= '0' && text[i + n] <= '7'; ++n)
                v = v * 8 + (text[i + n] - '0');
            out += static_cast<char>(v);
            i += n - 1;
        } else {
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
    }
    return out;
}

}  // namespace test_support
}  // namespace ZOR
