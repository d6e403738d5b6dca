// ZAV::CMsgClient: framed, LZO-compressed messages over CTcpC (frame layout in
// frame.h), the login exchange made while connecting, and delivery of received
// messages to the event thread.
//
// Received bytes are read straight into the reassembly buffer on the receive thread;
// every whole frame is decoded into a ring entry, which then takes its place in the
// event ring as a type 10000 entry, and the event thread calls OnMessage(payload,
// length) on that entry, with a payload valid only during the call. A compressed
// frame that fits an entry (all but the awaited synchronous reply) goes into the
// ring as it came, as a type 10001 entry, and the event thread inflates it into a
// buffer of its own before the call: the few compressed bytes pass between the
// threads instead of up to 30 KiB of inflated ones, and the event thread reads
// the records from its own cache.
// A client whose DirectDelivery() holds (a session whose records go to dispatch
// queues) decodes each frame on the receive thread - a compressed one into a buffer
// of its own and then into a shared buffer when one is free (ec::cSharedBufs), so
// that the dispatch queues can take its records by reference - and offers the
// message to OnReceivedMessage there: a record batch then takes no turn through the
// event ring and its thread; what is not taken there goes through the ring as
// described.
// A frame whose bytes do not start with the magic or whose header CRC is wrong ends
// the connection (connection-lost event); the owner's normal re-login recovers. A
// frame that does not decode (bad LZO, inflating beyond 30720 bytes, uncompressed
// beyond 32768 bytes with its header) is dropped and the stream goes on with the
// next frame. Both are reported through OnFrameError.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "marketdata/net/frame.h"
#include "marketdata/net/tcp_client.h"

namespace ZAV {

// Result codes used by the client (names in the market-data result-code table).
constexpr int kRcDisconnect = 5;  // IXOE_DISCONNECT
constexpr int kRcTcpIoErr = 6;    // IXOE_TCPIOERR
constexpr int kRcSendBlock = 8;   // IXOE_SENDBLOCK
constexpr int kRcTcpMsgErr = 10;  // IXOE_TCPMSGERR
constexpr int kRcTimeout = 11;    // IXOE_TIMEOUT
constexpr int kRcErrArgs = 150;   // IXOE_ERRARGS

class CMsgClient : public CTcpC {
public:
    CMsgClient();
    ~CMsgClient() override;

    // Frames `payload` with the next sequence number and sends it whole.
    // 0 sent; 5 not connected or the connection broke (a connection-lost event
    // follows); 8 the socket took nothing within 2 s; 150 payload empty or above
    // 30720 bytes, 10 codec unavailable (nothing is sent in either case).
    int SendMessage(const void* payload, size_t length);

    // The last sequence number used (frames are numbered from 1, never reset).
    uint32_t LastSequence() const { return sequence_.load(); }

protected:
    int Handshake(int sock) override;
    uint8_t* ReceiveSpace(size_t* room) override;
    void OnReceive(const uint8_t* data, size_t length) override;
    void OnEvent(RingEntry& entry) override;

    // Event thread (or the connecting thread for the two login hooks).
    virtual int BuildLoginRequest(const uint8_t** payload) = 0;  // returns its length
    virtual int OnLoginReply(const uint8_t* payload, size_t length) = 0;
    virtual void OnMessage(uint8_t* payload, size_t length) = 0;  // may be changed in place
    virtual void OnDisconnected(const RingEntry& entry) = 0;
    virtual void OnErrorText(const RingEntry& entry) = 0;
    virtual void OnConnected(int code) = 0;
    virtual void OnConnectFailed(int code) = 0;
    // Receive thread (or the event thread, for a frame it inflates): a frame was
    // dropped or ended the connection (for logging).
    virtual void OnFrameError(const char* /*what*/) {}
    // Receive thread: whether the frames received now are first offered to
    // OnReceivedMessage there, decoded (inflated) on that thread.
    virtual bool DirectDelivery() const { return false; }
    // Receive thread, when DirectDelivery(): a decoded message (payload valid only
    // during the call, may be changed in place). True when it was handled; false
    // passes it, unchanged, to the event thread as any other message.
    virtual bool OnReceivedMessage(uint8_t* /*payload*/, size_t /*length*/) { return false; }

private:
    uint32_t NextSequence() { return sequence_.fetch_add(1) + 1; }
    bool DeliverFrames();  // false when the stream is broken
    // Whether a frame with this header is the awaited synchronous reply.
    bool AwaitedReply(const FrameHeader& h);
    void ReportUndecodable(const uint8_t* frame, size_t size);
    // Stores the message entry staged_ holds, waiting for room; false when the client
    // stops or the connection is gone meanwhile (the message is dropped).
    bool StoreStaged();
    // Offers one extracted frame to OnReceivedMessage (see DirectDelivery); true when
    // it was handled or dropped there.
    bool DeliverDirect(uint8_t* frame, size_t size);

    std::atomic<uint32_t> sequence_{0};
    CFrameAssembler assembler_;
    CFrameCodec codec_;
    std::mutex send_mu_;
    CGrowBuf send_buf_{32768};
    CGrowBuf login_buf_{32768};
    CGrowBuf recv_frame_{32768};  // the login reply
    uint8_t* recv_space_ = nullptr;  // where the receive thread's read went
    // Receive thread: the entry the next frame is decoded into; it then changes
    // places with a ring slot, so a message is not copied again on its way.
    RingEntry* staged_ = nullptr;
    // Event thread: where a compressed frame taken from the ring is inflated.
    RingEntry* unpacked_ = nullptr;
    // Receive thread: where a compressed frame handed on directly is inflated (and
    // handed on from when no shared buffer is free).
    RingEntry* direct_ = nullptr;
    // Synchronous-reply slot: no operation awaits a reply, so only a frame with the
    // reply flag and sequence 0 lands here.
    std::mutex sync_mu_;
    CEvent sync_event_{true};
    uint32_t awaited_sequence_ = 0;
    CGrowBuf sync_buf_{16384};
};

}  // namespace ZAV
