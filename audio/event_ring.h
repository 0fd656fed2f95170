// A fixed-size queue between one producer thread and one consumer thread
// that neither ever waits on: a push into a full ring is refused.
#ifndef GEARFRAY_AUDIO_EVENT_RING_H
#define GEARFRAY_AUDIO_EVENT_RING_H

#include <array>
#include <atomic>
#include <cstddef>

namespace gearfray {

template <typename T, std::size_t Capacity>
class EventRing {
  static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "a power of two");

 public:
  bool push(const T& item) {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail & (Capacity - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  bool pop(T& item) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    item = slots_[head & (Capacity - 1)];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, Capacity> slots_{};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
};

}  // namespace gearfray

#endif
