// The slot kernels for the x86-64 baseline (SSE2).

#include "Lanes.h"
#include "SlotKernels.h"

#include <algorithm>
#include <array>

#define SKELVANE_KERNEL_NAMESPACE baseline
#define SKELVANE_KERNEL_PLACEMENT // with the rest of the code: the audio path holds the AVX2 kernels
#include "SlotKernelsBody.h"
