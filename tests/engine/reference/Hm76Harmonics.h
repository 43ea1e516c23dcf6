#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/Hm76Harmonics.h"
#include "Biquad.h"
#include "EngineLimits.h"
#include "Hm76Profile.h"

namespace skelvane_reference
{
using skelvane::Hm76Harmonics;
} // namespace skelvane_reference
