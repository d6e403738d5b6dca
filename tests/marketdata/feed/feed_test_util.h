// Shared helpers of the feed tests: the python sender as the oracle, frame
// files, and a batch collector.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "marketdata/feed/mcb_filter.h"

namespace feedtest {

using Bytes = std::vector<uint8_t>;

// A fresh scratch directory for this test (removed by nobody: under /tmp).
std::string ScratchDir();

// Runs tools/mcast/mcast_sender.py with `args`; true when it exits with 0.
bool RunSender(const std::string& args);

// Reads a file of {u32 little-endian length, bytes} frames.
std::vector<Bytes> ReadFrames(const std::string& path);

// Reads a filter table written by the sender (--filter-out).
mcb::t_mcbfilter ReadFilter(const std::string& path);

// A filter table from "market:kind,..." pairs.
mcb::t_mcbfilter MakeFilter(const std::vector<std::pair<std::string, std::string>>& entries);

// Generates a feed with the sender: fills datagrams and expected batches.
bool Generate(const std::string& feed, const std::string& extra, std::vector<Bytes>* dgrams,
              std::vector<Bytes>* expect, mcb::t_mcbfilter* filter);

// Collects the batches handed to a message callback (thread-safe).
struct Collector {
    static void Callback(const void* msg, void* user);
    std::vector<Bytes> Take();
    size_t Size();
    bool WaitFor(size_t n, int timeout_ms);
    std::mutex mu;
    std::vector<Bytes> batches;
};

// Readable difference of two batches (record by record) for failure messages.
std::string DescribeDiff(const Bytes& got, const Bytes& want);
// Expects the decoded batches to equal `want`, one by one, naming the first difference.
void ExpectBatches(const std::vector<Bytes>& got, const std::vector<Bytes>& want);

// Picks a multicast group in 239.255.x.y and a port unlikely to collide with
// parallel tests (derived from the process id and a counter).
void PickGroup(std::string* group, uint16_t* port);

}  // namespace feedtest
