/*
 * Picks the kernel table for the processor: detection runs once at load, and each table request
 * follows the current path.
 */
#include "KernelPath.h"

#include "SlotKernels.h"

namespace skelvane
{
namespace
{
bool HasAvx2Fma()
{
  // Needed because this runs during static initialisation, possibly before the runtime has filled
  // in its processor data.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

const bool kHasAvx2Fma = HasAvx2Fma();
KernelPath gActivePath = kHasAvx2Fma ? KernelPath::Avx2Fma : KernelPath::Baseline;
} // namespace

bool KernelPathAvailable(KernelPath path)
{
  return path == KernelPath::Baseline || kHasAvx2Fma;
}

KernelPath ActiveKernelPath()
{
  return gActivePath;
}

void SetKernelPath(KernelPath path)
{
  if (KernelPathAvailable(path))
    gActivePath = path;
}

SKELVANE_AUDIO_PATH const SlotKernels& ActiveSlotKernels()
{
  return gActivePath == KernelPath::Avx2Fma ? avx2::kSlotKernels : baseline::kSlotKernels;
}
} // namespace skelvane
