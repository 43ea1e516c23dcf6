// The slot kernels for processors with AVX2 and FMA. Only the kernels and their lane helpers are
// compiled for those instructions (the target region below opens after every other include, and the
// helpers of Lanes.h get a namespace of their own): the other headers' inline functions keep their
// baseline code wherever the compiler emits them out of line, so nothing of this file runs unless
// the dispatch chose this path.

#include "SlotKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#ifdef SKELVANE_LANES_H
#error "Lanes.h must be included inside the target region below"
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
#define SKELVANE_LANES_NAMESPACE lanes_avx2
#define SKELVANE_LANES_AVX
#include "Lanes.h"
#define SKELVANE_KERNEL_NAMESPACE avx2
#define SKELVANE_KERNEL_PLACEMENT SKELVANE_AUDIO_PATH // the path that runs wherever it can
#include "SlotKernelsBody.h"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
