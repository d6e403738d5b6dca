/*
 * Counts the single answers of each sent batch under one mutex that every method of the map holds
 * for its whole body, so that no lookup and its update can interleave with another thread's call.
 * Put stores a record, CountAnswer advances or removes it, and Erase and EraseIf drop records.
 */
#include "3rd_tdapi/session/batch_rsp_map.h"

#include <ctime>

namespace ZOR {

int64_t BatchRspNow() { return static_cast<int64_t>(time(nullptr)); }

bool BatchRspExpired(int64_t now, const BatchRspRecord& record) {
    // Strictly greater: with send_time 100, now 110 is not yet expired and now 111 is.
    return now - record.send_time > kBatchRspExpireSeconds;
}

void BatchRspMap::Put(const std::string& key, const BatchRspRecord& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_[key] = record;
}

void BatchRspMap::Erase(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.erase(key);
}

void BatchRspMap::EraseIf(
    const std::function<bool(const std::string&, const BatchRspRecord&)>& pred) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = map_.begin(); it != map_.end();) {
        if (pred(it->first, it->second)) {
            it = map_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t BatchRspMap::Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.size();
}

bool BatchRspMap::Find(const std::string& key, BatchRspRecord* out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    if (out != nullptr) *out = it->second;
    return true;
}

bool BatchRspMap::CountAnswer(const std::string& key) {
    // Lookup and update under one lock: a pruning batch sender on another
    // thread cannot slip in between and resurrect a removed record.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return true;
    int32_t count = it->second.rsp_count + 1;
    // Example: total_count 3 with rsp_count 1 stores 2 and returns false; the next answer makes 3,
    // so the record is erased and true returned.
    if (count < it->second.total_count) {
        it->second.rsp_count = count;
        return false;
    }
    map_.erase(it);
    return true;
}

}  // namespace ZOR
