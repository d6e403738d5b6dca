// A thread-safe list of the callbacks a test's callback object received.
// Header-only: each test folder is its own program set.
#pragma once

#include <mutex>
#include <vector>

namespace ZOR {
namespace test_support {

template <typename Call>
class CallLog {
public:
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lock(mu_);
        return calls_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mu_);
        calls_.clear();
    }
    void Add(Call c) {
        std::lock_guard<std::mutex> lock(mu_);
        calls_.push_back(std::move(c));
    }

private:
    std::mutex mu_;
    std::vector<Call> calls_;
};

}  // namespace test_support
}  // namespace ZOR
