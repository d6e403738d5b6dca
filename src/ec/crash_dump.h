// Crash reports of the trading library.
//
// InstallCrashDumpFilter installs the process's fatal-signal handler once
// (later calls do nothing; the session login and the gateway start both call
// it). A crash then writes a text report
//   <executable folder>/dump//v1.0-YYYYMMDD-HHMMSS-<pid>-<thread id>.dmp
// with the local time of the crash, and the signal goes on to the handler
// installed before (or the default action). Nothing is written under a
// debugger.
#pragma once

#include <string>

namespace ec {

void InstallCrashDumpFilter();

// "<executable folder>/dump", the folder the reports go to.
std::string CrashDumpFolder();

}  // namespace ec
