/*
 * Reads the running program's path from the /proc/self/exe link and trims any path down to its
 * bare name.
 */
#include "platform/program_path.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

std::string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, static_cast<size_t>(n));
}

std::string BaseNameWithoutExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // Requiring dot > 0 keeps a name like ".env" whole, while "a.tar.gz" becomes "a.tar".
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

}  // namespace platform
