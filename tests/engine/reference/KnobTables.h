#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/KnobTables.h"

namespace skelvane_reference
{
using skelvane::KnobTable7;
using skelvane::KnobTable11;
using skelvane::ClampKnob;
using skelvane::InterpolateLog7;
using skelvane::InterpolateLinear7;
using skelvane::InterpolateLog11;
using skelvane::InterpolateLinear11;
using skelvane::InterpolateLog;
using skelvane::InterpolateLinear;
} // namespace skelvane_reference
