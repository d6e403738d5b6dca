#include "marketdata/net/msg_client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ec/md/shared_bufs.h"
#include "marketdata/net/net_timing.h"
#include "platform/timed_tcp.h"

namespace ZAV {

namespace {
constexpr size_t kLoginReadChunk = 4096;
constexpr uint32_t kMessageReserve = 4;
constexpr auto kRoomWatch = std::chrono::microseconds(100);
constexpr size_t kRecvWant = 65536;  // a read takes what the socket holds, up to this
}  // namespace

CMsgClient::CMsgClient() { recv_frame_.Reserve(kFrameHeaderSize + kCodecBufferSize); }

CMsgClient::~CMsgClient() {
    Close();
    std::free(staged_);
    std::free(unpacked_);
    std::free(direct_);
}

int CMsgClient::SendMessage(const void* payload, size_t length) {
    if (!IsConnected()) return kRcDisconnect;
    if (!payload || length == 0 || length > kMaxPlainPayload) return kRcErrArgs;
    if (!codec_.Ready()) return kRcTcpMsgErr;
    std::lock_guard<std::mutex> g(send_mu_);
    if (!codec_.Encode(payload, length, NextSequence(), &send_buf_)) return kRcTcpMsgErr;
    long rc = SendRaw(send_buf_.Data(), send_buf_.Size());
    if (rc == -10) return kRcDisconnect;
    if (rc < 0) {
        PostDisconnect();
        return kRcDisconnect;
    }
    if (rc == 0) return kRcSendBlock;
    return 0;
}

int CMsgClient::Handshake(int sock) {
    const uint8_t* request = nullptr;
    int length = BuildLoginRequest(&request);
    if (length <= 0 ||
        !codec_.Encode(request, static_cast<size_t>(length), NextSequence(), &login_buf_)) {
        return kRcTcpMsgErr;
    }
    if (platform::TimedSendAll(sock, login_buf_.Data(), login_buf_.Size(),
                               Timing().send_wait_ms.load()) <= 0) {
        return kRcTcpIoErr;
    }
    // The reply may come in several reads; wait for it as a whole, in slices, so that
    // Close is not held up by a silent server.
    assembler_.Clear();
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(Timing().handshake_recv_ms.load());
    uint8_t chunk[kLoginReadChunk];
    bool got_bytes = false;
    const uint8_t* frame = nullptr;
    size_t frame_size = 0;
    for (;;) {
        if (EventThreadStopping()) return kRcTcpIoErr;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return got_bytes ? kRcTimeout : kRcTcpIoErr;
        int slice = static_cast<int>(left.count());
        if (slice > Timing().recv_poll_ms.load()) slice = Timing().recv_poll_ms.load();
        long n = platform::TimedRecv(sock, chunk, sizeof chunk, slice);
        if (n < 0) return kRcTcpIoErr;
        if (n == 0) continue;
        got_bytes = true;
        if (!assembler_.Append(chunk, static_cast<size_t>(n))) return kRcTcpMsgErr;
        int rc = assembler_.Extract(&frame, &frame_size);
        if (rc == kExtractBad) return kRcTimeout;
        if (rc == kExtractFrame) break;
    }
    // The frame stays valid until the next Append: decode it before anything else.
    if (!codec_.Decode(frame, frame_size, &recv_frame_)) return kRcTcpMsgErr;
    return OnLoginReply(recv_frame_.Data() + kFrameHeaderSize,
                        recv_frame_.Size() - kFrameHeaderSize);
}

uint8_t* CMsgClient::ReceiveSpace(size_t* room) {
    recv_space_ = assembler_.Space(kRecvWant, room);
    if (!recv_space_) {
        OnFrameError("receive buffer limit reached");
        assembler_.Clear();
    }
    return recv_space_;
}

void CMsgClient::OnReceive(const uint8_t* data, size_t length) {
    if (length > 0) {
        if (data == recv_space_) {
            assembler_.Commit(length);
        } else if (!assembler_.Append(data, length)) {
            OnFrameError("receive buffer limit reached");
            assembler_.Clear();
            PostDisconnect();
            return;
        }
    }
    recv_space_ = nullptr;
    if (!DeliverFrames()) {
        assembler_.Clear();
        PostDisconnect();
    }
}

bool CMsgClient::StoreStaged() {
    // Back-pressure: wait for the event thread rather than drop the message. It is at
    // work while the ring is full, so room comes soon: look for it a short while before
    // sleeping until it has freed half the ring.
    auto watch_until = std::chrono::steady_clock::now() + kRoomWatch;
    bool watching = true;
    while (!Ring().StoreSwap(&staged_, kMessageReserve)) {
        if (EventThreadStopping() || ReceiveThreadStopping() || !IsConnected()) return false;
        if (watching) {
            // Looks without the ring's lock, which the event thread takes for every
            // entry it pops.
            do {
                std::this_thread::yield();
                watching = std::chrono::steady_clock::now() < watch_until;
            } while (watching && !Ring().RoomLikely(kMessageReserve) && !EventThreadStopping());
            continue;
        }
        Ring().WaitForRoom(1);
    }
    return true;
}

bool CMsgClient::AwaitedReply(const FrameHeader& h) {
    if (!(h.flags & kFlagSyncReply)) return false;
    std::lock_guard<std::mutex> g(sync_mu_);
    return h.sequence == awaited_sequence_;
}

void CMsgClient::ReportUndecodable(const uint8_t* frame, size_t size) {
    char what[96];
    std::snprintf(what, sizeof what, "undecodable frame dropped (%zu bytes, flags %u)", size,
                  size >= 6 ? static_cast<unsigned>(LoadU16(frame + 4)) : 0u);
    OnFrameError(what);
}

bool CMsgClient::DeliverDirect(uint8_t* frame, size_t size) {
    FrameHeader h = ReadFrameHeader(frame);
    if (AwaitedReply(h)) return false;
    if (!(h.flags & kFlagCompressed)) {
        // Handed on where it lies; the same size rule as Decode.
        if (size > kMaxPlainFrame) return false;
        return OnReceivedMessage(frame + kFrameHeaderSize, size - kFrameHeaderSize);
    }
    // Inflated into our own buffer, then copied into a shared buffer when one is free:
    // a record batch queued for the dispatch threads is then handed on by reference
    // (see ec::cSharedBufs), not copied record by record. Inflating straight into the
    // shared buffer cost more than the copy: the inflater writes a byte or a short run
    // at a time into lines that a dispatch thread's core read last, or that have left
    // every cache, while our own buffer stays in this core's cache and the copy writes
    // whole lines. Our own reference to the shared buffer ends with the call.
    static_assert(ec::cSharedBufs::kBufSize >= kMaxPlainFrame, "a buffer holds any frame decoded");
    if (!direct_) direct_ = static_cast<RingEntry*>(std::malloc(sizeof(RingEntry)));
    if (!direct_) return false;
    size_t decoded = 0;
    if (!codec_.Decode(frame, size, direct_->data, sizeof direct_->data, &decoded)) {
        ReportUndecodable(frame, size);
        return true;
    }
    // What is not taken here goes to the ring from the frame, decoded again there:
    // only messages other than record batches, which are rare.
    ec::cSharedBufs& shared = ec::SharedBufs();
    uint8_t* const lent = shared.Take();
    if (lent == nullptr) return OnReceivedMessage(direct_->data + kFrameHeaderSize, decoded - kFrameHeaderSize);
    std::memcpy(lent, direct_->data, decoded);
    const bool taken = OnReceivedMessage(lent + kFrameHeaderSize, decoded - kFrameHeaderSize);
    shared.Release(lent);
    return taken;
}

bool CMsgClient::DeliverFrames() {
    uint8_t* frame;
    size_t size;
    for (;;) {
        int rc = assembler_.Extract(&frame, &size);
        if (rc == kExtractMore) return true;
        if (rc == kExtractBad) {
            OnFrameError("bad frame magic or header CRC, connection dropped");
            return false;
        }
        if (DirectDelivery() && DeliverDirect(frame, size)) continue;
        if (!staged_) staged_ = static_cast<RingEntry*>(std::malloc(sizeof(RingEntry)));
        if (!staged_) {
            OnFrameError("no memory for a received frame, frame dropped");
            continue;
        }
        FrameHeader raw = ReadFrameHeader(frame);
        if ((raw.flags & kFlagCompressed) && size <= sizeof staged_->data &&
            !AwaitedReply(raw)) {
            // Inflated by the event thread (see OnEvent).
            std::memcpy(staged_->data, frame, size);
            staged_->type = kEvPackedMessage;
            staged_->length = static_cast<int32_t>(size);
            if (!StoreStaged()) return true;
            continue;
        }
        size_t decoded = 0;
        if (!codec_.Decode(frame, size, staged_->data, sizeof staged_->data, &decoded)) {
            ReportUndecodable(frame, size);
            continue;
        }
        FrameHeader h = ReadFrameHeader(staged_->data);
        {
            std::lock_guard<std::mutex> g(sync_mu_);
            if (h.sequence == awaited_sequence_ && (h.flags & kFlagSyncReply)) {
                sync_buf_.Clear();
                sync_buf_.Append(staged_->data, decoded);
                sync_event_.Set();
                continue;
            }
        }
        staged_->type = kEvMessage;
        staged_->length = static_cast<int32_t>(decoded);
        if (!StoreStaged()) return true;
    }
}

void CMsgClient::OnEvent(RingEntry& e) {
    switch (e.type) {
        case kEvDisconnected:
            OnDisconnected(e);
            break;
        case kEvErrorText:
            OnErrorText(e);
            break;
        case kEvConnected:
            OnConnected(0);
            break;
        case kEvConnectFailed: {
            int32_t code = 0;
            if (e.length >= 4) std::memcpy(&code, e.data, 4);
            OnConnectFailed(code);
            break;
        }
        case kEvMessage: {
            if (e.length < static_cast<int32_t>(kFrameHeaderSize)) break;
            size_t payload = LoadU16(e.data + 6);
            if (kFrameHeaderSize + payload > static_cast<size_t>(e.length)) break;
            OnMessage(e.data + kFrameHeaderSize, payload);
            break;
        }
        case kEvPackedMessage: {
            if (!unpacked_) unpacked_ = static_cast<RingEntry*>(std::malloc(sizeof(RingEntry)));
            if (!unpacked_) {
                OnFrameError("no memory for a received frame, frame dropped");
                break;
            }
            size_t size = e.length > 0 ? static_cast<size_t>(e.length) : 0;
            // The frame was written on the receive thread's core: ask for all its lines
            // at once, rather than one miss after another as the inflation reaches them.
            for (size_t at = 0; at < size; at += 64) __builtin_prefetch(e.data + at);
            size_t decoded = 0;
            if (!codec_.Decode(e.data, size, unpacked_->data, sizeof unpacked_->data, &decoded)) {
                ReportUndecodable(e.data, size);
                break;
            }
            OnMessage(unpacked_->data + kFrameHeaderSize, decoded - kFrameHeaderSize);
            break;
        }
        default:
            break;
    }
}

}  // namespace ZAV
