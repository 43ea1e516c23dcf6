#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/HmDsToggleConfig.h"

namespace skelvane_reference
{
using skelvane::ShaperConfig;
using skelvane::HmDsToggleConfig;
using skelvane::DriveCompensationGain;
} // namespace skelvane_reference
