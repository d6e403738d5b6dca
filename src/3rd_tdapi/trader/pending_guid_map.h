// PendingGuidMap: the message GUIDs of CreditStockBack requests still
// waiting for their answer, with the second each was sent (internal).
//
// CreditNoTrade and CreditStockBack send the same request type (900054) and
// get the same answer type (900055); only the GUID the stock-back request
// was sent with tells its answer apart. Application threads Put and prune;
// the network thread looks up and erases. Every operation takes the map's
// own mutex and nothing else, so it may be called with or without other
// locks held by the caller (none is taken inside).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ZOR {

class PendingGuidMap {
public:
    // Inserts the entry, or overwrites the time of an existing one.
    void Put(const std::string& guid, int64_t time_sec);
    bool Contains(const std::string& guid) const;
    // Removes the entry if present.
    void Erase(const std::string& guid);
    // Removes every entry for which pred(guid, time_sec) is true, in one walk.
    void EraseIf(const std::function<bool(const std::string&, int64_t)>& pred);
    size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int64_t> map_;  // mutex_
};

}  // namespace ZOR
