#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/EngineLimits.h"

namespace skelvane_reference
{
using skelvane::kMaxChannels;
using skelvane::kEngineChannels;
using skelvane::kSubBlock;
} // namespace skelvane_reference
