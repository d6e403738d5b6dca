// Option trading sample: logs in through the gateway, places an option order,
// exercises a contract, places a combination order, queries the option fund
// and positions, and prints every answer and push it receives.
//
//   option_sample [--host 127.0.0.1] [--port 8443] [--account 20000001]
//                 [--password 123456] [--org 0001] [--branch 0101]
//                 [--system-id demo] [--call SHOP.10004321] [--put SHOP.10004322]
//                 [--log-dir DIR]
//
// Exit code 0 when the whole sequence was answered.
#include <iconv.h>

#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "OptionTraderApi.h"

namespace {

// Prices and amounts travel in units of 0.0001.
double Money(int64_t v) { return static_cast<double>(v) / 10000.0; }

// Text in the answer structs is GBK; the terminal wants UTF-8.
std::string Utf8(const char* gbk) {
    // The converter is opened on the first call and shared by every later call. If GBK or UTF-8 is
    // not available, each call returns the input bytes unchanged.
    static iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
    char out[1024];
    char* in = const_cast<char*>(gbk);
    size_t in_left = std::strlen(gbk);
    char* o = out;
    // One byte is kept back for the terminator, so at most 1023 bytes of UTF-8 come out. Longer or
    // invalid input makes iconv fail, and the raw GBK text is returned instead.
    size_t out_left = sizeof out - 1;
    // Resets the shift state that an earlier, possibly failed, conversion left on the shared
    // descriptor.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1)) return gbk;
    *o = '\0';
    return out;
}

// Copies text into a fixed array of the request structs, cut to fit.
template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
    // snprintf writes at most N-1 characters and always terminates. An 8-byte field given
    // "SHOP.10004321" holds "SHOP.10" and a zero byte.
    std::snprintf(dst, N, "%s", s.c_str());
}

// The attribute lets the compiler check each call's arguments against its format string.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
    // Callbacks and the main thread both print. The static mutex keeps one message's prefix, text
    // and newline together. The flush shows each line at once when output is piped.
    static std::mutex mu;
    std::lock_guard<std::mutex> g(mu);
    std::printf("[option] ");
    va_list ap;
    va_start(ap, format);
    std::vprintf(format, ap);
    va_end(ap);
    std::printf("\n");
    std::fflush(stdout);
}

// Steps of the sequence the main thread waits for.
enum Step { kLogin, kOrder, kExercise, kCombOrder, kFund, kPositions, kSteps };

// Prints every callback of the trading interface and turns the ones that close a step into flags
// the main thread waits on. done_ and failed change only under mu_, and each change wakes every
// waiter. Flags are never cleared, so a step finished before Wait is called is still seen.
class Printer : public ZOR::OptionTraderSpi {
public:
    // Set by Fail when the login or a request is refused. Once it is true, every later Wait
    // returns false at once.
    bool failed = false;

