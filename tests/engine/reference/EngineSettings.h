#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/EngineSettings.h"

namespace skelvane_reference
{
using skelvane::EngineSettings;
} // namespace skelvane_reference
