#pragma once
// The instruction set the engine's block kernels run with: the x86-64 baseline (SSE2) everywhere, or
// AVX2 with FMA where the processor has both. The best available path is chosen once, when the
// library is loaded; tests may force a path to run the same cases on each.

namespace skelvane
{
enum class KernelPath
{
  Baseline,
  Avx2Fma,
};

bool KernelPathAvailable(KernelPath path);
KernelPath ActiveKernelPath();
// Selects a path for every engine from now on; a path this processor lacks is ignored. Only while no
// engine processes (tests).
void SetKernelPath(KernelPath path);
} // namespace skelvane
