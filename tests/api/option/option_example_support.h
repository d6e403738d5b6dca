// What the option example tests share: waiting, the back end's answers to the
// login flow, and protoc's reading of the requests the option desk recorded.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "3rd_tdapi/session/order_desk_process.h"  // test tool: runs the stand-in

namespace option_example {

inline bool WaitUntil(const std::function<bool()>& pred, int timeout_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Protobuf wire bytes written by hand (the application has no schema classes).
inline std::string Field(int number, const std::string& bytes) {
    return std::string(1, static_cast<char>(number << 3 | 2)) + static_cast<char>(bytes.size()) +
           bytes;
}
inline std::string Flag(int number) {
    return std::string(1, static_cast<char>(number << 3)) + '\x01';
}
inline std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The back end's answers to the login flow: the account-server query (a
// micro-service answer marked internal) and the business login.
inline bool ScriptLogin(ZOR::testing_support::OrderDeskProcess& desk) {
    std::string located =
        Flag(1) +
        Field(5, "[{\"gt_serverid\":\"S1\",\"gt_sysnodeid\":\"3\",\"asset_prop\":\"0\"}]") +
        Flag(8);
    return desk.Command(
               "{\"cmd\":\"answer\",\"msgtype\":900182,\"reply\":{\"msgtype\":900183,\"data\":\"" +
               Hex(located) + "\"}}") &&
           desk.Command(
               "{\"cmd\":\"answer\",\"msgtype\":900002,\"reply\":{\"msgtype\":900003,\"data\":\"\"}}");
}

// Each recorded request of a type in `classes` decoded by protoc as its class
// (package biz_adapter): "<msgtype> <class> ok <seqno>" per request, in the
// order received, or the failure.
inline std::vector<std::string> DecodeRecorded(const std::string& record,
                                               const std::map<int, std::string>& classes) {
    std::string script = R"(
import json, subprocess, sys
src = sys.argv[1]
classes = dict((int(a.split('=')[0]), a.split('=')[1]) for a in sys.argv[3:])
for line in open(sys.argv[2]):
    env = json.loads(line)
    cls = classes.get(env.get('msgtype'))
    if cls is None:
        continue
    p = subprocess.run(['protoc', '--proto_path=' + src + '/proto',
                        '--decode=biz_adapter.' + cls] +
                       [src + '/proto/' + f for f in ('htpp.proto', 'biz_common.proto',
                        'biz_adapter.proto', 'biz_adapter_option.proto')],
                       input=bytes.fromhex(env.get('data', '')), capture_output=True)
    ok = p.returncode == 0 and b'fix_param {' in p.stdout
    print(env['msgtype'], cls, ('ok %d' % env.get('seqno', 0)) if ok else
          'FAILED ' + p.stderr.decode(errors='replace'))
)";
    char path[] = "/tmp/zor_option_decode_XXXXXX";
    int fd = mkstemp(path);
    std::vector<std::string> out;
    if (fd < 0) return out;
    bool ok = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(fd);
    if (ok) {
        std::string cmd =
            std::string(ZOR_PYTHON) + " " + path + " " + ZOR_SOURCE_DIR + " " + record;
        for (const auto& c : classes) cmd += " " + std::to_string(c.first) + "=" + c.second;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            while (fgets(buf, sizeof(buf), p) != nullptr) {
                std::string line(buf);
                if (!line.empty() && line.back() == '\n') line.pop_back();
                out.push_back(line);
            }
            pclose(p);
        }
    }
    unlink(path);
    return out;
}

}  // namespace option_example
