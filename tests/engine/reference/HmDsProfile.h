#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/HmDsProfile.h"
#include "GainReductionCurve.h"
#include "HmDsToggleConfig.h"
#include "KnobTables.h"

namespace skelvane_reference
{
using skelvane::kHmDsRatioCount;
using skelvane::HmDsRatioVariant;
using skelvane::HmDsHarmonicsConfig;
using skelvane::HmDsProfile;
using skelvane::MakeHmDsProfile;
} // namespace skelvane_reference
