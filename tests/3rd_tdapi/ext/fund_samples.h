// The fund name the fund tests use, in UTF-8 ("基金").
#pragma once

#include <string>

namespace ZOR {
namespace fund_samples {

inline const std::string kFundUtf8 = "\xE5\x9F\xBA\xE9\x87\x91";

}  // namespace fund_samples
}  // namespace ZOR
