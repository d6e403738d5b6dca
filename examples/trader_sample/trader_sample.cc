// Trading sample: logs in through the gateway, queries funds and positions,
// places a limit order, cancels it, and prints every answer and push it
// receives (order status, trade reports).
//
//   trader_sample [--host 127.0.0.1] [--port 8443] [--account 10000001]
//                 [--password 123456] [--org 0001] [--branch 0101]
//                 [--system-id demo] [--symbol SH.600000] [--price 10.50]
//                 [--volume 1000] [--log-dir DIR]
//
// Exit code 0 when the whole sequence was answered.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <string>

#include "TraderApi.h"

namespace {

// Prices and amounts travel in units of 0.0001.
double Money(int64_t v) { return static_cast<double>(v) / 10000.0; }

// Text in the answer structs is GBK; the terminal wants UTF-8.
std::string Utf8(const char* gbk) {
  // Opened once and shared. If the conversion is not available, text is passed through unchanged.
  static iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  char out[1024];
  char* in = const_cast<char*>(gbk);
  size_t in_left = std::strlen(gbk);
  char* o = out;
  // One byte is reserved for the terminator. Output longer than 1023 bytes or bad GBK falls back
  // to the raw text.
  size_t out_left = sizeof out - 1;
  // Clears shift state left on the shared descriptor by a previous conversion.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<size_t>(-1)) return gbk;
  *o = '\0';
  return out;
}

// Copies text into a fixed array of the request structs, cut to fit.
template <size_t N>
void Put(char (&dst)[N], const std::string& s) {
  // Cuts to N-1 characters and always terminates, so no request field is left without its zero
  // byte.
  std::snprintf(dst, N, "%s", s.c_str());
}

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
  // Serialises lines printed from callbacks and from the main thread. The flush makes each line
  // appear immediately when piped.
  static std::mutex mu;
  std::lock_guard<std::mutex> g(mu);
  std::printf("[trade] ");
  va_list ap;
  va_start(ap, format);
  std::vprintf(format, ap);
  va_end(ap);
  std::printf("\n");
  std::fflush(stdout);
}

// Steps of the sequence the main thread waits for.
enum Step { kLogin, kFund, kPositions, kOrder, kTraded, kCancel, kCancelled, kSteps };

// Prints every answer and push, marks the step it closes, and keeps the order id that Run needs
// for the cancel. done_, failed and order_id are written under mu_, and each Done or Fail wakes
// every waiter. Flags are never reset, so a step that finished early is still seen by a later
// Wait.
class Printer : public ZOR::TraderSpi {
 public:
  std::string order_id;  // the back end's id of our order, from the order answer
  bool failed = false;

