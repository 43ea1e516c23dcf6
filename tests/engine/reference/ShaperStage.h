#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/ShaperStage.h"
#include "EngineLimits.h"
#include "HmDsToggleConfig.h"
#include "OnePole.h"

namespace skelvane_reference
{
using skelvane::ShaperStage;
} // namespace skelvane_reference
