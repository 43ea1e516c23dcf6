// The slot kernels for processors with AVX2 and FMA. Only the kernels themselves are compiled for
// those instructions (the target pragma below opens after every include): the headers' inline
// functions keep their baseline code wherever the compiler emits them out of line, so nothing of
// this file runs unless the dispatch chose this path.

#include "Lanes.h"
#include "SlotKernels.h"

#include <algorithm>
#include <array>

#pragma GCC push_options
#pragma GCC target("avx2,fma")
#define SKELVANE_KERNEL_NAMESPACE avx2
#include "SlotKernelsBody.h"
#pragma GCC pop_options
