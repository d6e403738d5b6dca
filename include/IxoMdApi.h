// public: the interface of the market-data library libixomd_x64.so.
//
// Call sequence
//   class MySpi : public api::CIxoMdSpi { ... };          // override what you need
//   MySpi spi;                                           // must outlive the api object
//   api::CIxoMdApi* md = api::CIxoMdApi::Register(&spi);
//   md->Init("{ip0:10.0.0.1|port0:9000|connect_mode:NR|username:u|password:p}");
//   int rc = md->Start();           // 0 logged in, 7 not within 12 s (retries go on)
//   const char* codes[] = {"600000", "600036"};
//   md->SubscribeL2(IXO_MKT_SH, codes, 2);  // records arrive on OnL2Snapshot
//   ...
//   md->Stop();                     // closes the sessions; Start may follow again
//   md->Release();                  // stops, frees; `md` is gone afterwards
//
// Initialisation text: "{key:value|key:value|...}". Blanks, line feeds and double
// quotes are dropped wherever they stand; keys are case-sensitive, unknown keys are
// ignored. Keys: ip0, port0, ip1, port1 (one or two servers; a host of up to 255
// characters: the dotted IPv4 address in modes NR and LNK, "address,ini-path" in the
// multicast modes), connect_mode (NR, LNK, SRCMCB, FPGAMCB, TACMCB, MDGWMCB, any
// case), username and password (up to 23 characters each). Every Init adds the hosts
// it finds to the number of configured servers.
//
// Connections: Start logs in to every configured server and waits up to 12 s. A lost
// connection or a failed attempt is repeated after a pause of 1 s that grows to 4 s,
// until Stop; the subscription list is sent again after every successful login (keys
// subscribed before the first login included). A subscription call sends its keys to
// every logged-in server and waits up to 500 ms for the replies. Start may be called
// again on a started object (after a 7, or from another thread): a logged-in server
// is left as it is (no new login), a login on its way is waited for, and only a
// server that is not connected is logged in anew; Start returns 0 at once when every
// started server is logged in. A lost connection's re-login is settled before
// OnDisconnect is called: a Start made meanwhile on another thread (e.g. while
// OnDisconnect runs) waits for that re-login or makes it in its place, so a server
// never gets a second login while one is on its way or it is logged in. A login
// never drops records already received.
// The file log of the multicast modes writes its last lines at Release, or at exit
// for an object that was never released.
//
// Threads
// - Init, Start, Stop, Release and the subscription operations are called by the
//   application. Start, Stop and Release of one object take turns: called from two
//   application threads at once, one waits until the other has returned. Release may
//   be called while other application threads are in Start or Stop of the object:
//   Release waits for the Start and Stop calls of other threads that are already
//   waiting for their turn or running, and only then frees the object. A Stop or
//   Release that finds a Start waiting for its logins ends that wait (Start then
//   returns 7) rather than waiting it out; a Start that begins after a Stop has
//   returned is not affected by it.
// - Start, Stop and Release called from a callback of this object are refused (Start
//   and Stop return 1, Release returns without releasing) with an OnLog line at level
//   10, and the object goes on: Stop and Release wait for the library's threads, and
//   Start would restart what a Stop or Release in progress is ending. This holds for
//   every callback on every thread, also those made on the application's own thread
//   inside its call: OnLog (Init, Start, Stop, Release and the other operations log
//   on the calling thread), OnDisconnect from Stop, and OnSubscribeResult of keys
//   that could not be sent. Start is refused also where no Stop runs, e.g. from the
//   OnDisconnect of a lost connection: the library logs in again by itself there. A
//   Start, Stop or Release from OnLog while a refusal's own line is being logged is
//   refused without a further line.
// - Stop and Release must not be called while another application thread is inside
//   Init or a subscription operation of the same object, and no call of the object
//   may begin once Release has begun (a call that begins then may find the object
//   freed).
// - With one configured server the data callbacks run on the thread that received
//   the records (the session's event thread, or a multicast receiver's thread). With
//   two servers they run on six dispatch threads, and each record is delivered once:
//   a record that is not newer than the last one delivered for its key is dropped.
//   Callbacks of different record types may run at the same time on different
//   threads: they must be thread-safe.
// - Two servers, slow callbacks: records wait for their dispatch thread in queues of
//   32768 records each, one queue per group of record types (3002-6002; 1007 1008
//   1009 1011 2006 2007 2008 3001-6001 8001 8003 8007 11001; 1000 1001 1002 1004
//   1010; 1005 8002; 2000-2004; 2005 11002). When a queue is full, a TCP server's
//   records wait for room (the server is held back by TCP's flow control) for up to
//   5 s, after which what still does not fit is dropped; a wait of a second or more
//   is logged (level 30). The 5 s hold per server and queue: once a queue's wait has
//   run out, the server's records that find that queue full are dropped at once
//   until it has room again; then it makes them wait again. The server's records of
//   the other queues still wait for room as usual (each queue at most 5 s), so
//   record types whose callbacks keep up lose nothing while a callback of another
//   queue stalls. A wait that ends in room uses up nothing. Dropped records are
//   counted per server and logged at most once a second with the count since the
//   last line (level 10, "push data error: N records refused, ..."); a count not
//   logged yet is logged when the server's records are no longer dropped, and at
//   Stop. In the multicast modes the queues hold 262144 records each; multicast
//   records that find their queue full are dropped at once, counted per server and
//   logged at most once a second with the count ("... multicast records refused
//   ..."), the rest at Stop. Stop ends every wait.
// - Two servers, de-duplication: per record family the library remembers the last
//   value of at most 65536 keys in a current and as many in a previous generation
//   (about 8 MiB each at most). When the current one is full it becomes the previous
//   one and the keys of the former previous one are forgotten: the next record of a
//   forgotten key is delivered as new, even when the other server's copy of it was
//   delivered already. Keys seen within a generation are kept.
// - No callback runs any more once Stop has returned; once Release has returned, none
//   of the object's threads is left.
// - A code text and a body passed to a callback are valid only during the call.
//   Bodies are byte-packed little-endian layouts (fields may stand at odd offsets:
//   read them with memcpy); prices are integers in units of 0.0001, times of day
//   HHMMSSmmm.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define IXOMD_API __attribute__((visibility("default")))
#else
#define IXOMD_API
#endif