  // Waits until `step` happened (or failed); false after `seconds`.
  bool Wait(Step step, int seconds) {
    std::unique_lock<std::mutex> lock(mu_);
    // Returns at once if the step or a failure is already recorded. The trailing !failed makes any
    // refusal return false even when this step's flag is set.
    return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return done_[step] || failed; }) &&
           !failed;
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
    Print("logged in: account %s, customer %s %s, trading server %s", rsp->account_id,
          rsp->cust_id, Utf8(rsp->cust_name).c_str(), rsp->gt_serverid);
    // Only entries with a non-empty secuid are printed; empty slots are skipped.
    for (const auto& a : rsp->accounts) {
      if (a.secuid[0] != '\0') Print("  shareholder account %s %s", a.market, a.secuid);
    }
    Done(kLogin);
  }
  void OnQueryFundRsp(ZOR::FundDetail* f, ZOR::ErrorInfo* e, int request_id) override {
    if (Refused("fund query", e, request_id)) return;
    Print("funds: balance %.2f, available %.2f, market value %.2f, total %.2f", Money(f->balance),
          Money(f->avail_balance), Money(f->market_value), Money(f->total_value));
    Done(kFund);
  }
  void OnQueryPositionRsp(ZOR::PositionDetail* p, ZOR::ErrorInfo* e, int request_id,
                          bool is_last, const char*) override {
    // The last row closes the step even when it carries an error, so an empty list does not stall
    // the run. Only codes other than 14020 are printed, and Fail is never called here.
    if (e != nullptr && e->errcode != 0) {
      // An empty or finished list is closed with its own code.
      if (is_last) Done(kPositions);
      if (e->errcode != 14020) Print("position list: %d %s", e->errcode, e->errmsg);
      return;
    }
    Print("position %-10s %s: %" PRId64 " shares (%" PRId64 " available), cost %.2f, last %.2f",
          p->symbol, Utf8(p->name).c_str(), p->volume, p->avail_volume, Money(p->cost_price),
          Money(p->last_price));
    if (is_last) Done(kPositions);
    (void)request_id;
  }
  // The id is stored before kOrder is marked, so it is in place by the time Run wakes from
  // Wait(kOrder).
  void OnOrderRsp(ZOR::OrderRsp* r, ZOR::ErrorInfo* e, int request_id, bool) override {
    if (Refused("order", e, request_id)) return;
    Print("order accepted: order id %s (client id %s)", r->order_id, r->cl_order_id);
    {
      std::lock_guard<std::mutex> g(mu_);
      order_id = r->order_id;
    }
    Done(kOrder);
  }
  void OnOrderStatus(ZOR::OrderDetail* o) override {
    Print("order status push: %s %s status %d, filled %" PRId64 " of %" PRId64
          ", cancelled %" PRId64 " %s",
          o->order_id, o->symbol, o->order_status, o->filled_volume, o->volume, o->cancel_volume,
          Utf8(o->msg).c_str());
    // Any status push with a cancelled quantity above zero closes kCancelled, whether it arrives
    // before or after the cancel answer.
    if (o->cancel_volume > 0) Done(kCancelled);
  }
  void OnTradeReport(ZOR::TradeDetail* t) override {
    Print("trade report: %s %s %" PRId64 " at %.2f (order %s)", t->report_no, t->symbol,
          t->trade_volume, Money(t->trade_price), t->order_id);
    // The first trade report marks kTraded; later ones only print.
    Done(kTraded);
  }
  void OnCancelRsp(ZOR::CancelRsp* r, ZOR::ErrorInfo* e, int request_id, bool) override {
    if (Refused("cancel", e, request_id)) return;
    Print("cancel accepted: order %s, cancel id %s", r->order_id, r->cancel_id);
    Done(kCancel);
  }

 private:
  // A null error or a zero code means success. Otherwise the refusal is printed with its request
  // id, the run is failed, and the caller returns without reading the answer.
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
  // One flag per Step value, from kLogin through kCancelled.
  bool done_[kSteps] = {};
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 8443;
  std::string account = "10000001";
  std::string password = "123456";
  std::string org = "0001";
  std::string branch = "0101";
  std::string system_id = "demo";
  std::string symbol = "SH.600000";
  // Given in currency units; Run converts it to units of 0.0001.
  double price = 10.50;
  long volume = 1000;
  std::string log_dir;
};

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Every flag takes the following argument as its value. A flag with no value, -h, --help or an
    // unknown flag leads to the usage text and exit code 2.
    if (a == "-h" || a == "--help" || i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--host") o->host = v;
    else if (a == "--port") o->port = std::atoi(v.c_str());
    else if (a == "--account") o->account = v;
    else if (a == "--password") o->password = v;
    else if (a == "--org") o->org = v;
    else if (a == "--branch") o->branch = v;
    else if (a == "--system-id") o->system_id = v;
    else if (a == "--symbol") o->symbol = v;
    else if (a == "--price") o->price = std::atof(v.c_str());
    else if (a == "--volume") o->volume = std::atol(v.c_str());
    else if (a == "--log-dir") o->log_dir = v;
    else return false;
  }
  // atoi and atol return 0 for non-numeric text, so "--port x" or "--volume x" fails here.
  return o->port > 0 && o->port < 65536 && o->volume > 0;
}

// Gives up the sequence with the reason; the object is released by the caller.
int Stop(const char* what, ZOR::TraderApi* api) {
  ZOR::ErrorInfo* e = api->GetLastErrorInfo();
  // A null last-error pointer is printed as code -1 with an empty message.
  Print("%s failed: %d %s", what, e != nullptr ? e->errcode : -1, e != nullptr ? e->errmsg : "");
  return 1;
}

