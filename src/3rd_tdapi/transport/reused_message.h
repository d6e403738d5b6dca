// A protobuf message reused by the receive handlers of one thread (internal).
//
// Parsing into a fresh message allocates the message, each sub-message and
// each string field, and frees them all again after the callback: a dozen
// heap calls for a small answer. Parsing into a message that was used before
// reuses that storage. ReusedMessage<T> lends the calling thread's own T,
// cleared, for as long as the lease lives:
//
//   ReusedMessage<biz_adapter::OrderResponse> rsp(htpp.data().size());
//   if (!rsp->ParseFromString(htpp.data())) ...
//
// A lease of a type already lent on this thread (a handler entered again
// while an outer one still reads its message, e.g. from a callback that
// sends and, waiting for room, handles more input) gets a message of its own,
// so the outer handler's fields stay as they were. So does one whose input
// is above kMaxReusedInput bytes, so that one large answer does not keep its
// storage for the life of the thread.
#pragma once

#include <cstddef>
#include <optional>

namespace ZOR {

// Inputs above this many bytes are parsed into a message of their own.
constexpr size_t kMaxReusedInput = 65536;

template <typename T>
class ReusedMessage {
 public:
  // `input_size`: the bytes about to be parsed into the message.
  explicit ReusedMessage(size_t input_size) {
    Slot& slot = ThreadSlot();
    if (!slot.lent && input_size <= kMaxReusedInput) {
      slot.lent = true;
      slot_ = &slot;
      msg_ = &slot.msg;
      // Nothing of the message parsed before may reach this one's reader.
      msg_->Clear();
    } else {
      msg_ = &own_.emplace();
    }
  }
  ~ReusedMessage() {
    if (slot_ != nullptr) slot_->lent = false;
  }
  ReusedMessage(const ReusedMessage&) = delete;
  ReusedMessage& operator=(const ReusedMessage&) = delete;

  T& operator*() const { return *msg_; }
  T* operator->() const { return msg_; }
  T* get() const { return msg_; }
  // True when the thread's own message was lent (not a message of its own).
  bool reused() const { return slot_ != nullptr; }

 private:
  struct Slot {
    T msg;
    bool lent = false;
  };
  static Slot& ThreadSlot() {
    thread_local Slot slot;
    return slot;
  }

  Slot* slot_ = nullptr;
  T* msg_ = nullptr;
  std::optional<T> own_;
};

}  // namespace ZOR
