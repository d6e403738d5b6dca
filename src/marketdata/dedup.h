// De-duplication of the records that two servers both send: per record family, the
// last value delivered for each record key.
//
// With two configured servers every record arrives twice. The dispatch thread of
// the record's queue asks Admit (or Prepare, Prefetch and Judge) before it calls the
// application: a record that is not newer than the last one delivered for its key is
// dropped. Each type travels through one queue (the types of families 0, 1, 3, 4 and
// 7 through two, e.g. 1004 and 2004), and a record key belongs to one type, so one
// key is judged by one queue's tables only.
//
// Families ("newer": the first value larger, or equal and the second larger; a key
// not seen yet is always newer):
//   1000 2000        i64@28                  1011            i32@0
//   1004 2004        i64@192, i32@0          1002 2002       i32@4
//   2006             i64@188, i32@0          2003 2001       i64@2 (own tables)
//   1005 2005        i64@112, i32@0          1001 1010       i32@0
//   8002 11002       i64@236, i32@0          1007 2007       i32@4
//   3002..6002       i64@40, i32@0
//   1008 2008 3001 4001 5001 6001 8001 11001: once per key and local calendar day
// A record too short to hold its family's values is never delivered: it cannot be
// judged, and delivering it could deliver it twice.
//
// Bounds and generations: each family remembers at most kDedupGenerationKeys keys in
// its current generation and as many in the previous one. When the current
// generation is full it becomes the previous one and the former previous one is
// forgotten, so a key that has not been seen for a whole generation is new again (its
// next record is delivered, even when the other server sent it already). Keys in use
// keep being carried into the current generation with their last value. A table that
// cannot get memory to grow delivers rather than loses: a key it cannot remember is
// always newer.
//
// Threads: a DedupTables belongs to one thread (a queue's dispatch thread); nothing in
// it is locked. Prepare is static and reads only the record. The record views passed
// in must stay valid for the call only; the tables keep copies of the keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "marketdata/record/md_record.h"

namespace md {

constexpr int kDedupFamilies = 13;
// Keys a de-duplication family remembers per generation (see above).
constexpr size_t kDedupGenerationKeys = 65536;

// De-duplication family 0..12 of a type, -1 for a type without one.
int DedupFamilyOfType(uint16_t type);

// Today's local date as YYYYMMDD (or the timing seam's override).
int TodayYmd();

// The last value delivered per record key, per family.
class DedupTables {
public:
    // `generation_keys`: keys per generation (tests use a small bound).
    explicit DedupTables(size_t generation_keys = kDedupGenerationKeys);
    ~DedupTables();
    DedupTables(const DedupTables&) = delete;
    DedupTables& operator=(const DedupTables&) = delete;
    // True (and the record's value stored) when the record is newer than the last one
    // of its key; records of types without a family are always newer.
    bool Admit(const MdRecView& r);

    struct Stamp {
        int64_t first;
        int64_t second;
    };
    // A record key as the tables hold and compare it: its bytes up to the terminator
    // (all 36 when there is none), zero after them, as five words.
    struct KeyImage {
        uint64_t w[5];
    };
    // Admit in steps, so that a slot can be asked for before it is needed: Prepare
    // reads the record (no table), Prefetch asks for the slot's line, Judge decides
    // as Admit does and stores the value.
    enum Verdict : int8_t { kLookUp, kTake, kDrop };
    struct Judgement {
        KeyImage key;
        Stamp now;
        uint64_t hash;
        int8_t family;
        Verdict verdict;
    };
    static void Prepare(const MdRecView& r, Judgement* j);
    void Prefetch(const Judgement& j) const;
    bool Judge(const Judgement& j);

    // Slots a family's tables hold now, both generations (for tests).
    size_t SlotCount(int family) const;

private:
    // An open-addressing table (linear probing, no deletion) of one-line slots: the
    // key is kept in the slot, so a lookup reads one line, and compares and copies
    // five words. It grows up to twice the generation's keys; then it is retired
    // whole to `old` and a new one starts (see the file comment).
    struct alignas(64) Slot {
        uint64_t hash;  // 0: empty
        Stamp stamp;
        KeyImage key;
    };
    struct Table {
        Slot* slots = nullptr;
        size_t mask = 0;
        size_t used = 0;
        size_t grow_at = 0;  // used count at which the table grows or retires
        Slot* old = nullptr;  // the previous generation, read only (null: none)
        size_t old_mask = 0;
    };
    static void LoadKey(const char* key, KeyImage* out);
    static uint64_t Hash(const KeyImage& key);
    // The slot of the key, or the empty slot where it belongs (null when the table
    // could not grow).
    Slot* Find(Table* t, uint64_t hash, const KeyImage& key);
    // The key's slot in the previous generation, or null.
    static const Slot* FindOld(const Table& t, uint64_t hash, const KeyImage& key);
    bool Grow(Table* t, size_t capacity);
    // The current generation becomes the previous one; a new one starts empty.
    bool Retire(Table* t);
    void SetGrowAt(Table* t) const;

    size_t generation_keys_;
    Table tables_[kDedupFamilies];
};

}  // namespace md
