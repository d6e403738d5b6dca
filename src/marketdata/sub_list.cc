/*
 * Keeps a vector of subscription entries behind one mutex. Append adds a batch at the end. Remove
 * drops every entry whose key matches within kSubKeyWidth bytes. Snapshot and Size read the vector
 * under the same lock.
 */
#include "marketdata/sub_list.h"

#include <algorithm>
#include <cstring>

namespace md {

void SubList::Append(const std::vector<SubEntry>& entries) {
    std::lock_guard<std::mutex> g(mu_);
    entries_.insert(entries_.end(), entries.begin(), entries.end());
}

size_t SubList::Remove(const char* key) {
    std::lock_guard<std::mutex> g(mu_);
    size_t before = entries_.size();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [key](const SubEntry& e) {
                                      return std::strncmp(e.key, key, kSubKeyWidth) == 0;
                                  }),
                   entries_.end());
    // The count is the size difference, so a key stored twice returns 2 and an absent key returns
    // 0.
    return before - entries_.size();
}

void SubList::Snapshot(std::vector<SubEntry>* out) const {
    std::lock_guard<std::mutex> g(mu_);
    *out = entries_;
}

size_t SubList::Size() const {
    std::lock_guard<std::mutex> g(mu_);
    return entries_.size();
}

}  // namespace md
