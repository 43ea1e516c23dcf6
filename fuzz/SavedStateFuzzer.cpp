// Host state bytes through IComponent::setState on a real instance. Whatever was restored saves to
// bytes that restore again, and saving those gives the same bytes: restoring never drifts.
#include <cstdint>
#include <vector>

#include "FuzzPlugin.h"
#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;

namespace
{
std::vector<char> Save(Vst::IComponent& component)
{
  MemoryStream out;
  fuzz::Check(component.getState(&out) == kResultOk, "getState after a restore");
  return std::vector<char>(out.getData(), out.getData() + out.getSize());
}

bool Restore(Vst::IComponent& component, const void* data, size_t size)
{
  MemoryStream in(const_cast<void*>(data), static_cast<TSize>(size));
  return component.setState(&in) == kResultOk;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Vst::IComponent& component = *fuzz::Plugin().component;
  if (!Restore(component, data, size))
    return 0;
  const std::vector<char> first = Save(component);
  fuzz::Check(Restore(component, first.data(), first.size()), "a saved state restores");
  const std::vector<char> second = Save(component);
  fuzz::Check(first == second, "restoring a saved state and saving again gives the same bytes");
  return 0;
}
