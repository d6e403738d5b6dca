// ec::bytes: a growable byte buffer.
//
// Storage comes from an ec::memory when one is attached and it serves the
// size (the capacity is then the whole block), else from the general heap.
// Growth doubles the capacity (starting at 4); Shrink gives back storage of a
// buffer that is at most half used. Failure to get storage throws
// std::bad_alloc ("bad allocation") and leaves the contents as they were.
// Not thread-safe: one thread uses a buffer at a time. The pool must outlive
// the buffer.
//
//   ec::bytes b(pool);
//   b.Append(hdr, 6);
//   b.Append(body, n);
//   send(b.data(), b.size());
//   b.clear();                      // keeps the storage
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace ec {

class memory;

class bad_alloc : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

class bytes {
public:
    explicit bytes(memory* pool = nullptr) : pool_(pool) {}
    ~bytes();
    bytes(const bytes&) = delete;
    bytes& operator=(const bytes&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    memory* pool() const { return pool_; }

    // Room for `n` more bytes beyond size().
    void Grow(size_t n);
    // Capacity at least `n`; Reserve(0) of an empty buffer frees the storage.
    void Reserve(size_t n);
    // Appends `n` bytes; a null source or n == 0 does nothing.
    void Append(const void* src, size_t n);
    // Removes `n` bytes at `offset`, moving the rest down; a range reaching
    // past the end cuts the buffer at `offset`.
    void Erase(size_t offset, size_t n);
    // Frees an empty buffer's storage; resizes storage of at least 64 bytes
    // that is at most half used down to the length rounded up to 8.
    void Shrink();

    // Sets the length after bytes were written into data() directly; a length
    // above the capacity throws std::out_of_range. set_size(0) empties the
    // buffer and keeps the storage.
    void set_size(size_t n);
    void clear() { size_ = 0; }

private:
    void Replace(size_t capacity);  // new storage of at least `capacity`

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    memory* pool_;
};

}  // namespace ec
