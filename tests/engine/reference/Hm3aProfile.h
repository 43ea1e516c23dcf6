#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/Hm3aProfile.h"
#include "GainReductionCurve.h"
#include "KnobTables.h"

namespace skelvane_reference
{
using skelvane::Hm3aHarmonicsConfig;
using skelvane::Hm3aProfile;
using skelvane::MakeHm3aCompProfile;
using skelvane::MakeHm3aLimitProfile;
} // namespace skelvane_reference
