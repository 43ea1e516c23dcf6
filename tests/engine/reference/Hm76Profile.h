#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/Hm76Profile.h"
#include "GainReductionCurve.h"
#include "KnobTables.h"

namespace skelvane_reference
{
using skelvane::kHm76RatioCount;
using skelvane::RatioVariant;
using skelvane::Hm76HarmonicsConfig;
using skelvane::Hm76Profile;
using skelvane::MakeHm76Profile;
} // namespace skelvane_reference
