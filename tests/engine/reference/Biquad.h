#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/Biquad.h"
#include "EngineLimits.h"

namespace skelvane_reference
{
using skelvane::kBiquadStateFloor;
using skelvane::Biquad;
using skelvane::BiquadBank;
} // namespace skelvane_reference
