// The subscription list of one interface object, in subscription order.
//
// Subscribe and unsubscribe change it on the application's threads while a
// re-subscription reads it on a session's event thread: every access takes the
// list's own lock, and a re-subscription works on a copy (Snapshot) so that no
// message is sent while the lock is held.
#pragma once

#include <mutex>
#include <vector>

#include "marketdata/sub_keys.h"

namespace md {

class SubList {
public:
    void Append(const std::vector<SubEntry>& entries);
    // Removes every entry whose key equals `key` (read within 24 bytes); returns
    // how many were removed.
    size_t Remove(const char* key);
    // Copies the list into `out` (replacing its contents).
    void Snapshot(std::vector<SubEntry>* out) const;
    size_t Size() const;

private:
    mutable std::mutex mu_;
    std::vector<SubEntry> entries_;
};

}  // namespace md
