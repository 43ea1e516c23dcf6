#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/Detector.h"

namespace skelvane_reference
{
using skelvane::kSilenceDb;
using skelvane::RaisePeak;
using skelvane::PeakToLevelDb;
using skelvane::ReductionToGain;
} // namespace skelvane_reference