    // Waits until `step` happened (or failed); false after `seconds`.
    bool Wait(Step step, int seconds) {
        std::unique_lock<std::mutex> lock(mu_);
        // The predicate is checked before sleeping, so a step that is already done returns
        // immediately. wait_for yields the predicate's value on timeout. The trailing !failed
        // turns a refusal into false even if the step's own flag is set.
        return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] {
            return done_[step] || failed;
        }) && !failed;
    }

    void OnDisconnect() override { Print("disconnected from the gateway"); }
    void OnError(ZOR::ErrorInfo* e, int request_id) override {
        Print("error %d (request %d): %s", e->errcode, request_id, e->errmsg);
    }
    void OnLogin(ZOR::LoginRsp* rsp, ZOR::ErrorInfo* e) override {
        if (e != nullptr && e->errcode != 0) {
            Print("login refused: %d %s", e->errcode, e->errmsg);
            Fail();
            return;
        }
        Print("logged in: account %s, customer %s %s", rsp->account_id, rsp->cust_id,
              Utf8(rsp->cust_name).c_str());
        Done(kLogin);
    }
    // The order step closes on the answer itself. The exercise and combination steps close only on
    // their status pushes.
    void OnOrderRsp(ZOR::OrderRsp* r, ZOR::ErrorInfo* e, int request_id, bool) override {
        if (Refused("order", e, request_id)) return;
        Print("option order accepted: order id %s (client id %s)", r->order_id, r->cl_order_id);
        Done(kOrder);
    }
    void OnOrderStatus(ZOR::OrderDetail* o) override {
        Print("order status push: %s %s status %d, filled %" PRId64 " of %" PRId64 " %s",
              o->order_id, o->symbol, o->order_status, o->filled_volume, o->volume,
              Utf8(o->msg).c_str());
    }
    void OnTradeReport(ZOR::TradeDetail* t) override {
        Print("trade report: %s %s %" PRId64 " at %.4f (order %s)", t->report_no, t->symbol,
              t->trade_volume, Money(t->trade_price), t->order_id);
    }
    // This answer only prints. An accepted exercise with no status push still times out in Run.
    void OnExerciseRsp(ZOR::ExerciseRsp* r, ZOR::ErrorInfo* e, int request_id) override {
        if (Refused("exercise", e, request_id)) return;
        Print("exercise accepted: order id %s (client id %s)", r->counter_order_id, r->cl_order_id);
    }
    void OnExerciseStatus(ZOR::ExercisePushDetail* d) override {
        Print("exercise status push: %s %s volume %d, status %d", d->counter_order_id, d->symbol,
              d->volume, d->exercise_status);
        // Any exercise status push closes the step, whatever exercise_status it carries.
        Done(kExercise);
    }
    void OnCombOrderRsp(ZOR::CombOrderRsp* r, ZOR::ErrorInfo* e, int request_id, bool) override {
        if (Refused("combination order", e, request_id)) return;
        Print("combination order accepted: order id %s (client id %s), type %d",
              r->counter_order_id, r->cl_order_id, r->comb_type);
    }
    // Any combination status push closes the step, whatever status it carries.
    void OnCombOrderStatus(ZOR::CombOrderDetail* d) override {
        Print("combination status push: %s %s strategy %d, volume %" PRId64
              ", exchange id %s, status %d",
              d->counter_order_id, d->symbol, d->comb_strategy, d->volume, d->exchange_comb_id,
              d->status);
        Done(kCombOrder);
    }
    void OnQueryFundRsp(ZOR::OptionFundDetail* f, ZOR::ErrorInfo* e, int request_id,
                        bool) override {
        if (Refused("fund query", e, request_id)) return;
        Print("option funds: balance %.2f, available %.2f, margin %.2f, royalty in %.2f out %.2f",
              Money(f->balance), Money(f->avail_balance), Money(f->current_margin),
              Money(f->royalty_in), Money(f->royalty_out));
        Done(kFund);
    }
    void OnQueryPositionRsp(ZOR::OptionPositionDetail* p, ZOR::ErrorInfo* e, int request_id,
                            bool is_last) override {
        // Position errors never call Fail. Code 14020 passes silently and other codes are printed.
        // In both cases the step is marked done when the row is flagged as last.
        if (e != nullptr && e->errcode != 0) {
            if (e->errcode != 14020) Print("position list: %d %s", e->errcode, e->errmsg);
            if (is_last) Done(kPositions);
            return;
        }
        Print("position %-14s side %d: %" PRId64 " contracts (%" PRId64 " available), margin %.2f",
              p->code, p->pos_side, p->volume, p->avail_volume, Money(p->margin));
        if (is_last) Done(kPositions);
        (void)request_id;
    }

private:
    // A null error or a zero code means success and returns false. Otherwise the refusal is
    // printed with its request id, the whole run is failed, and the caller returns without reading
    // the answer struct.
    bool Refused(const char* what, ZOR::ErrorInfo* e, int request_id) {
        if (e == nullptr || e->errcode == 0) return false;
        Print("%s refused (request %d): %d %s", what, request_id, e->errcode, e->errmsg);
        Fail();
        return true;
    }
    void Done(Step s) {
        std::lock_guard<std::mutex> g(mu_);
        done_[s] = true;
        cv_.notify_all();
    }
    void Fail() {
        std::lock_guard<std::mutex> g(mu_);
        failed = true;
        cv_.notify_all();
    }
    std::mutex mu_;
    std::condition_variable cv_;
    // One flag per Step value. kSteps is their count, so the array covers kLogin through
    // kPositions.
    bool done_[kSteps] = {};
};

// These defaults apply to every flag not given on the command line.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8443;
    std::string account = "20000001";
    std::string password = "123456";
    std::string org = "0001";
    std::string branch = "0101";
    std::string system_id = "demo";
    std::string call = "SHOP.10004321";
    std::string put = "SHOP.10004322";
    std::string log_dir;
};

// Flags come in pairs, and each one takes the next argument as its value. A flag with nothing
// after it, -h, --help or an unknown flag makes parsing fail, and main then prints the usage.
bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help" || i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--host")
            o->host = v;
        else if (a == "--port")
            o->port = std::atoi(v.c_str());
        else if (a == "--account")
            o->account = v;
        else if (a == "--password")
            o->password = v;
        else if (a == "--org")
            o->org = v;
        else if (a == "--branch")
            o->branch = v;
        else if (a == "--system-id")
            o->system_id = v;
        else if (a == "--call")
            o->call = v;
        else if (a == "--put")
            o->put = v;
        else if (a == "--log-dir")
            o->log_dir = v;
        else
            return false;
    }
    // atoi yields 0 for text that is not a number, so "--port abc" fails this range check.
    return o->port > 0 && o->port < 65536;
}

// Gives up the sequence with the reason; the object is released by the caller.
int Stop(const char* what, ZOR::OptionTraderApi* api) {
    // The caller's label is printed with the interface's last recorded error.
    ZOR::ErrorInfo* e = api->GetLastErrorInfo();
    Print("%s failed: %d %s", what, e->errcode, e->errmsg);
    return 1;
}

