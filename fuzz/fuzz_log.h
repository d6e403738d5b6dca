// A log for the fuzz targets: formats every line, as a real log would, and
// keeps nothing.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "ec/log.h"

namespace fuzz {

class FormatLog : public ec::ilog {
 public:
  int Open() override { return 0; }
  int Add(int, const char* format, ...) override __attribute__((format(printf, 3, 4))) {
    char text[4096];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    return n;
  }
  int GetLevel() override { return 100; }
  void SetLevel(int) override {}
  void Close() override {}
};

}  // namespace fuzz
