/*
 * Implements ec::bytes on top of mem_alloc and mem_free of the attached pool. Grow works out a
 * doubled capacity, and Replace moves the contents into the new storage; the old block is freed
 * only after the copy, so a failed allocation throws with data_, size_ and capacity_ untouched.
 * Append and Reserve go through these steps, while Erase and set_size only move bytes or change
 * the length.
 */
#include "ec/bytes.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "ec/memory.h"

namespace ec {

bytes::~bytes() { mem_free(pool_, data_); }

void bytes::Replace(size_t capacity) {
    size_t got = 0;
    void* p = mem_alloc(pool_, capacity, &got);
    if (p == nullptr) throw ec::bad_alloc();
    if (size_ > 0) memcpy(p, data_, size_);
    mem_free(pool_, data_);
    data_ = static_cast<uint8_t*>(p);
    // The granted size, which may exceed the requested capacity, becomes the capacity.
    capacity_ = got;
}

void bytes::Grow(size_t n) {
    if (n == 0) return;
    // Checked before the addition so that size_ + n cannot wrap around.
    if (n > SIZE_MAX - size_) throw ec::bad_alloc();
    size_t need = size_ + n;
    if (need <= capacity_) return;
    // Example: capacity 4, size 3, n 6 gives need 9, and cap goes 4, 8, 16.
    size_t cap = capacity_ == 0 ? 4 : capacity_;
    while (cap < need) {
        if (cap > SIZE_MAX / 2) throw ec::bad_alloc();
        cap *= 2;
    }
    Replace(cap);
}

void bytes::Reserve(size_t n) {
    if (n == 0) {
        if (size_ == 0 && data_ != nullptr) {
            mem_free(pool_, data_);
            data_ = nullptr;
            capacity_ = 0;
        }
        return;
    }
    if (n > capacity_) Replace(n);
}

void bytes::Append(const void* src, size_t n) {
    if (src == nullptr || n == 0) return;
    const auto* s = static_cast<const uint8_t*>(src);
    if (data_ != nullptr && s >= data_ && s < data_ + capacity_) {
        // Appending a piece of this buffer: Grow may move the storage.
        size_t offset = static_cast<size_t>(s - data_);
        Grow(n);
        memmove(data_ + size_, data_ + offset, n);
    } else {
        Grow(n);
        memcpy(data_ + size_, src, n);
    }
    size_ += n;
}

void bytes::Erase(size_t offset, size_t n) {
    if (n == 0 || data_ == nullptr || offset >= size_) return;
    if (n < size_ - offset) {
        memmove(data_ + offset, data_ + offset + n, size_ - offset - n);
        size_ -= n;
    } else {
        size_ = offset;
    }
}

void bytes::Shrink() {
    if (size_ == 0) {
        mem_free(pool_, data_);
        data_ = nullptr;
        capacity_ = 0;
        return;
    }
    // Example: capacity 128 with size 40 shrinks to 40, size 41 to 48, while size 65 keeps all
    // 128.
    if (capacity_ < 64 || size_ > capacity_ / 2) return;
    size_t target = (size_ + 7) & ~static_cast<size_t>(7);
    void* p;
    size_t got = 0;
    if (pool_ != nullptr) {
        p = pool_->Realloc(data_, target, &got);
    } else {
        p = realloc(data_, target);
        got = target;
    }
    // On a null result the old storage and capacity stay as they were.
    if (p == nullptr) return;
    data_ = static_cast<uint8_t*>(p);
    capacity_ = got;
}

void bytes::set_size(size_t n) {
    if (n > capacity_) throw std::out_of_range("out of range");
    size_ = n;
}

}  // namespace ec
