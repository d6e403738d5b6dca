/*
 * Wraps statvfs, stat, mkdir and the dirent calls for free space, existence, directory creation
 * and listing. Each returns a failure value rather than exposing errno.
 */
#include "platform/disk.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>

namespace platform {

int64_t FreeDiskBytes(const char* path) {
    if (path == nullptr || *path == '\0') return -1;
    struct statvfs st;
    if (statvfs(path, &st) != 0) return -1;
    // f_bavail is what a non-root caller may use; f_frsize is its unit.
    const unsigned long long bytes =
        static_cast<unsigned long long>(st.f_bavail) * static_cast<unsigned long long>(st.f_frsize);
    // On a huge volume the product can pass INT64_MAX, so it is clamped rather than wrapping
    // negative.
    return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX
                                                              : static_cast<int64_t>(bytes);
}

bool PathExists(const char* path) {
    struct stat st;
    return path != nullptr && stat(path, &st) == 0;
}

bool MakeDir(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    if (mkdir(path, 0755) == 0) return true;
    // On EEXIST the path must also be a directory; a regular file with that name returns false.
    if (errno != EEXIST) return false;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListDir(const char* dir, std::vector<std::string>* names) {
    // Cleared first, so a failed open leaves the list empty.
    names->clear();
    DIR* d = opendir(dir);
    if (d == nullptr) return false;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names->emplace_back(e->d_name);
    }
    closedir(d);
    return true;
}

}  // namespace platform
