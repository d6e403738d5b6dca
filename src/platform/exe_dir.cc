/*
 * Finds the executable's folder from /proc/self/exe, keeps the trailing slash, and falls back to
 * "./" when the link cannot be read.
 */
#include "platform/exe_dir.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

std::string ExeDir() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return "./";
    std::string dir(path, static_cast<size_t>(n));
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return "./";
    // For example, /opt/app/bin/host becomes /opt/app/bin/.
    dir.resize(slash + 1);
    return dir;
}

}  // namespace platform
