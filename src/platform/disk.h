// Files and directories on the local disk: free space, directory creation and
// listing. All functions are thread-safe and never throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Bytes of free space available to this (unprivileged) caller on the volume
// that holds `path`; -1 when the query fails.
int64_t FreeDiskBytes(const char* path);

// True when `path` names an existing file system object of any kind.
bool PathExists(const char* path);

// Creates one directory (mode 0755 before the umask). An existing directory
// counts as success.
bool MakeDir(const char* path);

// Names of the entries of directory `dir` (no "." and ".."), in no particular
// order. False when the directory cannot be opened.
bool ListDir(const char* dir, std::vector<std::string>* names);

}  // namespace platform
