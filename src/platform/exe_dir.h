// Folder of the host executable.
#pragma once

#include <string>

namespace platform {

// The folder of the running executable, read from /proc/self/exe, ending in
// exactly one '/'. When the link cannot be read the result is "./".
std::string ExeDir();

}  // namespace platform
