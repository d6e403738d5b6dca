// cMcbCfg: the INI file of the multicast connect modes.
//
// Sections and keys (names compared without regard to ASCII case; a key with
// an empty value is ignored):
//   [mcb]       mip, localip, mport, channels, localport, local_orderbookip, cpucore
//   [interface] name, cpucore
//   [log]       level (err 10, wrn 20, msg 30, mor 31, dbg 40; other names 30), path
// Keys of one feed may spread over several sections: a feed item is committed
// (appended to Items()) at the next section header, and at the end of the
// file, once it has a port, a group address and at least one channel; an item
// with the port and group of a committed one is not added again. Committed
// items survive later loads (each login reads the file again).
// Not thread-safe: the owning session loads and reads it under its own lock.
#pragma once

#include <cstdint>

#include "ec/md/config.h"
#include "ec/md/containers.h"

namespace ec {
inline namespace ixomd {

// One multicast feed. Text fields are NUL-terminated within their width.
struct t_mcbitem {
    uint16_t mport;              // group port
    char mip[24];                // group address
    char localip[24];            // local interface address (empty: any)
    uint8_t channels[128];       // channel numbers, 0-terminated unless all 128 used
    uint16_t localport;          // stored, not used by the library
    char local_orderbookip[24];  // stored, not used by the library
    char cpucore[32];            // stored; read as a number, not used
    uint8_t cpucore_given;       // 1 once a cpucore key was read
    char name[24];               // [interface] name; stored, not used
};
static_assert(sizeof(t_mcbitem) == 262, "t_mcbitem is 262 bytes");

// Number of channels in an item's list.
size_t McbChannelCount(const t_mcbitem& item);

class cMcbCfg : public config {
public:
    static constexpr int kDefaultLogLevel = 30;

    cMcbCfg();
    ~cMcbCfg() override = default;

    void OnSection(const char* name) override;
    void OnKeyValue(const char* section, const char* key, const char* value) override;
    void Reset() override;
    void OnEndOfFile() override;

    const cGrowArray<t_mcbitem>& Items() const { return items_; }
    size_t ItemCount() const { return items_.Count(); }
    const t_mcbitem& Item(size_t i) const { return items_[i]; }
    // The item being filled (not yet committed).
    const t_mcbitem& Current() const { return cur_; }
    int LogLevel() const { return log_level_; }
    // Directory of the file log; empty when the file gives none.
    const char* LogPath() const { return log_path_; }

    // Level of a [log] level name; 30 for an unknown name.
    static int LevelFromName(const char* name);

private:
    void Commit();
    void AddChannels(const char* list);
    void KeyOfMcb(const char* key, const char* value);

    t_mcbitem cur_;
    cGrowArray<t_mcbitem> items_;
    int32_t log_level_ = kDefaultLogLevel;
    char log_path_[512];
};

}  // namespace ixomd
}  // namespace ec
