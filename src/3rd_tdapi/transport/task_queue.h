// The network thread's task queue (internal): any thread pushes, one thread
// pops, in the order of the pushes.
//
// The nodes are the tasks themselves (a frame is its own send task), linked
// through `TaskNode::next_task`, so a push allocates nothing and costs one
// atomic exchange on the tail; the consumer follows the links. A push that
// has swapped the tail but not yet linked its node is not visible to Pop
// for that moment; `Idle` still reports the queue busy then, so the
// consumer does not go to sleep on it.
//
//   TaskQueue q;
//   q.Push(node);                        // any thread
//   while (TaskNode* t = q.Pop()) Run(t);  // the consumer only
#pragma once

#include <atomic>

#include "3rd_tdapi/transport/msg_pool.h"

namespace ZOR {

class TaskQueue {
 public:
  TaskQueue() : head_(&stub_), tail_(&stub_) {}
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  void Push(TaskNode* node) {
    node->next_task.store(nullptr, std::memory_order_relaxed);
    // Sequentially consistent: a producer's following check whether the
    // consumer sleeps is ordered after it without a fence of its own.
    TaskNode* prev = tail_.exchange(node, std::memory_order_seq_cst);
    prev->next_task.store(node, std::memory_order_release);
  }

  // The oldest task, or null when none is (yet) linked. Consumer only.
  TaskNode* Pop() {
    TaskNode* head = head_;
    TaskNode* next = head->next_task.load(std::memory_order_acquire);
    if (head == &stub_) {
      if (next == nullptr) return nullptr;
      head_ = head = next;
      next = next->next_task.load(std::memory_order_acquire);
    }
    if (next != nullptr) {
      head_ = next;
      return head;
    }
    // `head` is the last linked node: it can be handed out only once the
    // stub stands behind it, or a producer still linking onto it is lost.
    if (tail_.load(std::memory_order_acquire) != head) return nullptr;
    Push(&stub_);
    next = head->next_task.load(std::memory_order_acquire);
    if (next == nullptr) return nullptr;
    head_ = next;
    return head;
  }

  // True when nothing was pushed that Pop has not returned, including a push
  // still linking. Consumer only.
  bool Idle() const {
    return head_ == &stub_ && tail_.load(std::memory_order_seq_cst) == &stub_;
  }

 private:
  TaskNode stub_;
  TaskNode* head_;  // consumer only
  alignas(64) std::atomic<TaskNode*> tail_;
};

}  // namespace ZOR
