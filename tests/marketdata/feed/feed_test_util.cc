/*
 * Helpers that let the decoder tests run against the Python sender script. Generate makes a fresh
 * scratch directory and runs the sender's "gen" command there. It then reads back the datagram
 * frames, the expected batches and the binary filter it wrote. A decoder reports each batch
 * through Collector::Callback, which copies it under the collector's mutex; Take drains the
 * collected batches and WaitFor polls Size. ExpectBatches compares the batches, and on a mismatch
 * DescribeDiff walks the expected batch record by record to point at the first differing byte.
 */
#include "feed_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace feedtest {

// Each call gets its own directory from the process id plus a counter, so parallel processes and
// repeated calls don't share files; the mkdir result is ignored, so an existing directory is
// simply reused.
std::string ScratchDir() {
    static std::atomic<int> counter{0};
    char buf[128];
    std::snprintf(buf, sizeof(buf), "/tmp/md_feed_test_%d_%d", static_cast<int>(getpid()),
                  counter++);
    mkdir(buf, 0700);
    return buf;
}

// Builds a shell command from the build-time ZOR_PYTHON and ZOR_SOURCE_DIR macros; only an exit
// status of 0 counts as success.
bool RunSender(const std::string& args) {
    std::string cmd =
        std::string(ZOR_PYTHON) + " " + ZOR_SOURCE_DIR + "/tools/mcast/mcast_sender.py " + args;
    return std::system(cmd.c_str()) == 0;
}

// The file is a run of frames, each a 4-byte length in host byte order followed by that many
// bytes; for example 03 00 00 00 'a' 'b' 'c' gives one 3-byte frame. A trailing frame whose length
// runs past the end of the file is dropped without error.
std::vector<Bytes> ReadFrames(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<Bytes> out;
    size_t pos = 0;
    while (pos + 4 <= all.size()) {
        uint32_t n;
        std::memcpy(&n, all.data() + pos, 4);
        pos += 4;
        if (pos + n > all.size()) break;
        out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(pos),
                         all.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    return out;
}

// Zeroing first means a missing or short file leaves the unread part of the filter zero.
mcb::t_mcbfilter ReadFilter(const std::string& path) {
    mcb::t_mcbfilter f;
    std::memset(&f, 0, sizeof(f));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(&f), sizeof(f));
    return f;
}

mcb::t_mcbfilter MakeFilter(const std::vector<std::pair<std::string, std::string>>& entries) {
    mcb::t_mcbfilter f;
    std::memset(&f, 0, sizeof(f));
    for (const auto& e : entries) {
        mcb::t_mcbfilterent& x = f.ent[f.count++];
        // The struct was zeroed and at most size-1 bytes are copied, so market and kind always
        // stay NUL-terminated, with longer names cut short.
        std::strncpy(x.market, e.first.c_str(), sizeof(x.market) - 1);
        std::strncpy(x.kind, e.second.c_str(), sizeof(x.kind) - 1);
    }
    return f;
}

// Fails when the sender fails or writes no datagrams; an empty expectation still returns true, so
// callers check that themselves.
bool Generate(const std::string& feed, const std::string& extra, std::vector<Bytes>* dgrams,
              std::vector<Bytes>* expect, mcb::t_mcbfilter* filter) {
    std::string prefix = ScratchDir() + "/" + feed;
    if (!RunSender("gen " + feed + " --out " + prefix + " --filter-out " + prefix + ".filter " +
                   extra))
        return false;
    *dgrams = ReadFrames(prefix + ".dgrams");
    *expect = ReadFrames(prefix + ".expect");
    if (filter != nullptr) *filter = ReadFilter(prefix + ".filter");
    return !dgrams->empty();
}

// The batch's total length is read from bytes 2-3 of the batch itself, and exactly that many bytes
// are copied.
void Collector::Callback(const void* msg, void* user) {
    auto* c = static_cast<Collector*>(user);
    const auto* p = static_cast<const uint8_t*>(msg);
    uint16_t total;
    std::memcpy(&total, p + 2, 2);
    std::lock_guard<std::mutex> g(c->mu);
    c->batches.emplace_back(p, p + total);
}

// Swapping hands over every batch collected so far and leaves the collector empty for the next
// round.
std::vector<Bytes> Collector::Take() {
    std::lock_guard<std::mutex> g(mu);
    std::vector<Bytes> out;
    out.swap(batches);
    return out;
}

size_t Collector::Size() {
    std::lock_guard<std::mutex> g(mu);
    return batches.size();
}

// Polls every 2 ms and checks once more after the deadline, so a batch that lands right at the
// timeout still counts.
bool Collector::WaitFor(size_t n, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (Size() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Size() >= n;
}

// Expected batches are walked as an 8-byte batch header followed by records, each with a 40-byte
// header whose bytes 38-39 hold the body length. The first differing byte is reported relative to
// the body, so a difference at record offset 10 shows as body offset -30, inside the header.
std::string DescribeDiff(const Bytes& got, const Bytes& want) {
    std::ostringstream os;
    os << "got " << got.size() << " bytes, want " << want.size() << ";";
    size_t off = 8;
    int rec = 0;
    while (off + 40 <= want.size()) {
        uint16_t len;
        std::memcpy(&len, want.data() + off + 38, 2);
        size_t end = off + 40 + len;
        for (size_t i = off; i < end && i < want.size(); ++i) {
            if (i >= got.size() || got[i] != want[i]) {
                os << " record " << rec << " (" << reinterpret_cast<const char*>(want.data() + off)
                   << ") differs at body offset "
                   << static_cast<long>(i) - static_cast<long>(off) - 40;
                return os.str();
            }
        }
        off = end;
        ++rec;
    }
    return os.str();
}

// The group is 239.255.a.b, with a taken from the pid's second byte and b from the pid plus a
// counter. The port falls in 20000..49999, so concurrent test processes and calls tend to pick
// different endpoints.
void PickGroup(std::string* group, uint16_t* port) {
    static std::atomic<int> counter{0};
    int c = counter++;
    unsigned pid = static_cast<unsigned>(getpid());
    char buf[32];
    std::snprintf(buf, sizeof(buf), "239.255.%u.%u", (pid >> 8) & 0xff,
                  (pid + static_cast<unsigned>(c)) & 0xff);
    *group = buf;
    *port = static_cast<uint16_t>(20000 + ((pid * 7 + static_cast<unsigned>(c) * 13) % 30000));
}

// The count is asserted first, so batches are only compared element by element when both sides are
// the same length.
void ExpectBatches(const std::vector<Bytes>& got, const std::vector<Bytes>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i], want[i])
            << "batch " << i << ": " << DescribeDiff(got[i], want[i]);
    }
}

}  // namespace feedtest
