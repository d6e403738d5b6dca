/*
 * Adapts the feed library's mcb::cMcbWorkerSet to the session's IMcbWorkerSet interface. Each
 * override forwards its arguments unchanged to the wrapped set, whose delivery callback is
 * installed at construction, before any worker can be added. MakeFeedWorkerSet, the only name this
 * file exposes, returns a heap-allocated adapter that its holder deletes through the interface.
 */
#include "marketdata/net/mcb_workers.h"

#include "marketdata/feed/mcb_worker_set.h"

namespace md {
namespace {

// The feed library's worker set behind the session's interface.
class FeedWorkerSet : public IMcbWorkerSet {
public:
    // Installed first, so every worker added later delivers to fn with user.
    FeedWorkerSet(MdMessageFn fn, void* user) { set_.SetCallback(fn, user); }

    bool AddChannelWorker(const char* local, const char* group, uint16_t port,
                          const uint8_t* channels, size_t n, ec::cLog* log) override {
        return set_.AddChannelWorker(local, group, port, channels, n, log);
    }
    bool AddFpgaSzWorker(const char* l, const char* g, uint16_t p, ec::cLog* log) override {
        return set_.AddFpgaSzWorker(l, g, p, log);
    }
    bool AddFpgaShWorker(const char* l, const char* g, uint16_t p, ec::cLog* log) override {
        return set_.AddFpgaShWorker(l, g, p, log);
    }
    bool AddTacSzWorker(const char* l, const char* g, uint16_t p, ec::cLog* log) override {
        return set_.AddTacSzWorker(l, g, p, log);
    }
    bool AddTacShWorker(const char* l, const char* g, uint16_t p, ec::cLog* log) override {
        return set_.AddTacShWorker(l, g, p, log);
    }
    bool AddMdgwWorker(const char* l, const char* g, uint16_t p, ec::cLog* log) override {
        return set_.AddMdgwWorker(l, g, p, log);
    }
    void SetChannelFilter(uint32_t flags, uint32_t value) override {
        // Forwarded under the wrapped set's own name, SetChannelFilterValue.
        set_.SetChannelFilterValue(flags, value);
    }
    void SetFilter(const mcb::t_mcbfilter& table) override { set_.SetFilter(table); }
    size_t WorkerCount() const override { return set_.Count(); }
    void StopAll() override { set_.StopAll(); }

private:
    // Mutable so the const WorkerCount can call Count.
    mutable mcb::cMcbWorkerSet set_;
};

}  // namespace

// Has the McbWorkerSetFactory signature, so it can be installed as the factory.
IMcbWorkerSet* MakeFeedWorkerSet(MdMessageFn fn, void* user) { return new FeedWorkerSet(fn, user); }

}  // namespace md
