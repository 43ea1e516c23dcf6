#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/Hm3aHarmonics.h"
#include "Biquad.h"
#include "EngineLimits.h"
#include "Hm3aProfile.h"
#include "OnePole.h"

namespace skelvane_reference
{
using skelvane::Hm3aHarmonics;
} // namespace skelvane_reference
