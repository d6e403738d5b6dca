// Plain containers of the market-data library.
//
// cFixArray<T, N>: up to N items inline (worker set, channel table, reorder
// buffer). cGrowArray<T>: a growing array of trivially copyable items on the
// heap or in a cMemPool (staging list, INI items, log text).
// Neither is thread-safe; their owners lock around them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "ec/md/mem_pool.h"

namespace ec {
inline namespace ixomd {

template <class T, size_t N>
class cFixArray {
public:
    size_t Capacity() const { return N; }
    size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    bool Full() const { return count_ >= N; }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    // Appends while count < capacity; false when full.
    bool Append(const T& item) {
        if (count_ >= N) return false;
        items_[count_++] = item;
        return true;
    }
    void Clear() { count_ = 0; }

    template <class Fn>
    void ForEach(Fn&& fn) {
        for (size_t i = 0; i < count_; ++i) fn(items_[i]);
    }
    // Pointer to the first item matching `pred`, or null.
    template <class Pred>
    T* FindIf(Pred&& pred) {
        for (size_t i = 0; i < count_; ++i)
            if (pred(items_[i])) return &items_[i];
        return nullptr;
    }
    // Stable sort, ascending by `less`.
    template <class Less>
    void Sort(Less&& less) {
        std::stable_sort(items_, items_ + count_, less);
    }
    // Removes the first item matching `pred` into *out (later items move down
    // one place, keeping their order). False when none matches.
    template <class Pred>
    bool TakeFirstIf(Pred&& pred, T* out) {
        for (size_t i = 0; i < count_; ++i) {
            if (!pred(items_[i])) continue;
            *out = items_[i];
            RemoveAt(i);
            return true;
        }
        return false;
    }
    // The same, returning the item or T{} (null for pointers).
    template <class Pred>
    T TakeFirstIf(Pred&& pred) {
        T out{};
        TakeFirstIf(pred, &out);
        return out;
    }
    void RemoveAt(size_t i) {
        if (i >= count_) return;
        for (size_t j = i + 1; j < count_; ++j) items_[j - 1] = items_[j];
        --count_;
    }

private:
    uint64_t count_ = 0;
    T items_[N];
};

// Items are moved with memcpy: T must be trivially copyable.
template <class T>
class cGrowArray {
    static_assert(std::is_trivially_copyable<T>::value, "cGrowArray holds plain items");

public:
    // `step`: growth step in items (0 behaves as 1); `doubling`: grow by
    // doubling from the capacity (or the step); `pool`: storage from this pool
    // (under its lock) instead of the heap; it must outlive the array.
    explicit cGrowArray(size_t step = 32, bool doubling = false, cMemPool* pool = nullptr)
        : step_(step == 0 ? 1 : step), doubling_(doubling), pool_(pool) {}
    ~cGrowArray() { Release(data_); }
    cGrowArray(const cGrowArray&) = delete;
    cGrowArray& operator=(const cGrowArray&) = delete;

    size_t Count() const { return count_; }
    size_t Capacity() const { return cap_; }
    bool Empty() const { return count_ == 0; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

    // Makes room for `extra` more items. False (array unchanged) when the size
    // overflows or the allocation fails.
    bool Reserve(size_t extra) {
        if (extra > SIZE_MAX - count_) return false;
        const size_t need = count_ + extra;
        if (cap_ >= need) return true;
        size_t items;
        if (doubling_) {
            items = cap_ != 0 ? cap_ : step_;
            while (items < need) {
                if (items > SIZE_MAX / 2) return false;
                items *= 2;
            }
        } else {
            const size_t steps = need / step_ + (need % step_ != 0 ? 1 : 0);
            if (steps > SIZE_MAX / step_) return false;
            items = steps * step_;
        }
        if (items > SIZE_MAX / sizeof(T)) return false;
        size_t bytes = items * sizeof(T);
        T* fresh;
        if (pool_ != nullptr) {
            size_t granted = 0;
            fresh = static_cast<T*>(pool_->AllocLocked(bytes, &granted));
            bytes = granted;
        } else {
            fresh = static_cast<T*>(std::malloc(bytes));
        }
        if (fresh == nullptr) return false;
        if (count_ != 0) std::memcpy(static_cast<void*>(fresh), data_, count_ * sizeof(T));
        Release(data_);
        data_ = fresh;
        cap_ = bytes / sizeof(T);
        return true;
    }
    bool Append(const T& item) {
        if (!Reserve(1)) return false;
        std::memcpy(static_cast<void*>(data_ + count_), &item, sizeof(T));
        ++count_;
        return true;
    }
    bool Append(const T* items, size_t n) {
        if (n == 0) return true;
        if (!Reserve(n)) return false;
        std::memcpy(static_cast<void*>(data_ + count_), items, n * sizeof(T));
        count_ += n;
        return true;
    }
    // Empties the array; the storage is kept.
    void Clear() { count_ = 0; }

    template <class Fn>
    void ForEach(Fn&& fn) {
        for (size_t i = 0; i < count_; ++i) fn(data_[i]);
    }
    template <class Pred>
    T* FindIf(Pred&& pred) {
        for (size_t i = 0; i < count_; ++i)
            if (pred(data_[i])) return &data_[i];
        return nullptr;
    }
    template <class Pred>
    const T* FindIf(Pred&& pred) const {
        for (size_t i = 0; i < count_; ++i)
            if (pred(data_[i])) return &data_[i];
        return nullptr;
    }

private:
    void Release(T* p) {
        if (p == nullptr) return;
        if (pool_ != nullptr)
            pool_->FreeLocked(p);
        else
            std::free(p);
    }

    T* data_ = nullptr;
    size_t count_ = 0;
    size_t cap_ = 0;
    size_t step_;
    bool doubling_;
    cMemPool* pool_;
};

}  // namespace ixomd
}  // namespace ec
