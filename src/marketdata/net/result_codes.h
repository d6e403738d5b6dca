// The market-data library's table of result codes and their names.
#pragma once

namespace md {

// Name of a result code ("IXOE_DISCONNECT" for 5), or null when the code is not in
// the table.
const char* ResultCodeName(int code);

}  // namespace md
