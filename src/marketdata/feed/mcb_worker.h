// The multicast workers: one receive thread per INI feed item.
//
//   CMcbWorker        the channelised feed: per-channel reordering on the
//                     receive thread, a FIFO of packages and the processing
//                     thread CDoMcbPkgs (decompress, filter, re-batch)
//   CFPGAMcbWorker    FPGA SZ      CSHFPGAMcbWorker  FPGA SH
//   CTACMcbWorker     TAC SZ       CTACSHMcbWorker   TAC SH
//   CMdgwMcbWorker    gateway feed
// The exchange-feed workers decode on their receive thread.
//
// Every worker delivers record batches (type 10014) to the message callback
// of its worker set, on its own thread (the channelised worker on its
// processing thread). The batch is valid only during the callback.
//
// Threading: Start/Stop are called by the worker set's owner; the receive
// thread runs the hooks; the channel table is guarded by the worker's lock,
// the FIFO by its own; the filter is read through the set's holder.
//
// Overload: the packages queued between the channelised worker's receive
// thread and its processing thread hold at most kMaxQueuedBytes (datagram
// bytes plus the 8-byte prefix each). A package that arrives while the queue
// is that full is dropped before its channel sees it, and counted; the
// channel then treats its sequence number as lost (its hole is given up
// after the overtime) and delivery goes on in order. While packages are
// dropped, the file log gets one line a second with the count.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ec/md/critsec.h"
#include "ec/md/mem_pool.h"
#include "ec/md/ptr_fifo.h"
#include "ec/md/thread.h"
#include "ec/md/thread_event.h"
#include "marketdata/feed/chn_buf.h"
#include "marketdata/feed/exch_decoders.h"
#include "marketdata/feed/mcast_udp.h"
#include "marketdata/feed/mcb_filter.h"
#include "marketdata/feed/mdgw_decoder.h"
#include "marketdata/feed/pkg_proc.h"

namespace mcb {

// The current subscription filter of a worker set, replaced as a whole.
class cFilterHolder {
public:
    cFilterHolder();
    std::shared_ptr<const t_mcbfilter> Get() const { return std::atomic_load(&cur_); }
    void Set(const t_mcbfilter& table);

private:
    std::shared_ptr<const t_mcbfilter> cur_;
};

// What a worker gets from its set.
struct McbWorkerEnv {
    t_mcbmsgcb cb = nullptr;
    void* user = nullptr;
    const cFilterHolder* filter = nullptr;
    ec::cMemPool* pool = nullptr;  // shared, used through its locked operations
};

}  // namespace mcb

// The processing thread of a channelised worker. `queued_bytes` is the
// worker's count of queued package bytes, lowered for each package taken.
class CDoMcbPkgs : public ec::cThread {
public:
    static constexpr size_t kBatchPop = 127;
    CDoMcbPkgs(ec::cPtrFifo* fifo, const mcb::McbWorkerEnv& env,
               std::atomic<size_t>* queued_bytes);
    ~CDoMcbPkgs() override { Stop(); }
    const char* Name() const { return "CDoMcbPkgs"; }
    void SetFilterValue(uint32_t flags, uint32_t value) { proc_->SetFilterValue(flags, value); }

protected:
    void RunOnce() override;

private:
    static constexpr std::chrono::microseconds kWatch{100};
    bool WatchFifo();

    ec::cPtrFifo* fifo_;
    mcb::McbWorkerEnv env_;
    std::atomic<size_t>* queued_bytes_;
    std::unique_ptr<mcb::cPkgProc> proc_;
};

class CMcbWorker : public ZAV::CMCastUdp {
public:
    static constexpr size_t kMaxChannels = 128;
    static constexpr size_t kFifoSlots = 0x2000000;
    static constexpr size_t kMaxDatagram = 30728;
    // Bound of the package bytes queued for the processing thread (see above).
    static constexpr size_t kMaxQueuedBytes = size_t{64} << 20;

    explicit CMcbWorker(const mcb::McbWorkerEnv& env) : CMcbWorker(env, true) {}
    ~CMcbWorker() override;

    // Starts the worker: 0, or the receiver's code (1: empty group or port 0).
    // `channels` are used by the channelised kind only.
    int Start(const char* local, const char* group, uint16_t port, const uint8_t* channels,
              size_t nchannels, ec::cLog* log);
    // Stops the receiver; the channelised kind also frees its channels and
    // queued packages and stops the processing thread.
    virtual void Stop();

    bool AddChannel(uint8_t number, ec::cLog* log);
    size_t ChannelCount();
    void SetFilterValue(uint32_t flags, uint32_t value);
    bool Channelised() const { return channelised_; }
    // Diagnostics: package bytes queued now and at most so far, packages
    // dropped because the queue was full.
    size_t QueuedBytes() const { return queued_bytes_.load(); }
    size_t PeakQueuedBytes() const { return peak_queued_bytes_.load(); }
    uint64_t OverloadDrops() const { return overload_drops_.load(); }

    const char* Name() const override { return "CMctReadChn"; }

protected:
    CMcbWorker(const mcb::McbWorkerEnv& env, bool channelised);
    void OnData(const uint8_t* buf, size_t len) override;
    void OnJoined() override;
    void OnIdle(uint32_t now_ms) override;
    void SetSocketOptions(int s) override;
    virtual const char* RcvBufFailText() const { return "Set MCB SO_RCVBUF 256M failed!"; }
    ec::cLog* Log() const { return log_.load(); }
    // The filter for one datagram; keep the pointer for the datagram's duration.
    std::shared_ptr<const mcb::t_mcbfilter> Filter() const { return env_.filter->Get(); }