namespace api {

// Result codes returned by the operations or reported in the subscription results.
enum IxoResult : int {
    IXO_OK = 0,
    IXO_ERROR = 1,
    IXO_INVALID_IXOHANDLE = -1,
    IXOE_TCPCONNECTERR = 2,
    IXOE_PROXY_CONNECTERR = 3,
    IXOE_PROXY_AUTHERR = 4,
    IXOE_DISCONNECT = 5,
    IXOE_TCPIOERR = 6,
    IXOE_CONSVRFAIL = 7,
    IXOE_SENDBLOCK = 8,
    IXOE_TCPMSGERR = 10,
    IXOE_TIMEOUT = 11,
    IXOE_PGMERR = 13,
    IXOE_MCBERR = 14,
    IXOE_ASYNCONNECTOK = 15,
    IXOE_ASYNCONNECTERR = 16,
    IXOE_INITTEXT = 18,     // Init: null or empty text
    IXOE_SOCKETS = 19,      // Init: sockets not available
    IXOE_MARKET = 21,       // subscription: market not accepted by the operation
    IXOE_PKGFMT = 100,
    IXOE_PKGCODE = 110,
    IXOE_PKGDATA = 111,
    IXOE_VERSION = 120,
    IXOE_NOUSER = 121,
    IXOE_USERAUTH = 122,
    IXOE_NOPOWER = 123,
    IXOE_NOTAG = 124,
    IXOE_NODATA = 125,
    IXOE_MSGTYPE = 126,
    IXOE_MSGSIZE = 127,
    IXOE_NOMCBOUT = 128,
    IXOE_NOPGMOUT = 129,
    IXOE_DATALINE = 130,
    IXOE_DSLCONFULL = 131,
    IXOE_TAGMSGSEQNO = 132,
    IXOE_CONNECTFULL = 140,
    IXOE_SSCFULL = 141,
    IXOE_USERLOCKED = 142,
    IXOE_USEREXDATE = 143,
    IXOE_ERRARGS = 150,
    IXOE_DSLMAINEXIST = 151,
    IXOE_SVRMEMERR = 152,
    IXOE_INIFILE = 157,     // Start: the multicast INI file is not readable
    IXOE_SVREXIST = 180,
    IXOE_TDAUSERERR = 191,
    IXOE_TAGNOTSUBSCRIPT = 192,
    IXOE_TDAUSERFULL = 193,
    IXOE_TDANOUSERID = 194,
    IXOE_SYSTAG = 195,
    IXOE_NOSVR = 196,
    IXOE_CTRLCODE = 197,
    IXOE_CTRLOPTFULL = 198,
    IXOE_COOKIE = 200,
};

// Market arguments of the subscription operations.
enum IxoMarketArg : int {
    IXO_MKT_SHSZ = 0,    // SH and SZ
    IXO_MKT_SH = 1,
    IXO_MKT_SZ = 2,
    IXO_MKT_CFFEX = 3,
    IXO_MKT_CZCE = 4,
    IXO_MKT_DCE = 5,
    IXO_MKT_SHFE = 6,
    IXO_MKT_FUTURES = 7,  // the four futures exchanges
    IXO_MKT_SHOP = 8,
    IXO_MKT_SZOP = 11,
    IXO_MKT_ALL = 20,     // everything the category offers
};

// Market numbers passed to the data callbacks and stored in subscription results.
enum IxoMarket : uint32_t {
    IXO_SH = 1,
    IXO_SZ = 2,
    IXO_CFFEX = 3,
    IXO_CZCE = 4,
    IXO_DCE = 5,
    IXO_SHFE = 6,
    IXO_SHOP = 8,
    IXO_SZOP = 11,
};

// Kind numbers of subscription results: 0 L2, 1 L1 of SH/SZ/SHOP/SZOP, 2 ZK, 3 ZC
// and PC, 4 WD, 5 FK, 6 JC, 7 ZW, 8 L1 of the futures exchanges, 9 JJ.
constexpr unsigned kIxoSubResultMax = 1000;

// The keys of one server that failed or were refused (32112 bytes).
struct t_subresult {
    uint32_t server;                      // 0 or 1
    int32_t code;                         // result code of the server or of the send
    char text[100];                       // e.g. "10.0.0.1:9000: subscribe failed:"
    uint32_t markets[kIxoSubResultMax];   // IxoMarket of each key
    uint32_t kinds[kIxoSubResultMax];     // kind number of each key
    uint32_t count;                       // keys recorded
    char codes[kIxoSubResultMax][24];     // code part of each key
};

// Implemented by the application. Every operation has an empty default.
class IXOMD_API CIxoMdSpi {
public:
    // level: 10 error, 30 information, 40 debug; tag: "TEST" or "host:port".
    virtual void OnLog(int level, const char* tag, const char* text);
    // A server's connection was lost or a connect attempt failed (at most once per
    // 12 s per server), and from Stop for each server that was connected.
    virtual void OnDisconnect(int server);
    // Every subscription reply of a server (code 0: accepted, else refused, with its
    // keys), and the keys that could not be sent (code -1 or 5). `result` is valid
    // only during the call.
    virtual void OnSubscribeResult(const t_subresult* result);
    virtual void Reserved3();

