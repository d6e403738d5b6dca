#include "ec/crash_dump.h"

#include "platform/crash.h"
#include "platform/exe_dir.h"

namespace ec {

constexpr const char* kDumpSubdir = "dump";
constexpr const char* kDumpVersionTag = "v1.0";

std::string CrashDumpFolder() { return platform::ExeDir() + kDumpSubdir; }

void InstallCrashDumpFilter() {
    // Name format of the reports: "%s%s//%s-%04d%02d%02d-%02d%02d%02d-%ld-%ld.dmp"
    // (folder, subfolder, tag, local date and time, process id, thread id).
    platform::CrashReportPaths paths;
    paths.folder = CrashDumpFolder();
    paths.name_prefix = paths.folder + "//" + kDumpVersionTag;
    platform::InstallCrashHandler(paths);
}

}  // namespace ec