// Runs login, fund query, position list, order and cancel strictly in turn. Each request waits for
// the previous step's confirmation, and the first send error, refusal or timeout returns 1.
int Run(ZOR::TraderApi* api, Printer* spi, const Options& o) {
  constexpr int kWait = 15;
  ZOR::AccountInfo account;
  std::memset(&account, 0, sizeof account);
  Put(account.account_id, o.account);
  account.account_type = 1;  // stock account
  Put(account.account_pwd, o.password);
  Put(account.cust_orgid, o.org);
  Put(account.cust_branchid, o.branch);
  Put(account.cl_system_id, o.system_id);
  Print("logging in to %s:%d as %s", o.host.c_str(), o.port, o.account.c_str());
  if (api->Login(o.host.c_str(), o.port, &account, "trader_sample") != 0) return Stop("Login", api);
  if (!spi->Wait(kLogin, 30)) return Stop("login (no answer)", api);

  // Funds are queried with "SH" as the first argument and request id 1.
  if (api->QueryFund("SH", 1) != 0) return Stop("QueryFund", api);
  if (!spi->Wait(kFund, kWait)) return Stop("fund query (no answer)", api);

  ZOR::QueryPositionListReq pos;
  std::memset(&pos, 0, sizeof pos);
  pos.query_num = 100;
  if (api->QueryPositionList(&pos, 2) != 0) return Stop("QueryPositionList", api);
  if (!spi->Wait(kPositions, kWait)) return Stop("position query (no answer)", api);

  ZOR::OrderReq order;
  std::memset(&order, 0, sizeof order);
  Put(order.cl_order_id, "demo-1");
  Put(order.symbol, o.symbol);
  order.order_type = 1;  // limit
  order.side = 1;        // buy
  order.volume = o.volume;
  // Rounds to the nearest unit of 0.0001. For example, 10.50 * 10000 + 0.5 = 105000.5, which
  // truncates to 105000.
  order.price = static_cast<int64_t>(o.price * 10000.0 + 0.5);
  order.order_flag = 1;  // normal securities order
  Print("placing order: buy %ld %s at %.2f", o.volume, o.symbol.c_str(), o.price);
  if (api->Order(&order, 3) != 0) return Stop("Order", api);
  if (!spi->Wait(kOrder, kWait)) return Stop("order (no answer)", api);
  // Give a fill a moment to be reported before the rest is cancelled.
  spi->Wait(kTraded, 2);

  ZOR::CancelReq cancel;
  std::memset(&cancel, 0, sizeof cancel);
  {
    // The answer's order id names the order to cancel.
    Put(cancel.order_id, spi->order_id);
  }
  // The cancel carries the order's client id "demo-1" and its own client cancel id.
  Put(cancel.cl_order_id, "demo-1");
  Put(cancel.cl_cancel_id, "demo-1-c");
  Put(cancel.symbol, o.symbol);
  Print("cancelling order %s", cancel.order_id);
  if (api->Cancel(&cancel, 4) != 0) return Stop("Cancel", api);
  // A refused or missing cancel answer fails the sequence.
  if (!spi->Wait(kCancel, kWait)) return Stop("cancel (no answer)", api);
  // The push that reports the cancelled rest may follow the answer.
  if (!spi->Wait(kCancelled, 5)) Print("no cancelled-status push within 5 s");
  // Reached even when no cancelled-status push came; that case only printed a note, so the exit
  // code is still 0.
  Print("sequence finished");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) {
    std::fprintf(stderr,
                 "usage: trader_sample [--host H] [--port P] [--account A] [--password W]\n"
                 "                     [--org O] [--branch B] [--system-id S] [--symbol M.CODE]\n"
                 "                     [--price X] [--volume N] [--log-dir DIR]\n");
    return 2;
  }
  Print("library %s", ZOR::TraderApi::GetApiVersion());
  // The logger is configured only when --log-dir was given, and before the interface is created.
  if (!o.log_dir.empty()) ZOR::TraderApi::SetLogConfig(o.log_dir.c_str(), ZOR::LogLevel_Info);
  ZOR::TraderApi* api = ZOR::TraderApi::CreateTraderApi();
  // A failed creation exits with 1 before any Spi is registered.
  if (api == nullptr) {
    std::fprintf(stderr, "trader_sample: CreateTraderApi failed\n");
    return 1;
  }
  Printer spi;
  api->RegisterSpi(&spi);
  // Release runs whatever Run returned, and before spi is destroyed at the end of main.
  const int rc = Run(api, &spi, o);
  api->Release();
  Print("released");
  return rc;
}