    // Data callbacks; `code` is the instrument code, `body` the record body.
    virtual void OnL2Snapshot(int market, const char* code, const char* body);     // 1004, 2004
    virtual void OnType2006(int market, const char* code, const char* body);       // 2006
    virtual void OnType1005(int market, const char* code, const char* body);       // 1005, 2005
    virtual void OnIndexSnapshot(int market, const char* code, const char* body);  // 1000, 2000
    virtual void OnType8002(const char* code, const char* body);                   // 8002
    virtual void OnType11002(const char* code, const char* body);                  // 11002
    virtual void OnOrderQueue(int market, const char* code, const char* body);     // 1002, 2002
    virtual void OnSHTrade(const char* code, const char* body);                    // 1001, 1010
    virtual void OnSZTrade(const char* code, const char* body);                    // 2001
    virtual void OnSZOrder(const char* code, const char* body);                    // 2003
    virtual void OnType1008(const char* code, const char* body);                   // 1008
    virtual void OnType2008(const char* code, const char* body);                   // 2008
    virtual void OnType8001(const char* code, const char* body);                   // 8001
    virtual void OnType11001(const char* code, const char* body);                  // 11001
    virtual void OnType3001(int market, const char* code, const char* body);       // 3001..6001
    virtual void OnType1007(int market, const char* code, const char* body);       // 1007, 2007
    virtual void OnType3002(int market, const char* code, const char* body);       // 3002..6002
    virtual void OnType1011(int market, const char* code, const char* body);       // 1011

