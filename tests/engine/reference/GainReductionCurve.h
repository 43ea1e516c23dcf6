#pragma once
// The reference engine reads the same calibration and primitives as the engine: shared, not copied.
#include "../../../engine/GainReductionCurve.h"
#include "Detector.h"

namespace skelvane_reference
{
using skelvane::kCurvePoints;
using skelvane::kCurveLowDb;
using skelvane::GainReductionCurve;
using skelvane::LookupGainReduction;
using skelvane::FlatStartPeak;
} // namespace skelvane_reference
