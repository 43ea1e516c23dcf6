// Construction that fails part-way (memory exhaustion) must not cross into the host.
#include <gtest/gtest.h>

#include "ReplacedNew.h"
#include "Skelvane.h"
#include "TempDataHome.h"

namespace
{
// While armed, the allocation with this number (counting from 1) throws.
thread_local long gFailAt = 0;
thread_local long gCount = 0;
void FailTheChosenAllocation()
{
  if (gFailAt > 0 && ++gCount == gFailAt)
    throw std::bad_alloc();
}
} // namespace

TEST(CreateInstance, AnExceptionDuringConstructionGivesNull)
{
  testsupport::tBeforeAllocation = FailTheChosenAllocation;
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

TEST(CreateInstance, AFailedActivationLeavesTheInstanceInactive)
{
  using namespace Steinberg;
  testsupport::tBeforeAllocation = FailTheChosenAllocation;
  TempDataHome home;
  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 4096, 48000.};
  int failures = 0;
  for (long failAt = 1;; ++failAt)
  {
    auto* plugin = new skelvane::Skelvane(iplug::InstanceInfo{});
    ASSERT_EQ(plugin->initialize(nullptr), kResultOk);
    ASSERT_EQ(plugin->setupProcessing(setup), kResultOk);
    gCount = 0;
    gFailAt = failAt;
    const tresult result = plugin->setActive(true);
    gFailAt = 0;
    const skelvane::OutputGuard& guard = plugin->GetOutputGuard();
    EXPECT_EQ(guard.buffer.size(), static_cast<size_t>(guard.maxChannels) * guard.maxFrames) << failAt;
    const bool active = plugin->isActive();
    plugin->setActive(false);
    plugin->terminate();
    plugin->release();
    if (result == kResultOk)
    {
      EXPECT_TRUE(active);
      break;
    }
    ++failures;
    EXPECT_EQ(result, kOutOfMemory) << failAt;
    EXPECT_FALSE(active) << "allocation " << failAt;
    ASSERT_LT(failAt, 1000) << "activation never succeeded";
  }
  EXPECT_GE(failures, 6) << "the conversion buffers, the meter scratch and the guard";
}
