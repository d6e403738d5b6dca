// Extended trading sample: logs in through the gateway with an ExtTraderApi,
// subscribes to an open-end fund (FundPurchase), lists the fund positions
// (QueryOfPosition) and prints the answers.
//
//   ext_fund_sample [--host 127.0.0.1] [--port 8443] [--account 10000001]
//                   [--password 123456] [--org 0001] [--branch 0101]
//                   [--system-id demo] [--ta-code 98] [--fund 000001]
//                   [--amount 1000.00] [--log-dir DIR]
//
// Exit code 0 when both answers arrived.
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <string>

#include "ExtTraderApi.h"

namespace {

// Amounts travel in units of 0.0001.
double Money(int64_t v) { return static_cast<double>(v) / 10000.0; }

// Text in the answer structs is GBK; the terminal wants UTF-8.
std::string Utf8(const char* gbk) {
  // Converts through one iconv descriptor, opened on the first call and kept for the rest of the
  // process. If iconv_open failed, every call returns the input unchanged.
  static iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  char out[1024];
  char* in = const_cast<char*>(gbk);
  size_t in_left = std::strlen(gbk);
  char* o = out;
  size_t out_left = sizeof out - 1;
  // Resets the conversion state before each string, so a shift state left by an earlier call
  // cannot carry into this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Any failure returns the original GBK text, not a partial conversion. This includes converted
  // text longer than the 1023 bytes the buffer holds.
  if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1)) return gbk;
  *o = '\0';
  return out;
}

// Copies s into a fixed char array, cutting it to N - 1 characters and always writing the
// terminating null.
template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
  std::snprintf(dst, N, "%s", s.c_str());
}

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A static mutex lets only one line be written at a time, so output from SPI callbacks on other
// threads and from main never interleaves. The flush shows each line at once.
void Print(const char* format, ...) {
  static std::mutex mu;
  std::lock_guard<std::mutex> g(mu);
  std::printf("[fund] ");
  va_list ap;
  va_start(ap, format);
  std::vprintf(format, ap);
  va_end(ap);
  std::printf("\n");
  std::fflush(stdout);
}

// kSteps is the number of steps and sizes the done_ array.
enum Step { kLogin, kPurchase, kPositions, kSteps };

class Printer : public ZOR::ExtTraderSpi {
 public:
  // Blocks until the step is marked done or any callback has reported failure, for at most the
  // given seconds. Returns true only when the step completed and nothing failed, so a failure in
  // an earlier step makes every later wait return false at once.
  bool Wait(Step step, int seconds) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return done_[step] || failed_; }) &&
           !failed_;
  }

  void OnDisconnect() override { Print("disconnected from the gateway"); }
  void OnLogin(ZOR::LoginRsp* rsp, ZOR::ErrorInfo* e) override {
    if (e != nullptr && e->errcode != 0) {
      Print("login refused: %d %s", e->errcode, e->errmsg);
      Fail();
      return;
    }
    Print("logged in: account %s, trading server %s", rsp->account_id, rsp->gt_serverid);
    Done(kLogin);
  }
  void OnFundPurchaseRsp(ZOR::FundPurchaseRsp* r, ZOR::ErrorInfo* e, int request_id) override {
    if (e->errcode != 0) {
      Print("fund subscription refused (request %d): %d %s, client id %s", request_id, e->errcode,
            e->errmsg, r->cl_order_id);
      Fail();
      return;
    }
    Print("fund subscription accepted (request %d): order %s of %d, client id %s%s", request_id,
          r->counter_order_id, r->counter_date, r->cl_order_id,
          r->night_status != 0 ? ", taken after hours" : "");
    Done(kPurchase);
  }
  void OnQueryOfPositionRsp(ZOR::OfPositionDetail* p, ZOR::ErrorInfo* e, int, bool is_last,
                            const char* pos_str) override {
    // An error with code 14020 is not printed, but any other code is. Either way the step
    // completes on the last answer, so an error here never sets failed_.
    if (e->errcode != 0) {
      if (e->errcode != 14020) Print("fund positions: %d %s", e->errcode, e->errmsg);
      if (is_last) Done(kPositions);
      return;
    }
    // Money turns the 0.0001-unit integers into amounts, so an of_bal of 12345000 prints as
    // 1234.50.
    Print("fund position %s %-16s %.2f units (%.2f available), NAV %.4f, value %.2f, profit %.2f",
          p->security_id, Utf8(p->security_symbol).c_str(), Money(p->of_bal), Money(p->of_avl),
          Money(p->nav), Money(p->market_value), Money(p->profit));
    // Only the last row prints pos_str and marks the step done; earlier rows just print their
    // position.
    if (is_last) {
      Print("fund positions: more from position \"%s\"", pos_str);
      Done(kPositions);
    }
  }

 private:
  // Done and Fail both set their flag under mu_ before notifying, so a Wait checking its predicate
  // cannot miss the change.
  void Done(Step s) {
    std::lock_guard<std::mutex> g(mu_);
    done_[s] = true;
    cv_.notify_all();
  }
  void Fail() {
    std::lock_guard<std::mutex> g(mu_);
    failed_ = true;
    cv_.notify_all();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_[kSteps] = {};
  bool failed_ = false;
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 8443;
  std::string account = "10000001";
  std::string password = "123456";
  std::string org = "0001";
  std::string branch = "0101";
  std::string system_id = "demo";
  long long ta_code = 98;
  std::string fund = "000001";
  double amount = 1000.00;
  std::string log_dir;
};

