#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/OnePole.h"

namespace skelvane_reference
{
using skelvane::kDcBlockerHz;
using skelvane::OnePoleCoef;
using skelvane::OnePoleLowpass;
using skelvane::OnePoleHighpass;
} // namespace skelvane_reference