    virtual ~CIxoMdSpi();
};

// The interface object; created by Register, ended by Release (never deleted).
//
// Subscription operations: the "All" forms subscribe every code ("*") of the market;
// the listed forms take `count` NUL-terminated codes. Results: 0; 21 market not
// accepted by the category; 124 codes null, codes[0] null or count 0; otherwise the
// send result when every connected server failed, or a server's refusal code when
// every connected server refused. Keys are kept and sent again after a reconnect.
// Markets per category: L2, ZK, WD, FK: 0/20 SH+SZ, 1 SH, 2 SZ. L1: 0, 1, 2, 8, 11,
// 20. ZC: 0/20 SH+SZ trades (ZC+PC), 1 SH ZC, 2 SZ ZC. ZW: 0/2/20 SZ, 1 nothing.
// JC: 0..8, 11, 20. FuturesL1: 3..6, 7/20 all four. JJ: 1.
class IXOMD_API CIxoMdApi {
public:
    static CIxoMdApi* Register(CIxoMdSpi* spi);

    virtual int Init(const char* text) = 0;
    virtual int Start() = 0;
    virtual int Stop() = 0;
    virtual void Release() = 0;
    virtual const char* GetVersion() = 0;

    virtual int SubscribeAllL2(int market) = 0;
    virtual int SubscribeL2(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllL1(int market) = 0;
    virtual int SubscribeL1(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllZK(int market) = 0;
    virtual int SubscribeZK(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllL2(int market) = 0;
    virtual int UnSubscribeL2(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllL1(int market) = 0;
    virtual int UnSubscribeL1(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllZK(int market) = 0;
    virtual int UnSubscribeZK(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllWD(int market) = 0;
    virtual int SubscribeWD(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllWD(int market) = 0;
    virtual int UnSubscribeWD(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllZC(int market) = 0;
    virtual int SubscribeZC(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllZC(int market) = 0;
    virtual int UnSubscribeZC(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllZW(int market) = 0;
    virtual int SubscribeZW(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllZW(int market) = 0;
    virtual int UnSubscribeZW(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllJC(int market) = 0;
    virtual int SubscribeJC(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllJC(int market) = 0;
    virtual int UnSubscribeJC(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllFK(int market) = 0;
    virtual int SubscribeFK(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllFK(int market) = 0;
    virtual int UnSubscribeFK(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllFuturesL1(int market) = 0;
    virtual int SubscribeFuturesL1(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllFuturesL1(int market) = 0;
    virtual int UnSubscribeFuturesL1(int market, const char* const codes[], int count) = 0;
    virtual int SubscribeAllJJ(int market) = 0;
    virtual int SubscribeJJ(int market, const char* const codes[], int count) = 0;
    virtual int UnSubscribeAllJJ(int market) = 0;
    virtual int UnSubscribeJJ(int market, const char* const codes[], int count) = 0;

    CIxoMdApi();
    CIxoMdApi(const CIxoMdApi&);
    CIxoMdApi(CIxoMdApi&&);
    CIxoMdApi& operator=(const CIxoMdApi&);
    CIxoMdApi& operator=(CIxoMdApi&&);

protected:
    ~CIxoMdApi() = default;  // Release ends the object
};

}  // namespace api
