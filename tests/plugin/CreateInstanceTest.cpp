// Construction that fails part-way (memory exhaustion) must not cross into the host.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Skelvane.h"
#include "TempDataHome.h"

namespace
{
// While armed, the allocation with this number (counting from 1) throws.
thread_local long gFailAt = 0;
thread_local long gCount = 0;
} // namespace

void* operator new(std::size_t size)
{
  if (gFailAt > 0 && ++gCount == gFailAt)
    throw std::bad_alloc();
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

TEST(CreateInstance, AnExceptionDuringConstructionGivesNull)
{
  TempDataHome home;
  int failures = 0;
  for (long failAt = 1;; ++failAt)
  {
    gCount = 0;
    gFailAt = failAt;
    Steinberg::FUnknown* instance = skelvane::CreatePluginInstance(nullptr);
    gFailAt = 0;
    if (instance)
    {
      instance->release();
      break;
    }
    ++failures;
    ASSERT_LT(failAt, 100000) << "construction never succeeded";
  }
  EXPECT_GT(failures, 10) << "every allocation of the constructor was made to fail once";
  // The instance lock was released on every failure.
  Steinberg::FUnknown* instance = skelvane::CreatePluginInstance(nullptr);
  ASSERT_NE(instance, nullptr);
  instance->release();
}
