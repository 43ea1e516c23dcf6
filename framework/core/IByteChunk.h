#pragma once
// A growable byte buffer for state data: values are appended and read back little-endian.
// Reads are bounds-checked: a read that would end beyond the data returns -1 and leaves the value alone.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace iplug
{
class IByteChunk
{
public:
  // Appends size bytes; returns the new size, or 0 when the chunk cannot grow.
  int PutBytes(const void* data, int size)
  {
    if (size < 0)
      return 0;
    try
    {
      const auto* bytes = static_cast<const uint8_t*>(data);
      mBytes.insert(mBytes.end(), bytes, bytes + size);
    }
    catch (...)
    {
      return 0;
    }
    return Size();
  }

  // Reads size bytes at position; returns the position after them, or -1.
  int GetBytes(void* data, int size, int position) const
  {
    if (position < 0 || size < 0 || static_cast<int64_t>(position) + size > Size())
      return -1;
    std::memcpy(data, mBytes.data() + position, static_cast<size_t>(size));
    return position + size;
  }

  template <typename T> int Put(const T* value)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, sizeof(T));
  }
  template <typename T> int Get(T* value, int position) const
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(value, sizeof(T), position);
  }

  int PutChunk(const IByteChunk* other) { return PutBytes(other->GetData(), other->Size()); }
  void Clear() { mBytes.clear(); }
  int Size() const { return static_cast<int>(mBytes.size()); }
  // Resizes to newSize bytes (new bytes are 0); returns the new size, or 0 on failure.
  int Resize(int newSize)
  {
    try
    {
      mBytes.resize(static_cast<size_t>(newSize < 0 ? 0 : newSize));
    }
    catch (...)
    {
      return 0;
    }
    return Size();
  }
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }

private:
  std::vector<uint8_t> mBytes;
};
} // namespace iplug