    mcb::McbWorkerEnv env_;

private:
    void PushStaging();
    // Receive thread: true when a package of `charge` bytes may still be
    // queued; otherwise counts the drop and logs once a second.
    bool RoomFor(size_t charge, uint32_t now_ms);
    // Receive thread: the overload line, at most once a second while the count moves.
    void ReportDrops(uint32_t now_ms);
    void FreeQueued();
    void StopProcessing();
    void FreeChannels();

    bool channelised_;
    std::atomic<ec::cLog*> log_{nullptr};
    char group_copy_[24] = {};
    char local_copy_[24] = {};
    uint16_t port_copy_ = 0;
    ec::cCritSec chn_cs_;
    mcb::cChnBuf* chn_by_num_[256] = {};
    size_t nchannels_ = 0;
    std::atomic<size_t> buffered_hint_{0};
    uint32_t last_expire_ms_ = 0;
    mcb::PkgList staging_{1024};
    std::atomic<size_t> queued_bytes_{0};
    std::atomic<size_t> peak_queued_bytes_{0};
    std::atomic<uint64_t> overload_drops_{0};
    uint64_t drops_logged_ = 0;       // receive thread
    uint32_t last_drop_log_ms_ = 0;   // receive thread
    ec::cPtrFifo fifo_;
    ec::cThreadEvent event_;
    std::unique_ptr<CDoMcbPkgs> proc_;
    std::atomic<uint32_t> filter_flags_{0};
    std::atomic<uint32_t> filter_value_{0};
};

class CFPGAMcbWorker : public CMcbWorker {
public:
    explicit CFPGAMcbWorker(const mcb::McbWorkerEnv& env) : CMcbWorker(env, false) {
        dec_.SetCallback(env.cb, env.user);
    }
    ~CFPGAMcbWorker() override { Stop(); }
    const char* Name() const override { return "CFPGAMctRead"; }

protected:
    void OnData(const uint8_t* buf, size_t len) override { dec_.OnData(buf, len, Filter().get()); }
    void OnJoined() override {}
    const char* RcvBufFailText() const override { return "Set FPGA MCB SO_RCVBUF 256M failed!"; }

private:
    mcb::cFpgaSzDecoder dec_;
};

class CSHFPGAMcbWorker : public CMcbWorker {
public:
    explicit CSHFPGAMcbWorker(const mcb::McbWorkerEnv& env) : CMcbWorker(env, false) {
        dec_.SetCallback(env.cb, env.user);
    }
    ~CSHFPGAMcbWorker() override { Stop(); }
    const char* Name() const override { return "CFPGAMctRead"; }

protected:
    void OnData(const uint8_t* buf, size_t len) override { dec_.OnData(buf, len, Filter().get()); }
    void OnJoined() override {}
    const char* RcvBufFailText() const override { return "Set FPGA MCB SO_RCVBUF 256M failed!"; }

private:
    mcb::cFpgaShDecoder dec_;
};

class CTACMcbWorker : public CMcbWorker {
public:
    explicit CTACMcbWorker(const mcb::McbWorkerEnv& env)
        : CMcbWorker(env, false), dec_(new mcb::cTacSzDecoder()) {
        dec_->SetCallback(env.cb, env.user);
    }
    ~CTACMcbWorker() override { Stop(); }
    const char* Name() const override { return "CTACMctRead"; }

protected:
    void OnData(const uint8_t* buf, size_t len) override { dec_->OnData(buf, len, Filter().get()); }
    void OnJoined() override {}
    const char* RcvBufFailText() const override { return "Set FPGA MCB SO_RCVBUF 256M failed!"; }

private:
    std::unique_ptr<mcb::cTacSzDecoder> dec_;
};

class CTACSHMcbWorker : public CMcbWorker {
public:
    explicit CTACSHMcbWorker(const mcb::McbWorkerEnv& env) : CMcbWorker(env, false) {
        dec_.SetCallback(env.cb, env.user);
    }
    ~CTACSHMcbWorker() override { Stop(); }
    const char* Name() const override { return "CTACMctRead"; }

protected:
    void OnData(const uint8_t* buf, size_t len) override { dec_.OnData(buf, len, Filter().get()); }
    void OnJoined() override {}
    const char* RcvBufFailText() const override { return "Set FPGA MCB SO_RCVBUF 256M failed!"; }

private:
    mcb::cTacShDecoder dec_;
};

class CMdgwMcbWorker : public CMcbWorker {
public:
    explicit CMdgwMcbWorker(const mcb::McbWorkerEnv& env)
        : CMcbWorker(env, false), dec_(new mcb::cMdgwDecoder()) {
        dec_->SetCallback(env.cb, env.user);
    }
    ~CMdgwMcbWorker() override { Stop(); }
    const char* Name() const override { return "CMDGWMctRead"; }

protected:
    void OnData(const uint8_t* buf, size_t len) override;
    void OnJoined() override { dec_->SetLog(Log()); }
    void OnIdle(uint32_t now_ms) override { dec_->Expire(now_ms); }
    const char* RcvBufFailText() const override { return "Set MDGW MCB SO_RCVBUF 256M failed!"; }

private:
    std::unique_ptr<mcb::cMdgwDecoder> dec_;
};