// Sends each request only after the previous step was confirmed. The first send error, refusal or
// timeout ends the sequence with 1 through Stop. Request ids 1 to 5 are all different, so a
// refusal or error printout names the request it belongs to.
int Run(ZOR::OptionTraderApi* api, Printer* spi, const Options& o) {
    // Seconds allowed for each step after login; login gets 30.
    constexpr int kWait = 15;
    ZOR::AccountInfo account;
    // Zeroing the whole struct leaves every field not set below at zero and every text field
    // terminated.
    std::memset(&account, 0, sizeof account);
    Put(account.account_id, o.account);
    account.account_type = 1;
    Put(account.account_pwd, o.password);
    Put(account.cust_orgid, o.org);
    Put(account.cust_branchid, o.branch);
    Put(account.cl_system_id, o.system_id);
    Print("logging in to %s:%d as %s", o.host.c_str(), o.port, o.account.c_str());
    if (api->Login(o.host.c_str(), o.port, &account, "option_sample") != 0)
        return Stop("Login", api);
    // A nonzero return from Login means the request was not sent. The answer itself arrives
    // through OnLogin and is awaited here.
    if (!spi->Wait(kLogin, 30)) return Stop("login (no answer)", api);

    ZOR::OrderReq order;
    std::memset(&order, 0, sizeof order);
    Put(order.cl_order_id, "opt-1");
    Put(order.symbol, o.call);
    order.order_type = 1;  // limit
    order.side = 1;        // buy to open
    order.volume = 2;
    // In units of 0.0001, 1500 / 10000 gives 0.15, which matches the printed text.
    order.price = 1500;  // 0.1500
    Print("placing option order: buy 2 %s at 0.1500", o.call.c_str());
    if (api->Order(&order, 1) != 0) return Stop("Order", api);
    if (!spi->Wait(kOrder, kWait)) return Stop("order (no answer)", api);

    ZOR::ExerciseReq exercise;
    std::memset(&exercise, 0, sizeof exercise);
    Put(exercise.cl_order_id, "ex-1");
    Put(exercise.symbol, o.call);
    exercise.qty = 1;
    exercise.exercise_type = 1;  // execute
    Print("exercising 1 %s", o.call.c_str());
    if (api->Exercise(&exercise, 2) != 0) return Stop("Exercise", api);
    // The wait is for the status push, because only OnExerciseStatus marks kExercise.
    if (!spi->Wait(kExercise, kWait)) return Stop("exercise (no status)", api);

    ZOR::CombOrderReq comb;
    std::memset(&comb, 0, sizeof comb);
    Put(comb.cl_order_id, "comb-1");
    Put(comb.symbol, o.call);
    comb.comb_type = 1;      // combine
    comb.comb_strategy = 1;  // bull call spread
    comb.volume = 1;
    Print("combining 1 %s (strategy 1)", o.call.c_str());
    if (api->CombOrder(&comb, 3) != 0) return Stop("CombOrder", api);
    // As with exercise, the accepted answer alone does not end this wait; a combination status
    // push must follow.
    if (!spi->Wait(kCombOrder, kWait)) return Stop("combination order (no status)", api);

    // The query is sent with a null first argument, and its single answer closes kFund.
    if (api->QueryFund(nullptr, 4) != 0) return Stop("QueryFund", api);
    if (!spi->Wait(kFund, kWait)) return Stop("fund query (no answer)", api);

    ZOR::QueryPositionListReq pos;
    std::memset(&pos, 0, sizeof pos);
    // Asks for up to 100 rows. The step ends on the row flagged as last, whether or not it carries
    // an error.
    pos.query_num = 100;
    if (api->QueryPositionList(&pos, 5) != 0) return Stop("QueryPositionList", api);
    if (!spi->Wait(kPositions, kWait)) return Stop("position query (no answer)", api);
    Print("sequence finished");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: option_sample [--host H] [--port P] [--account A] [--password W]\n"
                     "                     [--org O] [--branch B] [--system-id S] [--call M.CODE]\n"
                     "                     [--put M.CODE] [--log-dir DIR]\n");
        return 2;
    }
    Print("library %s", ZOR::OptionTraderApi::GetApiVersion());
    if (!o.log_dir.empty())
        ZOR::OptionTraderApi::SetLogConfig(o.log_dir.c_str(), ZOR::LogLevel_Info);
    // The interface is created after logging is configured, and the Printer is registered before
    // Run sends anything.
    ZOR::OptionTraderApi* api = ZOR::OptionTraderApi::CreateOptionTraderApi();
    Printer spi;
    api->RegisterSpi(&spi);
    // Release runs whatever Run returned, and it runs before spi goes out of scope at the end of
    // main.
    const int rc = Run(api, &spi, o);
    api->Release();
    Print("released");
    // Returns 2 for bad arguments, 1 for any failed step, and 0 when every step was confirmed.
    return rc;
}
