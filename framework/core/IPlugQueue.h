#pragma once
// A bounded lock-free queue for exactly one producer thread and one consumer thread. Storage is
// allocated once, in the constructor; Push and Pop never allocate, lock or throw.
#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

namespace iplug
{
template <typename T> class IPlugQueue
{
public:
  explicit IPlugQueue(int capacity) : mSlots(static_cast<size_t>(capacity > 0 ? capacity : 1) + 1) {}
  IPlugQueue(const IPlugQueue&) = delete;
  IPlugQueue& operator=(const IPlugQueue&) = delete;

  // [producer] Returns false and drops the value when the queue is full.
  bool Push(const T& value)
  {
    const size_t write = mWrite.load(std::memory_order_relaxed);
    const size_t next = Advance(write);
    if (next == mRead.load(std::memory_order_acquire))
      return false;
    mSlots[write] = value;
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  // [consumer] Returns false when the queue is empty.
  bool Pop(T& value)
  {
    const size_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire))
      return false;
    value = mSlots[read];
    mRead.store(Advance(read), std::memory_order_release);
    return true;
  }

  // [any thread] A snapshot; exact only when neither side is running.
  size_t ElementsAvailable() const
  {
    const size_t write = mWrite.load(std::memory_order_acquire);
    const size_t read = mRead.load(std::memory_order_acquire);
    return write >= read ? write - read : write + mSlots.size() - read;
  }
  size_t Capacity() const { return mSlots.size() - 1; }

private:
  size_t Advance(size_t index) const { return index + 1 == mSlots.size() ? 0 : index + 1; }

  std::vector<T> mSlots; // one slot stays free to tell full from empty
  alignas(64) std::atomic<size_t> mWrite{0};
  alignas(64) std::atomic<size_t> mRead{0};
};
} // namespace iplug
