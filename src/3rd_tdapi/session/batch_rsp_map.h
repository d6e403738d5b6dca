// Pending batch requests of a session (internal): per batch GUID, how many
// single answers are still due, so that the answer handlers can mark the
// last answer of a batch.
//
// The batch operations Put a record just before their send (key = the
// envelope's msg_guid) and prune expired records once the map holds more
// than 100; the answer handlers on the network thread count single answers
// (CountAnswer) or drop the record when the batch answer arrives (Erase).
// Every operation takes the map's own mutex for its whole duration and for
// nothing else; no other lock is taken inside it.
//
//   map.Put(guid, {0, BatchRspNow(), accepted});
//   ...
//   bool is_last = map.CountAnswer(htpp.msg_guid());   // network thread
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ZOR {

struct BatchRspRecord {
    int32_t rsp_count;    // single answers counted so far
    int64_t send_time;    // wall-clock seconds of the send
    int32_t total_count;  // items the request carries
};

// A batch record older than this many seconds may be pruned.
constexpr int64_t kBatchRspExpireSeconds = 10;
// Pruning runs after a batch send that leaves more records than this.
constexpr size_t kBatchRspPruneAbove = 100;

// Wall-clock seconds since 1970 (the C library's time).
int64_t BatchRspNow();

// True when the record was sent more than kBatchRspExpireSeconds before `now`.
bool BatchRspExpired(int64_t now, const BatchRspRecord& record);

class BatchRspMap {
public:
    // Inserts the record or overwrites all three fields of an existing one.
    void Put(const std::string& key, const BatchRspRecord& record);
    void Erase(const std::string& key);
    // Removes every entry for which pred(key, record) is true; pred runs with
    // the mutex held and must not touch the map.
    void EraseIf(const std::function<bool(const std::string&, const BatchRspRecord&)>& pred);
    size_t Size() const;
    // Copies the record of `key`; false when there is none.
    bool Find(const std::string& key, BatchRspRecord* out) const;

    // Counts one single answer of the request `key`: true when it is the last
    // one due (the record is removed) or no record exists (a plain request, or
    // a batch already complete or expired); false while more are due.
    bool CountAnswer(const std::string& key);

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, BatchRspRecord> map_;
};

}  // namespace ZOR
