// The public option header compiles on its own and together with
// TraderApi.h in either order, warning-free, as an application builds it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Compiles a file made of these #include lines; the compiler's output, or
// "" when it succeeded.
std::string Compile(const std::vector<std::string>& headers) {
    char path[] = "/tmp/zor_option_header_XXXXXX.cc";
    int fd = mkstemps(path, 3);
    if (fd < 0) return "cannot create a source file";
    std::string text;
    for (const std::string& h : headers) text += "#include \"" + h + "\"\n";
    text += "int main() { return 0; }\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::string out;
    if (ok) {
        std::string cmd = std::string("c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I") +
                          ZOR_SOURCE_DIR + "/include " + path + " 2>&1; echo status=$?";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
            pclose(p);
        }
    }
    unlink(path);
    return out == "status=0\n" ? "" : out;
}

TEST(OptionHeader, CompilesAloneAndWithTheStockInterfaceInEitherOrder) {
    EXPECT_EQ(Compile({"OptionTraderApi.h"}), "");
    EXPECT_EQ(Compile({"OptionTraderApi.h", "TraderApi.h"}), "");
    EXPECT_EQ(Compile({"TraderApi.h", "OptionTraderApi.h"}), "");
}

}  // namespace
