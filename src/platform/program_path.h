// Path and name of the running executable.
#pragma once

#include <string>

namespace platform {

// Full path of the running executable (readlink of /proc/self/exe); empty on failure.
std::string ExecutablePath();

// File name of a path without its directory and without its last extension
// ("/opt/app/feed.bin" -> "feed"; a leading dot is not an extension).
std::string BaseNameWithoutExtension(const std::string& path);

}  // namespace platform
