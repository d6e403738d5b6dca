// md::BlockRing: a bounded, lock-free ring of block pointers between the delivering
// threads (any number of producers: one per server session or multicast worker) and
// one dispatch thread (the consumer).
//
// Each cell carries a sequence number (the classic bounded-queue scheme): a cell at
// ring position p is free for the producer that claims position p when its sequence
// is p, and holds data for the consumer when it is p + 1; the consumer hands it back
// for position p + capacity. Producers claim a run of consecutive positions with one
// compare-and-swap on the tail, so the records of one batch stay together and in
// order, and two producers never interleave inside a run. The consumer reads and
// releases cells one by one and publishes its head with a plain store now and then
// (nobody else writes it), so no line is changed by both sides for every record.
//
//   | member | written by         | read by              |
//   |--------|--------------------|----------------------|
//   | tail_  | producers (CAS)    | producers, Size()    |
//   | head_  | consumer (store)   | Size()               |
//   | cells  | both, per sequence | both                 |
//
// Threads: PushRun from any thread; Pop/PopRelease/PublishHead from the single
// consumer; Size() from anyone (an estimate while others move).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/prefetch.h"

namespace md {

class BlockRing {
public:
    // `capacity` is rounded up to a power of two (at least 2).
    explicit BlockRing(size_t capacity) { Reallocate(capacity); }
    // Starts over with an empty ring of `capacity` places, rounded as above. Only
    // while nobody else uses the ring, and only when it is empty.
    void Reallocate(size_t capacity) {
        size_t n = 2;
        while (n < capacity) n <<= 1;
        mask_ = n - 1;
        cells_.reset(new Cell[n]);
        for (size_t i = 0; i < n; ++i) cells_[i].seq.store(i, std::memory_order_relaxed);
        tail_.store(0, std::memory_order_relaxed);
        head_.store(0, std::memory_order_relaxed);
        head_local_ = 0;
    }
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    size_t Capacity() const { return mask_ + 1; }

    // Puts blocks[0..n) into the ring as one run. Returns how many went in: all of
    // them, or - when the ring cannot take the whole run - as many as fit one by one
    // (the rest are the caller's to free).
    // `claimed` is called after each claim of positions, before their cells are
    // written (the claim is a sequentially consistent exchange on the tail).
    template <class OnClaim>
    size_t PushRun(uint8_t* const* blocks, size_t n, OnClaim&& claimed) {
        if (n == 0) return 0;
        if (n <= Capacity() && ClaimRun(blocks, n, claimed)) return n;
        size_t done = 0;
        while (done < n && ClaimRun(blocks + done, 1, claimed)) ++done;
        return done;
    }
    size_t PushRun(uint8_t* const* blocks, size_t n) {
        return PushRun(blocks, n, [] {});
    }

    // The consumer's next block, or null when the ring is empty (or the next cell
    // is claimed but not written yet). The cell stays owned until PopRelease().
    uint8_t* Peek() const {
        const Cell& c = cells_[head_local_ & mask_];
        if (c.seq.load(std::memory_order_acquire) != head_local_ + 1) return nullptr;
        return c.data;
    }
    // The block `k` places after the next one, or null when it is not there yet (for
    // prefetching: the consumer reads what another core has just written).
    uint8_t* PeekAhead(size_t k) const {
        const Cell& c = cells_[(head_local_ + k) & mask_];
        if (c.seq.load(std::memory_order_acquire) != head_local_ + k + 1) return nullptr;
        return c.data;
    }
    // Asks for the line of the cell `k` places after the next one (a producer wrote
    // it last), writable, as PopRelease writes it, so that a later PeekAhead finds it.
    void PrefetchCell(size_t k) const {
        platform::PrefetchLineForWrite(&cells_[(head_local_ + k) & mask_]);
    }
    // Hands the cell of the last Peek() back to the producers.
    void PopRelease() {
        Cell& c = cells_[head_local_ & mask_];
        c.seq.store(head_local_ + mask_ + 1, std::memory_order_release);
        ++head_local_;
    }
    // Makes the consumer's position visible to Size().
    void PublishHead() { head_.store(head_local_, std::memory_order_relaxed); }

    bool Empty() const { return Peek() == nullptr; }
    // True when a producer has claimed a place the consumer has not reached, written
    // or not (consumer only).
    bool Claimed() const { return tail_.load(std::memory_order_seq_cst) != head_local_; }
    // Blocks in the ring (claimed runs included), as of the last PublishHead().
    size_t Size() const {
        size_t t = tail_.load(std::memory_order_relaxed);
        size_t h = head_.load(std::memory_order_relaxed);
        return t > h ? t - h : 0;
    }

private:
    struct Cell {
        std::atomic<size_t> seq;
        uint8_t* data;
    };
    static constexpr size_t kCellsPerLine = 64 / sizeof(Cell);

    template <class OnClaim>
    bool ClaimRun(uint8_t* const* blocks, size_t n, OnClaim& claimed) {
        size_t pos = tail_.load(std::memory_order_relaxed);
        // The run's cells were last written by the consumer: ask for their lines
        // now, writable, so that they arrive while the claim is made.
        for (size_t i = 0; i < n; i += kCellsPerLine)
            platform::PrefetchLineForWrite(&cells_[(pos + i) & mask_]);
        platform::PrefetchLineForWrite(&cells_[(pos + n - 1) & mask_]);
        for (;;) {
            // The consumer frees cells in order: when the run's last cell is free for
            // this lap, every cell before it is free too.
            const Cell& last = cells_[(pos + n - 1) & mask_];
            size_t seq = last.seq.load(std::memory_order_acquire);
            intptr_t dif = static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos + n - 1);
            if (dif == 0) {
                if (tail_.compare_exchange_weak(pos, pos + n, std::memory_order_seq_cst,
                                                std::memory_order_relaxed))
                    break;
            } else if (dif < 0) {
                return false;  // full
            } else {
                pos = tail_.load(std::memory_order_relaxed);
            }
        }
        claimed();
        for (size_t i = 0; i < n; ++i) {
            Cell& c = cells_[(pos + i) & mask_];
            c.data = blocks[i];
            c.seq.store(pos + i + 1, std::memory_order_release);
        }
        return true;
    }

    std::unique_ptr<Cell[]> cells_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> tail_{0};
    // Both written by the consumer only; on a line of their own.
    alignas(64) std::atomic<size_t> head_{0};
    size_t head_local_ = 0;
};

}  // namespace md
