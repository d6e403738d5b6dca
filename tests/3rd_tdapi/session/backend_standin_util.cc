#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>

#include "backend_standin.h"

namespace ZOR {
namespace testing_support {

BackendStandin::BackendStandin() {
    // On a failed spawn port_ stays 0 and no reader starts, so no event or ack ever arrives.
    if (!proc_.Spawn({ZOR_PYTHON, std::string(ZOR_SOURCE_DIR) + "/tools/standin/trading_backend.py",
                      "--py-dir", ZOR_PY_PROTO_DIR, "--control"}))
        return;
    // The port line must be read before StartReader takes over stdout, or it would land in events_
    // as an event; a line that is not a number gives port 0.
    port_ = atoi(proc_.ReadLine().c_str());
    proc_.StartReader([this](std::string line) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            events_.push_back(std::move(line));
        }
        cv_.notify_all();
    });
}

BackendStandin::~BackendStandin() { proc_.Stop("{\"cmd\":\"quit\"}\n"); }

bool BackendStandin::Command(const std::string& json, int timeout_ms) {
    // The id goes in by dropping the closing brace: {"cmd":"x"} with id 3 is sent as
    // {"cmd":"x","id":3} plus a newline, so anything not ending in '}' is refused.
    if (json.empty() || json.back() != '}') return false;
    int id = next_id_++;
    std::string line = json.substr(0, json.size() - 1) + ",\"id\":" + std::to_string(id) + "}\n";
    if (!proc_.Write(line)) return false;
    std::string ok_ack;
    std::unique_lock<std::mutex> lock(mu_);
    // The predicate reparses the whole buffer on each wake-up, so an ack that arrived before the
    // wait began is still found; lines without both "ev" and "id" are skipped.
    bool acked = cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        for (const std::string& e : events_) {
            rapidjson::Document d;
            d.Parse(e.c_str());
            if (d.HasParseError() || !d.IsObject() || !d.HasMember("ev") || !d.HasMember("id"))
                continue;
            if (d["id"].IsInt() && d["id"].GetInt() == id) {
                ok_ack = d["ok"].IsBool() && d["ok"].GetBool() ? "1" : "0";
                return true;
            }
        }
        return false;
    });
    // A timeout and an ack whose "ok" is not true both give false.
    return acked && ok_ack == "1";
}

std::vector<std::string> BackendStandin::Events(const std::string& ev) {
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(mu_);
    for (const std::string& e : events_)
        if (JsonString(e, "ev") == ev) out.push_back(e);
    return out;
}

bool BackendStandin::WaitEvents(const std::string& ev, size_t count, int timeout_ms) {
    // Polls a fresh filtered copy every 5 ms instead of waiting on cv_.
    return Eventually([&] { return Events(ev).size() >= count; }, timeout_ms);
}

// Gives strings as they are, integers in decimal and booleans as "true"/"false"; e.g.
// {"a":{"b":7}} with key "a" and sub "b" gives "7", while a double, array or null gives "".
std::string JsonString(const std::string& json, const char* key, const char* sub) {
    rapidjson::Document d;
    d.Parse(json.c_str());
    if (d.HasParseError() || !d.IsObject() || !d.HasMember(key)) return "";
    const rapidjson::Value* v = &d[key];
    if (sub != nullptr) {
        if (!v->IsObject() || !v->HasMember(sub)) return "";
        v = &(*v)[sub];
    }
    if (v->IsString()) return v->GetString();
    if (v->IsInt64()) return std::to_string(v->GetInt64());
    if (v->IsBool()) return v->GetBool() ? "true" : "false";
    return "";
}

bool Eventually(const std::function<bool()>& pred, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the deadline, so timeout_ms 0 still evaluates pred once.
    return pred();
}

}  // namespace testing_support
}  // namespace ZOR
