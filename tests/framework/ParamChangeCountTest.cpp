#include <gtest/gtest.h>

#include <functional>

#include "RecordingDelegate.h"

namespace
{
class TwoParams : public RecordingDelegate
{
public:
  TwoParams() : RecordingDelegate(2) {}
};
} // namespace

// The audio thread skips reading the parameters while the count stands still, so every way of storing a
// value must raise it, even a store of the value already held; reading must not.
TEST(ParamChangeCount, EveryStoreOfAValueRaisesIt)
{
  TwoParams d;
  iplug::IParam& a = *d.GetParam(0);
  iplug::IParam& b = *d.GetParam(1);
  const std::pair<const char*, std::function<void()>> stores[] = {
      {"InitDouble", [&] { a.InitDouble("A", 0., -10., 10., 0.1); }},
      {"InitBool", [&] { b.InitBool("B", false); }},
      {"Set", [&] { a.Set(3.); }},
      {"Set to the same value", [&] { a.Set(3.); }},
      {"SetNormalized", [&] { b.SetNormalized(1.); }},
      {"SetToDefault", [&] { a.SetToDefault(); }},
  };
  for (const auto& [what, store] : stores)
  {
    const std::uint32_t before = d.ParamChangeCount();
    store();
    EXPECT_NE(d.ParamChangeCount(), before) << what;
    const std::uint32_t after = d.ParamChangeCount();
    (void)a.Value(), (void)b.GetNormalized();
    EXPECT_EQ(d.ParamChangeCount(), after) << what << ", then read";
  }
}
