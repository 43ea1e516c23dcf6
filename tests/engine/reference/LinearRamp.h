#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/LinearRamp.h"

namespace skelvane_reference
{
using skelvane::RampStep;
using skelvane::Crossfade;
using skelvane::LinearRamp;
} // namespace skelvane_reference
