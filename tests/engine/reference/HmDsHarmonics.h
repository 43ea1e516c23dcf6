#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/HmDsHarmonics.h"
#include "Biquad.h"
#include "EngineLimits.h"
#include "HmDsProfile.h"
#include "OnePole.h"

namespace skelvane_reference
{
using skelvane::HmDsHarmonics;
} // namespace skelvane_reference
