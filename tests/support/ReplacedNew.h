#pragma once
// Replaces the global operator new and delete of the test binary whose one source includes this
// header. Before each allocation on a thread, that thread's hook runs when it is set: it may count
// the allocation or throw std::bad_alloc in its place.
#include <cstdlib>
#include <new>

// g++ 12 pairs the inlined malloc in operator new with the free in operator delete and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace testsupport
{
inline thread_local void (*tBeforeAllocation)() = nullptr;
} // namespace testsupport

void* operator new(std::size_t size)
{
  if (testsupport::tBeforeAllocation)
    testsupport::tBeforeAllocation();
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
