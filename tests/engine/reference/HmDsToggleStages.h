#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/HmDsToggleStages.h"
#include "HmDsToggleConfig.h"
#include "LinearRamp.h"
#include "ShaperStage.h"

namespace skelvane_reference
{
using skelvane::HmDsToggleStages;
} // namespace skelvane_reference