// Every option takes its value from the next argument. Help, an option with no value after it, or
// an unknown option returns false, and main then prints the usage. atoi, atoll and atof give 0 for
// text that is not a number.
bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help" || i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--host") o->host = v;
    else if (a == "--port") o->port = std::atoi(v.c_str());
    else if (a == "--account") o->account = v;
    else if (a == "--password") o->password = v;
    else if (a == "--org") o->org = v;
    else if (a == "--branch") o->branch = v;
    else if (a == "--system-id") o->system_id = v;
    else if (a == "--ta-code") o->ta_code = std::atoll(v.c_str());
    else if (a == "--fund") o->fund = v;
    else if (a == "--amount") o->amount = std::atof(v.c_str());
    else if (a == "--log-dir") o->log_dir = v;
    else return false;
  }
  // Also rejects a port outside 1 to 65535 or an amount not above zero, including the 0 that
  // non-numeric text produces.
  return o->port > 0 && o->port < 65536 && o->amount > 0;
}

// Prints the error the API last recorded, or -1 with an empty message when there is none, and
// returns exit code 1.
int Stop(const char* what, ZOR::ExtTraderApi* api) {
  ZOR::ErrorInfo* e = api->GetLastErrorInfo();
  Print("%s failed: %d %s", what, e != nullptr ? e->errcode : -1, e != nullptr ? e->errmsg : "");
  return 1;
}

// Runs the three steps strictly in order, each a request followed by a wait for its callback. The
// first failed call or wait ends the run with 1.
int Run(ZOR::ExtTraderApi* api, Printer* spi, const Options& o) {
  constexpr int kWait = 15;
  ZOR::AccountInfo account;
  // Zeroing the whole struct first leaves every field not set below at zero.
  std::memset(&account, 0, sizeof account);
  Put(account.account_id, o.account);
  account.account_type = 1;
  Put(account.account_pwd, o.password);
  Put(account.cust_orgid, o.org);
  Put(account.cust_branchid, o.branch);
  Put(account.cl_system_id, o.system_id);
  Print("logging in to %s:%d as %s", o.host.c_str(), o.port, o.account.c_str());
  if (api->Login(o.host.c_str(), o.port, &account, "ext_fund_sample") != 0) return Stop("Login", api);
  // Login gets 30 seconds; the later steps wait kWait, 15 seconds.
  if (!spi->Wait(kLogin, 30)) return Stop("login (no answer)", api);

  ZOR::FundPurchaseReq buy;
  std::memset(&buy, 0, sizeof buy);
  buy.ta_code = o.ta_code;
  Put(buy.trans_account, o.account);
  Put(buy.ofcode, o.fund);
  buy.order_side = 1;  // subscription
  // Converts to 0.0001 units, rounding to nearest. 1000.00 gives 10000000; 12.34567 gives 123456.7
  // + 0.5, truncated to 123457.
  buy.order_amt = static_cast<int64_t>(o.amount * 10000.0 + 0.5);
  Put(buy.cl_order_id, "fund-1");
  Print("subscribing %.2f to fund %s of transfer agent %lld", o.amount, o.fund.c_str(), o.ta_code);
  // The second argument is the request id that OnFundPurchaseRsp prints; the positions query uses
  // 2.
  if (api->FundPurchase(&buy, 1) != 0) return Stop("FundPurchase", api);
  if (!spi->Wait(kPurchase, kWait)) return Stop("fund subscription (no answer)", api);

  ZOR::QueryOfPositionReq pos;
  std::memset(&pos, 0, sizeof pos);
  pos.ta_code = o.ta_code;
  pos.count = 100;
  if (api->QueryOfPosition(&pos, 2) != 0) return Stop("QueryOfPosition", api);
  if (!spi->Wait(kPositions, kWait)) return Stop("fund positions (no answer)", api);
  Print("sequence finished");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: ext_fund_sample [--host H] [--port P] [--account A] [--password W]\n"
                 "                       [--org O] [--branch B] [--system-id S] [--ta-code T]\n"
                 "                       [--fund CODE] [--amount X] [--log-dir DIR]\n");
    return 2;
  }
  Print("library %s", ZOR::ExtTraderApi::GetApiVersion());
  if (!o.log_dir.empty()) ZOR::ExtTraderApi::SetLogConfig(o.log_dir.c_str(), ZOR::LogLevel_Info);
  ZOR::ExtTraderApi* api = ZOR::ExtTraderApi::CreateExtTraderApi();
  Printer spi;
  // Registered before Run so the login answer has a receiver. spi stays on main's stack until
  // after Release.
  api->RegisterSpi(&spi);
  const int rc = Run(api, &spi, o);
  // Release runs whatever Run returned, so the API is released on every path out of Run.
  api->Release();
  Print("released");
  return rc;
}
