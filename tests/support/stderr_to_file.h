// Redirects the process's stderr (descriptor 2) into a file until the end of
// the scope, so that a test can read what was written there. Header-only:
// each test folder is its own program set.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace ZOR {
namespace test_support {

class StderrToFile {
public:
    explicit StderrToFile(const std::string& path) {
        fflush(stderr);
        saved_ = dup(2);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrToFile() {
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

private:
    int saved_;
};

}  // namespace test_support
}  // namespace ZOR
