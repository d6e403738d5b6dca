// Record batches built in tests of the dispatch and de-duplication code (header only).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "marketdata/record/md_batch.h"
#include "marketdata/record/md_record.h"

namespace mdtest {

// A batch built record by record; bodies are zero apart from the values set.
class Batch {
public:
    Batch() : b_(buf_, sizeof buf_) {}
    Batch& Add(const char* key, uint16_t type, uint16_t len, int32_t first = 0) {
        uint8_t* body = b_.AddRecord(key, type, len);
        EXPECT_NE(body, nullptr);
        if (body && len >= 4) md::MdStore<int32_t>(body, first);
        return *this;
    }
    // L2 snapshot with total volume and time.
    Batch& L2(const char* key, int64_t volume, int32_t time) {
        uint8_t* body = b_.AddRecord(key, key[1] == 'Z' ? 2004 : 1004, 276);
        md::MdStore<int32_t>(body, time);
        md::MdStore<int64_t>(body + 192, volume);
        return *this;
    }
    const uint8_t* Data() const { return b_.Data(); }
    size_t Size() const { return b_.Size(); }

private:
    uint8_t buf_[30000];
    md::MdBatchBuilder b_;
};

// The view of record `index` of a batch (it points into the batch).
inline md::MdRecView View(const Batch& b, int index) {
    std::string why;
    md::MdBatchReader r(b.Data(), b.Size(), [](void* u, int, const char* t) {
        *static_cast<std::string*>(u) += t;
    }, &why);
    md::MdRecView v;
    for (int i = 0; i <= index; ++i) EXPECT_TRUE(r.Next(&v)) << why;
    return v;
}

}  // namespace mdtest
