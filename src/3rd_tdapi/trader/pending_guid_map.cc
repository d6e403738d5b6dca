/*
 * Keeps a map from request GUID to its send time in seconds. Each method holds the mutex for its
 * whole body, so the EraseIf predicate runs under the lock and must not call back into the same
 * map.
 */
#include "3rd_tdapi/trader/pending_guid_map.h"

namespace ZOR {

void PendingGuidMap::Put(const std::string& guid, int64_t time_sec) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_[guid] = time_sec;
}

bool PendingGuidMap::Contains(const std::string& guid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.find(guid) != map_.end();
}

void PendingGuidMap::Erase(const std::string& guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.erase(guid);
}

void PendingGuidMap::EraseIf(const std::function<bool(const std::string&, int64_t)>& pred) {
    std::lock_guard<std::mutex> lock(mutex_);
    // map_.erase returns the iterator after the removed entry, which keeps the walk valid while
    // entries are removed.
    for (auto it = map_.begin(); it != map_.end();) {
        if (pred(it->first, it->second))
            it = map_.erase(it);
        else
            ++it;
    }
}

size_t PendingGuidMap::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.size();
}

}  // namespace ZOR
