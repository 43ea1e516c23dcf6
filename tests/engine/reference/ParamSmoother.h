#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/ParamSmoother.h"

namespace skelvane_reference
{
using skelvane::ParamSmoother;
} // namespace skelvane_reference
